/*
 * Checks number formatting and parsing against tables of exact strings and values: integers and
 * floats laid out in a given width, float literals read from the start of a string, and the
 * platform's 64-bit conversions. The console Put calls run while a Console_Capture is alive, and
 * the collected text is compared; Image returns its string and needs none. Refusals are told apart
 * by exception type: a width too small, a bad argument and unreadable text each raise their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/Failures.h"
#include "lib/FloaZND.h"
#include "lib/InteZND.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "tests/support/Console_Capture.h"

namespace {

// ---- InteZND.Put -----------------------------------------------------------------

TEST(InteZND, PutRightJustifiesInExactlyWidth) {
  struct Case {
    std::int32_t Item;
    int Width;
    int Base;
    std::string Expected;
  };
  // The sign, the base and both # marks count toward Width. 255 in base 16 is 16#FF#, six
  // characters, so width 8 puts two blanks before it; -2#101# fills its 7 exactly. The smallest
  // 32-bit value has no positive counterpart in that type, so a plain negation of the item would
  // overflow.
  const Case Cases[] = {
      {5, 3, 10, "  5"},
      {-5, 3, 10, " -5"},
      {0, 1, 10, "0"},
      {32767, 6, 10, " 32767"},
      {std::numeric_limits<std::int32_t>::min(), 11, 10, "-2147483648"},
      {255, 8, 16, "  16#FF#"},
      {-5, 7, 2, "-2#101#"},
  };
  for (const Case& C : Cases) {
    Test_Support::Console_Capture Cap;
    InteZND::Put(C.Item, C.Width, C.Base);
    EXPECT_EQ(Cap.Output(), C.Expected) << C.Item << " width " << C.Width;
  }
}

TEST(InteZND, PutLineEndsTheLineInTheSameWrite) {
  Test_Support::Console_Capture Cap;
  InteZND::Put_Line(7, 2);
  // The line end is LF before CR, the reverse of the usual order.
  EXPECT_EQ(Cap.Output(), " 7\n\r");
}

// -5 needs 2 positions and 16#FF# needs 6, one more than given. One capture spans the four calls,
// so a single character written before the width check would show at the end.
TEST(InteZND, TooNarrowIsLayoutErrorAndWritesNothing) {
  Test_Support::Console_Capture Cap;
  EXPECT_THROW(InteZND::Put(123, 2), Layout_Error_Type);
  EXPECT_THROW(InteZND::Put(-5, 1), Layout_Error_Type);
  EXPECT_THROW(InteZND::Put_Line(100, 2), Layout_Error_Type);
  EXPECT_THROW(InteZND::Put(255, 5, 16), Layout_Error_Type);
  EXPECT_EQ(Cap.Output(), "");
}

// Bases 2 and 16 are accepted above; 1 and 17 lie just outside. Width 0 is a bad argument and not
// a narrow layout, hence the other exception.
TEST(InteZND, BadWidthOrBaseIsRangeError) {
  Test_Support::Console_Capture Cap;
  EXPECT_THROW(InteZND::Put(1, 0), Range_Error_Type);
  EXPECT_THROW(InteZND::Put(1, 3, 1), Range_Error_Type);
  EXPECT_THROW(InteZND::Put(1, 3, 17), Range_Error_Type);
  EXPECT_EQ(Cap.Output(), "");
}

// ---- FloaZND.Image / Put ---------------------------------------------------------

TEST(FloaZND, ImageRoundsAndWidensBeyondFore) {
  struct Case {
    double Item;
    int Fore, Aft, Exp;
    std::string Expected;
  };
  // Fore is a minimum that includes the sign, and Exp 0 means no exponent. Otherwise Exp counts
  // the exponent's sign and digits: 123.4 with Aft 2 and Exp 3 becomes 1.23E+02, while Exp 2
  // leaves room for one digit, as in E-4.
  const Case Cases[] = {
      {1.1, 0, 2, 0, "1.10"},
      {-1.1, 0, 2, 0, "-1.10"},
      {7.5, 2, 1, 0, " 7.5"},
      {123.5, 2, 1, 0, "123.5"},
      {0.93333, 1, 5, 0, "0.93333"},
      {1.0, 2, 5, 0, " 1.00000"},
      {2.0 / 3.0, 2, 2, 0, " 0.67"},
      {9.96, 1, 1, 0, "10.0"},      // rounding carries into a new digit
      {-9.96, 2, 1, 0, "-10.0"},
      {-7.5, 2, 1, 0, "-7.5"},      // the sign takes a Fore position
      {-7.5, 4, 1, 0, "  -7.5"},
      {0.0, 0, 2, 0, "0.00"},
      {-0.0, 2, 2, 0, " 0.00"},     // a value that rounds to zero has no sign
      {-0.001, 0, 2, 0, "0.00"},
      {1.0, 0, 0, 0, "1.0"},        // at least one digit after the point
      {1.0e20, 0, 1, 0, "100000000000000000000.0"},
      {123.4, 2, 2, 3, " 1.23E+02"},
      {-0.00012, 1, 1, 2, "-1.2E-4"},
      {0.0, 1, 1, 3, "0.0E+00"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(FloaZND::Image(C.Item, C.Fore, C.Aft, C.Exp), C.Expected)
        << C.Item << " " << C.Fore << "," << C.Aft << "," << C.Exp;
}

TEST(FloaZND, ImageRefusesNegativeLayoutAndNonNumbers) {
  EXPECT_THROW(FloaZND::Image(1.0, -1, 2, 0), Range_Error_Type);
  EXPECT_THROW(FloaZND::Image(1.0, 0, -2, 0), Range_Error_Type);
  EXPECT_THROW(FloaZND::Image(std::nan(""), 0, 2, 0), Range_Error_Type);
  EXPECT_THROW(FloaZND::Image(std::numeric_limits<double>::infinity(), 0, 2, 0),
               Range_Error_Type);
}

TEST(FloaZND, PutAndPutLineWriteTheImage) {
  Test_Support::Console_Capture Cap;
  FloaZND::Put(7.5, 2, 1, 0);
  FloaZND::Put_Line(1.1, 0, 2, 0);
  // Put adds no separator, so " 7.5" and "1.10" run together.
  EXPECT_EQ(Cap.Output(), " 7.51.10\n\r");
}

TEST(FloaZND, FilePutWritesTheImageWithoutLineEnd) {
  Test_Support::Scratch_Dir Dir;
  Files::Writer_Type File;
  Files::Create(File, "Ratings.Txt");
  FloaZND::Put(File.Out, 0.93333, 1, 5, 0);
  FloaZND::Put(File.Out, 12.5, 1, 5, 0);
  // Close comes before the read because text still held by the writer reaches the file only then.
  Files::Close(File);
  EXPECT_EQ(Test_Support::Read_File("Ratings.Txt"), "0.9333312.50000");
}

// ---- FloaZND.Get -------------------------------------------------------------------

TEST(FloaZND, GetReadsTheLiteralAtTheStart) {
  struct Case {
    std::string From;
    double Value;
    int Last;
  };
  // Last is the position of the literal's final character, counted from 1 and including leading
  // blanks: "  2.0E1" gives 7. What follows the literal is left alone, so "1.5E+3x" stops at 6.
  const Case Cases[] = {
      {"1.5", 1.5, 3},
      {"  2.0E1", 20.0, 7},
      {"1.5 downloads", 1.5, 3},
      {"-0.25e-1", -0.025, 8},
      {"+3.0", 3.0, 4},
      {"\t1.25", 1.25, 5},
      {"1.5E+3x", 1500.0, 6},
      {"0.5\r", 0.5, 3},
      {"1.7976931348623157E+308", 1.7976931348623157E+308, 23},
      {"1.0E-400", 0.0, 8},  // too small to tell from zero
  };
  for (const Case& C : Cases) {
    // No case expects these starting values, so a Get that leaves an output unset fails.
    double Value = -99.0;
    int Last = -1;
    FloaZND::Get(C.From, Value, Last);
    EXPECT_DOUBLE_EQ(Value, C.Value) << C.From;
    EXPECT_EQ(Last, C.Last) << C.From;
  }
}

// A digit is required on both sides of the point, and an exponent once begun must be complete:
// "1.5E" is refused, not read as 1.5. 1.8E308 lies just above the largest double and is an error,
// whereas a value too small becomes zero in the test above.
TEST(FloaZND, GetRefusesWhatIsNotARealLiteral) {
  for (const char* From : {"2", "abc", "", "   ", "1.", ".5", "-.5", "1.5E", "1.5e+", "1_0.5",
                           "- 1.5", "1.8E308", "-1.0E400", "2#1.1#"}) {
    double Value = 0.0;
    int Last = 0;
    EXPECT_THROW(FloaZND::Get(From, Value, Last), Data_Error_Type) << From;
  }
}

// ---- the platform's integer conversions -------------------------------------------

TEST(Numbers, IntegerValueAndImage) {
  std::int64_t Value = 0;
  EXPECT_TRUE(Numbers::Integer_Value(" 12 ", Value));
  EXPECT_EQ(Value, 12);
  EXPECT_TRUE(Numbers::Integer_Value("-5", Value));
  EXPECT_EQ(Value, -5);
  EXPECT_TRUE(Numbers::Integer_Value("+5", Value));
  EXPECT_EQ(Value, 5);
  // Blanks are accepted around a number but not inside it. The last entry has twenty digits, more
  // than 64 bits hold, and gives false instead of a wrapped value.
  for (const char* Bad : {"", " ", "1 2", "abc", "1.0", "-", "99999999999999999999"})
    EXPECT_FALSE(Numbers::Integer_Value(Bad, Value)) << Bad;
  // A blank stands where a negative number has its sign.
  EXPECT_EQ(Numbers::Img(0), " 0");
  EXPECT_EQ(Numbers::Img(6), " 6");
  EXPECT_EQ(Numbers::Img(-7), "-7");
}

}  // namespace
