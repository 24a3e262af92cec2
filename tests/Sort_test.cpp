// The in-process sort must give exactly the bytes the system's sort gives.
#include "lib/DiskZND.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/Console_Capture.h"

namespace {

using Test_Support::Read_File;
using Test_Support::Scratch_Dir;
using Test_Support::Write_File;

// What LC_ALL=C sort makes of the file, with Options ("-r", "-r -k1.13").
std::string System_Sort(const std::string& Path, const std::string& Options) {
  // The output name is relative, so the caller needs a live Scratch_Dir. Each call overwrites the
  // previous expected.out.
  const std::string Command = "LC_ALL=C /usr/bin/sort " + Options + " < " + Path + " > expected.out";
  EXPECT_EQ(std::system(Command.c_str()), 0) << Command;
  return Read_File("expected.out");
}

// Lines that differ late, are prefixes of each other, share keys, hold tabs,
// blanks, NULs, lone CRs and bytes above 127, and many shorter than column 13.
std::string Random_File(unsigned Seed, int Line_Count) {
  std::mt19937 Random(Seed);
  // The NUL is appended as its own one-character string, because a std::string made from a plain
  // literal ends at the first NUL.
  const std::string Alphabet = std::string("AB ab09.\t\r\x01\x7f") + "\x80\xe9\xff" +
                               std::string(1, '\0');
  std::vector<std::string> Lines;
  std::string Text;
  for (int I = 0; I < Line_Count; ++I) {
    std::string Line;
    const int Kind = static_cast<int>(Random() % 6);
    if (Kind == 0 && !Lines.empty()) {
      // A prefix, or an extension, of an earlier line.
      Line = Lines[Random() % Lines.size()];
      // The new length is 0 to size - 1, so a cut line is always strictly shorter than the one it
      // came from. An empty line cannot be cut and is extended instead.
      if (Random() % 2 && !Line.empty()) Line.resize(Random() % Line.size());
      else Line += Alphabet[Random() % Alphabet.size()];
    } else if (Kind == 1 && !Lines.empty()) {
      // Another head before the same key from column 13.
      const std::string& Other = Lines[Random() % Lines.size()];
      // Exactly 12 characters, so whatever is copied from the other line starts at column 13 in
      // both and the two keys tie.
      Line = std::string(12, static_cast<char>('A' + Random() % 3));
      if (Other.size() > 12) Line += Other.substr(12);
    } else {
      // Kind 2 gives lengths 0 to 11, which never reach column 13 and so have an empty key. Kinds
      // 0 and 1 also land here while there is no earlier line to borrow from.
      const std::size_t Length = Random() % (Kind == 2 ? 12 : 30);
      for (std::size_t J = 0; J < Length; ++J) Line += Alphabet[Random() % Alphabet.size()];
    }
    // A CR just before the line end would be taken as part of it.
    if (!Line.empty() && Line.back() == '\r') Line.back() = 'r';
    // Stored without the CR LF, so that lines derived from this one do not carry a line end in
    // their middle.
    Lines.push_back(Line);
    Text += Line + "\r\n";
  }
  return Text;
}

TEST(Sort, SameBytesAsSystemSortForWholeLinesAndKeyColumn) {
  Scratch_Dir Dir;
  for (unsigned Seed = 1; Seed <= 20; ++Seed) {
    Write_File("in.txt", Random_File(Seed, 200));
    ASSERT_EQ(DiskZND::Sort_File("in.txt", "out.txt", 1), DOS_Error_Type::OK);
    EXPECT_EQ(Read_File("out.txt"), System_Sort("in.txt", "-r")) << "seed " << Seed;
    // The last argument is the column where the key starts. Lines whose keys tie are then ordered
    // by the whole line, also descending, as sort does with -r -k1.13.
    ASSERT_EQ(DiskZND::Sort_File("in.txt", "out.txt", 13), DOS_Error_Type::OK);
    EXPECT_EQ(Read_File("out.txt"), System_Sort("in.txt", "-r -k1.13")) << "seed " << Seed;
  }
}

TEST(Sort, RatingLinesRankByRatingThenCountThenName) {
  Scratch_Dir Dir;
  const std::string In =
      "1.00000000002   B.ZIP          \r\n"
      "0.93333000005   FOO.ZIP        \r\n"
      "1.00000000012   A.ZIP          \r\n"
      "0.50000000040   C.ZIP          \r\n"
      "1.00000000002   C.ZIP          \r\n";
  Write_File("Vantorix.Tmp", In);
  ASSERT_EQ(DiskZND::Sort_File("Vantorix.Tmp", "Vantorix.Txt", 1), DOS_Error_Type::OK);
  // Plain descending byte order is enough because the numbers have fixed widths: 1.00000 followed
  // by 000012 comes before 1.00000 followed by 000002. Where both tie, the names also run
  // backwards, C.ZIP before B.ZIP.
  EXPECT_EQ(Read_File("Vantorix.Txt"),
            "1.00000000012   A.ZIP          \r\n"
            "1.00000000002   C.ZIP          \r\n"
            "1.00000000002   B.ZIP          \r\n"
            "0.93333000005   FOO.ZIP        \r\n"
            "0.50000000040   C.ZIP          \r\n");
  EXPECT_EQ(Read_File("Vantorix.Txt"), System_Sort("Vantorix.Tmp", "-r"));
}

TEST(Sort, EmptyInputGivesEmptyOutput) {
  Scratch_Dir Dir;
  Write_File("in.txt", "");
  // Old content makes a sort that skips writing on empty input visible.
  Write_File("out.txt", "old\r\n");
  ASSERT_EQ(DiskZND::Sort_File("in.txt", "out.txt", 1), DOS_Error_Type::OK);
  EXPECT_EQ(Read_File("out.txt"), "");
}

TEST(Sort, InputNamedInAnotherCaseIsFound) {
  Scratch_Dir Dir;
  Write_File("VANTORIX.TMP", "a\r\nb\r\n");
  ASSERT_EQ(DiskZND::Sort_File("Vantorix.Tmp", "Vantorix.Txt", 1), DOS_Error_Type::OK);
  EXPECT_EQ(Read_File("Vantorix.Txt"), "b\r\na\r\n");
}

TEST(Sort, MissingInputLeavesOldOutput) {
  Scratch_Dir Dir;
  Write_File("out.txt", "old\r\n");
  EXPECT_EQ(DiskZND::Sort_File("in.txt", "out.txt", 1), DOS_Error_Type::FILE_NOT_FOUND);
  EXPECT_EQ(Read_File("out.txt"), "old\r\n");
}

TEST(Sort, OutputInMissingDirectoryIsPathNotFound) {
  Scratch_Dir Dir;
  Write_File("in.txt", "a\r\n");
  EXPECT_EQ(DiskZND::Sort_File("in.txt", "Nowhere\\out.txt", 1), DOS_Error_Type::PATH_NOT_FOUND);
}

TEST(Sort, WriteFailureLeavesOldOutputWhole) {
  Scratch_Dir Dir;
  std::string In;
  // Even the shortest line has 23 bytes, so the list is at least 46000 bytes and cannot fit under
  // the 4096 set below.
  for (int I = 0; I < 2000; ++I) In += "0.50000000001   LINE" + std::to_string(I) + "\r\n";
  Write_File("in.txt", In);
  Write_File("out.txt", "old list\r\n");
  // By default SIGXFSZ ends the process. When it is ignored, a write past the limit fails with an
  // error that Sort_File can report.
  signal(SIGXFSZ, SIG_IGN);
  rlimit Old{};
  getrlimit(RLIMIT_FSIZE, &Old);
  rlimit Small = Old;
  // Only the soft limit is lowered, so the process may raise it again afterwards.
  Small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  const DOS_Error_Type Result = DiskZND::Sort_File("in.txt", "out.txt", 1);
  // Restored before the checks, so that a failing expectation cannot leave the limit in force for
  // later tests.
  setrlimit(RLIMIT_FSIZE, &Old);
  EXPECT_EQ(Result, DOS_Error_Type::WRITE_ERROR);
  EXPECT_EQ(Read_File("out.txt"), "old list\r\n");
}

}  // namespace
