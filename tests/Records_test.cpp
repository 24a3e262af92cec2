// The evaluation record store: matching, votes, ratings and merges.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "door/Records.h"
#include "door/Settings.h"
#include "platform/Failures.h"
#include "tests/support/Console_Capture.h"
#include "tests/support/Runner.h"
#include "tools/Record_Fixtures.h"

using Board_Fixtures::Entry;
using Board_Fixtures::Trimmed;
using Test_Support::Console_Capture;
using Test_Support::Read_File;
using Test_Support::Record_Dir;
using Test_Support::Scratch_Dir;
using Test_Support::Write_File;

TEST(Plain_Name, RefusesNamesThatCouldLeaveTheRecordDirectory) {
  struct Case {
    const char* Name;
    bool Plain;
  } Cases[] = {{"FOO.ZIP", true},       {"ABCDEFGH.ZIP", true}, {"ABCDEFGHI.ZIP", false},
               {"", false},             {".", false},           {"..", false},
               {"..\\X", false},        {"A/B", false},         {"C:FOO", false},
               {"A\tB", false},         {"A\x7f", false},       {"...", false},
               {".WALK.LCK", false},    {".Create.Lck", false}, {"A..ZIP", false},
               // Only 8.3 names, which the walks list, rate and purge.
               {"ABCDEFGHIJKL", false}, {"A B", false},         {"A.B.C", false},
               {"ABC.ZIPS", false},     {"NAME.", false},       {"readme", true}};
  for (const Case& C : Cases) EXPECT_EQ(Vantorix::Is_Plain_Name(C.Name), C.Plain) << C.Name;
}

// JOHN SMITHERS begins with the whole of JOHN SMITH, so comparing only the length of the caller's
// name would match the wrong person. The third check passes a bare name with no columns after it,
// which must match too.
TEST(Callers_Line, MatchesCaseInsensitivelyButNotALongerName) {
  EXPECT_TRUE(Vantorix::Is_Callers_Line(Entry("John Smith", ' ', 'D', ' '), "JOHN SMITH"));
  EXPECT_FALSE(Vantorix::Is_Callers_Line(Entry("JOHN SMITHERS", ' ', 'D', ' '), "JOHN SMITH"));
  EXPECT_TRUE(Vantorix::Is_Callers_Line("JOHN SMITH", "john smith"));
  // A caller name of 26 characters can never equal a 25-column field.
  EXPECT_FALSE(Vantorix::Is_Callers_Line(std::string(25, 'A') + "A", std::string(26, 'A')));
}

// The expected values fit one rule: divide by the larger of the vote count and the bias, and take
// off only the No votes. 3 Yes and 2 No under a bias of 30 give (30 - 2) / 30; 20 and 20 pass the
// bias and give 20 / 40. Abstentions are not counted, so three of them leave the rating at 1.0.
TEST(Rating, CountsYesAndNoWithTheBias) {
  Record_Dir Dir;
  struct Case {
    int Yes, No, Abstain, Bias;
    double Rating;
    int Count;
  } Cases[] = {{0, 0, 3, 30, 1.0, 0},          {3, 2, 0, 30, 28.0 / 30.0, 5},
               {20, 20, 0, 30, 0.5, 40},       {0, 30, 0, 30, 0.0, 30},
               {0, 1, 0, 1, 0.0, 1},           {1, 0, 0, 1, 1.0, 1}};
  for (const Case& C : Cases) {
    std::string Text;
    for (int I = 0; I < C.Yes; ++I) Text += Entry("Y" + std::to_string(I), ' ', 'D', 'Y') + "\r\n";
    for (int I = 0; I < C.No; ++I) Text += Entry("N" + std::to_string(I), ' ', 'D', 'N') + "\r\n";
    for (int I = 0; I < C.Abstain; ++I)
      Text += Entry("A" + std::to_string(I), ' ', 'D', 'A') + "\r\n";
    Write_File("FileUser/R.ZIP", Text);
    Vantorix::Bias_Count = C.Bias;
    // Neither -1 is a possible result, so an output that Rating leaves unset fails the checks
    // below.
    double Value = -1;
    int Count = -1;
    Vantorix::Rating("FileUser\\R.ZIP", Value, Count);
    EXPECT_DOUBLE_EQ(Value, C.Rating);
    EXPECT_EQ(Count, C.Count);
  }
  // The bias is shared by the whole process, and the next test expects 29 / 30 without setting it.
  Vantorix::Bias_Count = 30;
}

// B's line is cut to 27 columns and so ends before the vote column. C's line ends in a bare LF and
// has text after its vote, and still counts. That leaves one Yes and one No: (30 - 1) / 30.
TEST(Rating, LowerCaseVotesCountAndShortLinesDoNot) {
  Record_Dir Dir;
  Write_File("FileUser/R.ZIP", Entry("A", ' ', 'D', 'y') + "\r\n" + Entry("B", ' ', 'D', ' ').substr(0, 27) + "\r\n" +
                                   Entry("C", ' ', 'D', 'n') + "   extra\n");
  double Value = 0;
  int Count = 0;
  Vantorix::Rating("FileUser\\r.zip", Value, Count);
  EXPECT_EQ(Count, 2);
  EXPECT_DOUBLE_EQ(Value, 29.0 / 30.0);
}

// Rating throws when there is no record, whereas Find_User answers the same case with Found false.
TEST(Rating, MissingRecordIsANameError) {
  Record_Dir Dir;
  double Value = 0;
  int Count = 0;
  EXPECT_THROW(Vantorix::Rating("FileUser\\NONE.ZIP", Value, Count), Name_Error_Type);
}

// The first line is a longer name and is passed over. The second matches, and its lower-case d
// counts as a download. The third would give the vote N, so a search that ran on to the last match
// would fail here.
TEST(Find_User, ReportsTheFirstMatchingLine) {
  Record_Dir Dir;
  Write_File("FileUser/F.ZIP", Entry("JOHN SMITHERS", ' ', 'D', 'Y') + "\r\n" +
                                   Entry("John Smith", ' ', 'd', ' ').substr(0, 27) + "\r\n" +
                                   Entry("JOHN SMITH", ' ', 'D', 'N') + "\r\n");
  bool Found = false, Downloaded = false;
  char Vote = '?';
  Vantorix::Find_User("f.zip", "JOHN SMITH", Found, Downloaded, Vote);
  EXPECT_TRUE(Found);
  EXPECT_TRUE(Downloaded);
  EXPECT_EQ(Vote, ' ');  // the line ends at column 27: its vote column is a blank

  // Found and Downloaded are still true from the call above, so this also checks that a missing
  // record clears them.
  Vantorix::Find_User("NONE.ZIP", "JOHN SMITH", Found, Downloaded, Vote);
  EXPECT_FALSE(Found);
  EXPECT_FALSE(Downloaded);
}

// Unlike Find_User, a vote does not stop at the first match. The bare JOHN SMITH line is padded
// out to reach the vote column, the earlier A is overwritten, and OTHER, though not the voter,
// loses its trailing blanks.
TEST(Set_Vote, VotesEveryMatchingLineAndTrimsEveryLine) {
  Record_Dir Dir;
  Write_File("FileUser/F.ZIP", Entry("john smith", ' ', 'D', ' ') + "\r\n" +
                                   Entry("OTHER", 'U', ' ', ' ') + "\r\n" +
                                   "JOHN SMITH\r\n" +
                                   Entry("JOHN SMITH", ' ', 'D', 'A') + "   kept columns  \r\n" +
                                   Entry("JOHN SMITHERS", ' ', 'D', ' ') + "\r\n");
  Vantorix::Set_Vote("FileUser\\F.ZIP", "JOHN SMITH", 'Y');
  EXPECT_EQ(Read_File("FileUser/F.ZIP"),
            Entry("john smith", ' ', 'D', 'Y') + "\r\n" + Trimmed(Entry("OTHER", 'U', ' ', ' ')) + "\r\n" +
                Entry("JOHN SMITH", ' ', ' ', 'Y') + "\r\n" + Entry("JOHN SMITH", ' ', 'D', 'Y') +
                "   kept columns\r\n" + Trimmed(Entry("JOHN SMITHERS", ' ', 'D', ' ')) + "\r\n");
  // No work file is left behind; the record directory holds the record and its lock file.
  EXPECT_EQ(Test_Support::Directory_Files("FileUser").size(), 1u);
  // The search covers the whole scratch directory, since the count above sees only FileUser.
  for (const auto& Item : std::filesystem::recursive_directory_iterator("."))
    EXPECT_EQ(Item.path().filename().string().find(".Wrk"), std::string::npos);
}

// Nodes under different accounts share the records through a group's
// write: a vote's rewrite keeps the record's permission bits.
TEST(Set_Vote, KeepsTheRecordsPermissionBits) {
  Record_Dir Dir;
  // One mode lets the group write and the other shuts it out, so a rewrite that gave each file the
  // same fixed mode would fail one of the two passes.
  for (const mode_t Mode : {0664, 0600}) {
    Write_File("FileUser/F.ZIP", Entry("JOHN SMITH", ' ', 'D', ' ') + "\r\n");
    ASSERT_EQ(chmod("FileUser/F.ZIP", Mode), 0);
    Vantorix::Set_Vote("FileUser\\F.ZIP", "JOHN SMITH", 'Y');
    struct stat Info {};
    ASSERT_EQ(stat("FileUser/F.ZIP", &Info), 0);
    // The mask drops the file type bits that stat returns along with the permissions.
    EXPECT_EQ(Info.st_mode & 07777, Mode);
    EXPECT_EQ(Read_File("FileUser/F.ZIP"), Entry("JOHN SMITH", ' ', 'D', 'Y') + "\r\n");
  }
}

// Carried-over columns are not ours: however long a line is, every rewrite
// keeps them byte for byte (a vote only drops trailing blanks).
TEST(Records, LongLinesKeepTheirCarriedColumnsThroughEveryRewrite) {
  Record_Dir Dir;
  std::string Carried;
  for (int I = 0; I < 20000; ++I) Carried += static_cast<char>('A' + I % 26);
  Write_File("FileUser/L.ZIP", Entry("ANN", ' ', 'D', 'N') + Carried + "   \r\n" +
                                   Entry("JOHN SMITH", ' ', 'D', ' ') + Carried + "\r\n");
  Vantorix::Set_Vote("FileUser\\L.ZIP", "JOHN SMITH", 'Y');
  EXPECT_EQ(Read_File("FileUser/L.ZIP"), Entry("ANN", ' ', 'D', 'N') + Carried + "\r\n" +
                                             Entry("JOHN SMITH", ' ', 'D', 'Y') + Carried + "\r\n");
  std::string Shown;
  {
    Test_Support::Console_Capture Capture;
    // An update replaces the name, flag and vote columns as a whole: ANN's D and N give way to U
    // and a blank, and only what follows them is carried over.
    Vantorix::Update_FileUser("L.ZIP", Entry("ANN", 'U', ' ', ' '));
    Shown = Capture.Output();
  }
  // The console line ends in LF CR, the record's in CR LF.
  EXPECT_EQ(Shown, "L.ZIP:  " + Entry("ANN", 'U', ' ', ' ') + Carried + "\n\r");
  EXPECT_EQ(Read_File("FileUser/L.ZIP"), Entry("ANN", 'U', ' ', ' ') + Carried + "\r\n" +
                                             Entry("JOHN SMITH", ' ', 'D', 'Y') + Carried + "\r\n");
}

TEST(Update_FileUser, CreatesMergesAndAppends) {
  Record_Dir Dir;
  {
    Console_Capture Cap;
    Vantorix::Update_FileUser("NEW.ZIP", Entry("ANN", 'U', ' ', ' '));
    EXPECT_EQ(Cap.Output(), "NEW.ZIP:  " + Entry("ANN", 'U', ' ', ' ') + "\n\r");
  }
  EXPECT_EQ(Read_File("FileUser/NEW.ZIP"), Entry("ANN", 'U', ' ', ' ') + "\r\n");

  // BOB is listed twice, and one update must replace both lines. Each loses its vote, the first
  // keeps its tail, and both are echoed, with the record name only before the first.
  Write_File("FileUser/OLD.ZIP", Entry("BOB", ' ', 'D', 'Y') + "tail\r\n" + "ann\r\n" +
                                     Entry("BOB", 'U', ' ', 'N') + "\r\n");
  {
    Console_Capture Cap;
    Vantorix::Update_FileUser("OLD.ZIP", Entry("BOB", ' ', 'D', ' '));
    EXPECT_EQ(Cap.Output(), "OLD.ZIP:  " + Entry("BOB", ' ', 'D', ' ') + "tail\n\r" +
                                Entry("BOB", ' ', 'D', ' ') + "\n\r");
  }
  // Names match exactly, with case: "ann" is not ANN, so ANN is appended.
  Vantorix::Update_FileUser("OLD.ZIP", Entry("ANN", ' ', 'D', ' '));
  // The ann line comes through as it was, neither padded nor merged, and the new ANN goes to the
  // end.
  EXPECT_EQ(Read_File("FileUser/OLD.ZIP"), Entry("BOB", ' ', 'D', ' ') + "tail\r\n" + "ann\r\n" +
                                               Entry("BOB", ' ', 'D', ' ') + "\r\n" +
                                               Entry("ANN", ' ', 'D', ' ') + "\r\n");
}

// Scratch_Dir is used in place of Record_Dir so that there is no FileUser to write to. The message
// must be printed and the exception must still reach the caller.
TEST(Update_FileUser, MissingRecordDirectoryIsReportedAsANameError) {
  Scratch_Dir Dir;
  std::string Output;
  {
    Console_Capture Cap;
    try {
      Vantorix::Update_FileUser("X.ZIP", Entry("ANN", 'U', ' ', ' '));
      ADD_FAILURE() << "no failure";
    } catch (const Name_Error_Type&) {
    }
    // The output is read after the catch but before Cap goes out of scope, so it includes what was
    // printed on the way to the throw.
    Output = Cap.Output();
  }
  EXPECT_EQ(Output, "X.ZIP:  Unknown exception raised in Vantorix.Update_FileUser!\n\r");
  // The failed update must not fall back to creating the record in the current directory.
  EXPECT_FALSE(std::filesystem::exists("X.ZIP"));
}
