// CharZN, MathZN and FileZN.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <string>

#include "lib/CharZN.h"
#include "platform/Failures.h"
#include "lib/FileZN.h"
#include "lib/MathZN.h"
#include "tests/support/Console_Capture.h"

namespace {

TEST(CharZN_Upper_Case, OnlyLowerCaseLettersFold) {
  EXPECT_EQ(CharZN::Upper_Case('a'), 'A');
  EXPECT_EQ(CharZN::Upper_Case('z'), 'Z');
  // '`' and '{' are the ASCII neighbours of 'a' and 'z', so a range check off by one at either end
  // shows here. '\xe1' and '\xff' are negative where char is signed.
  for (char C : {'A', 'Z', '1', ' ', '`', '{', '\0', '\xe1', '\xff'}) {
    EXPECT_EQ(CharZN::Upper_Case(C), C) << static_cast<int>(C);
  }
}

TEST(MathZN_Characteristic, WholePart) {
  struct Case {
    double X;
    std::int16_t Expected;
  };
  // Zero and above drop the fraction (2.999 gives 2), so 32767.9 still fits the 16-bit result.
  const Case Cases[] = {
      {2.0, 2},   {2.5, 2},     {2.999, 2},   {0.4, 0},     {32767.9, 32767}, {1.1, 1},
      {3.0, 3},   {0.0, 0},     {-0.0, 0},
      // Negative values: nearest whole number, halves to even.
      {-2.7, -3}, {-2.2, -2},   {-2.5, -2},   {-3.5, -4},   {-0.5, 0},        {-0.6, -1},
      {-1.0, -1}, {-32768.5, -32768},         {-32768.4, -32768},
  };
  for (const Case& C : Cases) EXPECT_EQ(MathZN::Characteristic(C.X), C.Expected) << C.X;
}

TEST(MathZN_Characteristic, OutOfRangeIsRangeError) {
  const double Inf = std::numeric_limits<double>::infinity();
  // The limits follow from the rounding: 32768.0 is one past the largest result, and -32768.6
  // rounds to -32769, while -32768.5 above still goes to the even -32768.
  for (double X : {32768.0, 1e9, -32769.0, -32768.6, -1e9, Inf, -Inf, std::nan("")}) {
    EXPECT_THROW(MathZN::Characteristic(X), Range_Error_Type) << X;
  }
}

struct Scan_Case {
  const char* Search;
  bool Case_Sensitive;
  std::int32_t Expected;
};

// Writes list.txt by a relative name, so the caller creates its Scratch_Dir first.
void Expect_Scans(const std::string& Text, std::initializer_list<Scan_Case> Cases) {
  Test_Support::Write_File("list.txt", Text);
  for (const Scan_Case& C : Cases) {
    EXPECT_EQ(FileZN::Scan("list.txt", C.Search, C.Case_Sensitive), C.Expected)
        << C.Search << (C.Case_Sensitive ? " (case)" : " (no case)") << " in " << Text;
  }
}

TEST(FileZN_Scan, LinesAreJoinedWithoutLineEnds) {
  Test_Support::Scratch_Dir Dir;
  // CR LF, LF only with no last line end, and an empty line between.
  for (const char* Text :
       {"ABC.ZIP\r\nXYZ.ZIP\r\n", "ABC.ZIP\nXYZ.ZIP", "ABC.ZIP\r\n\r\nXYZ.ZIP\n"}) {
    // Positions count from 1 in the joined text ABC.ZIPXYZ.ZIP, and 0 means not found. XYZ.ZIP
    // starts at 8 after seven characters; ZIPXYZ matches at 5, across the line end.
    Expect_Scans(Text, {
                           {"XYZ.ZIP", true, 8},
                           {"ABC.ZIP", true, 1},
                           {"abc.zip", false, 1},
                           {"abc.zip", true, 0},
                           {"xYz.ZiP", false, 8},
                           {"ZIPXYZ", true, 5},
                           {"ABC.ZIPXYZ.ZIP", true, 1},
                           {"ABC.ZIPXYZ.ZIPQ", true, 0},
                           {"ZIP", true, 5},  // the first of two
                           {"QQQ", true, 0},
                       });
  }
}

TEST(FileZN_Scan, CaseFoldingAppliesToTheFileToo) {
  Test_Support::Scratch_Dir Dir;
  Expect_Scans("abc.zip\r\nxyz.zip\r\n", {{"XYZ.ZIP", false, 8}, {"XYZ.ZIP", true, 0}});
}

// After a partial match the search must resume inside it: in AAAB, AAB fails at position 1 on the
// third A, yet matches at 2. The long run of 100000 A's ends the same way, with the match at
// 99999.
TEST(FileZN_Scan, PartialMatchesDoNotHideOverlappingOnes) {
  Test_Support::Scratch_Dir Dir;
  Expect_Scans("AAAB\r\n", {{"AAB", true, 2}});
  Expect_Scans("ABAB\r\nABC\r\n", {{"ABABC", true, 3}});
  Expect_Scans("A\r\nA\r\nA\r\nB\r\n", {{"AAAB", true, 1}, {"AAB", true, 2}});
  Expect_Scans(std::string(100000, 'A') + "B\r\n", {{"AAB", true, 99999}});
}

TEST(FileZN_Scan, EmptyFileFindsNothing) {
  Test_Support::Scratch_Dir Dir;
  Expect_Scans("", {{"A", true, 0}});
}

TEST(FileZN_Scan, UnreadableFileGivesMinusOne) {
  Test_Support::Scratch_Dir Dir;
  EXPECT_EQ(FileZN::Scan("missing.txt", "A", false), -1);
  // A folder exists but has no text to read; it gives -1 like a missing file, distinct from the 0
  // of a search without a match.
  ASSERT_EQ(mkdir("folder", 0755), 0);
  EXPECT_EQ(FileZN::Scan("folder", "A", false), -1);
}

TEST(FileZN_Scan, TrailingBlanksAndNulsOfTheNameAreIgnored) {
  Test_Support::Scratch_Dir Dir;
  Test_Support::Write_File("Vantorix.Use", "FOO.ZIP\r\n");
  // The length 17 is 12 name characters, two blanks, a TAB and two NULs; without it the string
  // would end before the first NUL.
  EXPECT_EQ(FileZN::Scan(std::string("Vantorix.Use  \t\0\0", 17), "foo.zip", false), 1);
}

TEST(Joined_Text_Upper, JoinsLinesUpperCased) {
  Test_Support::Scratch_Dir Dir;
  Test_Support::Write_File("Vantorix.Use", "abc.zip\r\n\r\nXyz.zip\n");
  // The old content shows that Text is replaced, not appended to; the failing call below must
  // empty it as well.
  std::string Text = "old";
  EXPECT_TRUE(Test_Support::Joined_Text_Upper("Vantorix.Use  ", Text));
  EXPECT_EQ(Text, "ABC.ZIPXYZ.ZIP");
  EXPECT_FALSE(Test_Support::Joined_Text_Upper("missing.txt", Text));
  EXPECT_EQ(Text, "");
}

}  // namespace
