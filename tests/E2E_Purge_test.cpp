// Option 6 through the door: what the SysOp's purge keeps and deletes, its
// messages, and that nobody else can run it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/Visit_Fixture.h"
#include "tests/support/Runner.h"
#include "tests/support/Walk_Names.h"

namespace {

using namespace Visit;
using Test_Support::Record_Walk;
using Test_Support::Run_Piped;
using Test_Support::Scratch_Dir;

const std::string Hint = "Press any key to discontinue purge of obsolete file records.";
const std::string Reserved = "Option 6 is reserved for the SysOp.";

// The SysOp calling: MakeWild.Dat names SAM SYSOP, Door.Sys another case of it.
Board_Type Sysop_Board() {
  Board_Type Board;
  Board.Door.Name_Full = "Sam Sysop";
  Board.Files = {{"MakeWild.Dat", Board_Fixtures::MakeWild_Bytes({})}};
  return Board;
}

std::string Record(const std::string& Who) { return Crlf_Lines({Entry(Who, ' ', 'D', 'Y')}); }

Test_Support::Run_Result_Type Run_Visit(const std::string& Input) {
  return Run_Piped(std::filesystem::current_path().string(), Input);
}

TEST(Purge, KeepsNamesTheListHoldsAndPurgesTheRest) {
  Scratch_Dir Dir;
  Board_Type Board = Sysop_Board();
  // Name -> kept. The list's names are found as 12 blank-padded characters,
  // case ignored, anywhere in the text with its lines joined.
  const std::map<std::string, bool> Kept = {
      {"FOO.ZIP", true},        // in a column, five blanks and more after it
      {"BAR.ZIP", false},       // alone on its line, the next line not blank
      {"ABCDEFGH.ZIP", true},   // twelve characters alone on a line
      {"QUX.ARC", true},        // listed in lower case
      {"END.ZIP", true},        // at a line end, the next line begins with blanks
      {"SPLIT.ZIP", true},      // split across two lines
      {"BAZ.ZIP", true},        // inside a longer word
      {"SHORT.ZIP", false},     // only two blanks after it
      {"GONE.ZIP", false},      // not listed
      {"lower.zip", true},      // a record named in lower case walks as LOWER.ZIP
  };
  for (const auto& [Name, Keep] : Kept) Board.Records.push_back({Name, Record("JOHN SMITH")});
  const std::string Use = Crlf_Lines({"Files of the board", "FOO.ZIP      1234  a file", "BAR.ZIP", "no blanks here",
                                "ABCDEFGH.ZIP", "qux.arc      lower case", "see END.ZIP", "     next line",
                                "SPL", "IT.ZIP   rest", "XXBAZ.ZIP      in a word", "SHORT.ZIP  |",
                                "LOWER.ZIP    listed"});
  Board.Files.push_back({"Vantorix.Use", Use});
  Write_Board(Board);

  std::string Lines = Hint + End;
  std::map<std::string, bool> Kept_Upper;
  for (const auto& [Name, Keep] : Kept) {
    std::string Upper = Name;
    for (char& C : Upper) C = static_cast<char>(toupper(static_cast<unsigned char>(C)));
    Kept_Upper[Upper] = Keep;
  }
  const std::vector<std::string> Order = Record_Walk();
  ASSERT_EQ(Order.size(), Kept.size());
  for (const std::string& Name : Order)
    Lines += Name + (Kept_Upper.at(Name.substr(0, Name.find(' '))) ? " found and kept." : " purged.") + End;

  const auto R = Run_Visit("6\r0\r");
  EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "6") + Lines + Menu_Chosen(4, "0") + Closing());
  for (const auto& [Name, Keep] : Kept)
    EXPECT_EQ(R.Files.count("FileUser/" + Name), Keep ? 1u : 0u) << Name;
  EXPECT_EQ(R.Files.at("FileUser/FOO.ZIP"), Record("JOHN SMITH"));
  EXPECT_EQ(R.Files.at("Vantorix.Use"), Use);
}

TEST(Purge, MissingListIsReportedAndNothingIsDeleted) {
  Scratch_Dir Dir;
  Board_Type Board = Sysop_Board();
  Board.Records = {{"FOO.ZIP", Record("JOHN SMITH")}};
  Write_Board(Board);
  const auto R = Run_Visit("6\r\r0\r");
  EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "6") + Screen({"Vantorix.Use file is missing."}) + Paused +
                          Menu_Chosen(4, "0") + Closing());
  EXPECT_EQ(R.Files.count("FileUser/FOO.ZIP"), 1u);
}

TEST(Purge, OnlyTheSysopMayPurge) {
  std::string Short_MakeWild = Board_Fixtures::MakeWild_Bytes({});
  Short_MakeWild.pop_back();
  struct Case_Type {
    const char* What;
    std::string Caller;
    bool Has_MakeWild;
    std::string MakeWild;
  } Cases[] = {
      {"another caller", "JOHN SMITH", true, Board_Fixtures::MakeWild_Bytes({})},
      {"a longer name", "SAM SYSOPS", true, Board_Fixtures::MakeWild_Bytes({})},
      {"no MakeWild.Dat", "SAM SYSOP", false, ""},
      {"a short MakeWild.Dat", "SAM SYSOP", true, Short_MakeWild},
  };
  for (const Case_Type& C : Cases) {
    Scratch_Dir Dir;
    Board_Type Board;
    Board.Door.Name_Full = C.Caller;
    if (C.Has_MakeWild) Board.Files = {{"MakeWild.Dat", C.MakeWild}};
    Board.Files.push_back({"Vantorix.Use", ""});  // the SysOp would purge everything
    Board.Records = {{"FOO.ZIP", Record("JOHN SMITH")}, {"BAR.ZIP", Record("SAM SYSOP")}};
    Write_Board(Board);
    const auto R = Run_Visit("6\r\r0\r");
    EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "6") + Screen({Reserved}) + Paused + Menu_Chosen(4, "0") +
                            Closing())
        << C.What;
    EXPECT_EQ(R.Files.count("FileUser/FOO.ZIP") + R.Files.count("FileUser/BAR.ZIP"), 2u) << C.What;
  }
}

TEST(Purge, MissingFileUserShowsOnlyTheHint) {
  Scratch_Dir Dir;
  Board_Type Board = Sysop_Board();
  Board.File_User = false;
  Board.Files.push_back({"Vantorix.Use", "FOO.ZIP\r\n"});
  Write_Board(Board);
  const auto R = Run_Visit("6\r0\r");
  EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "6") + Screen({Hint}) + Menu_Chosen(4, "0") + Closing());
}

// A list that exists but cannot be read: a link to a file whose reading fails.
TEST(Purge, UnreadableListEndsThePurgeAtTheFirstRecord) {
  {
    std::ifstream Probe("/proc/self/mem", std::ios::binary);
    char Byte = 0;
    if (!Probe || Probe.read(&Byte, 1)) GTEST_SKIP() << "no file here fails on reading";
  }
  Scratch_Dir Dir;
  Board_Type Board = Sysop_Board();
  Board.Records = {{"FOO.ZIP", Record("JOHN SMITH")}, {"BAR.ZIP", Record("JOHN SMITH")}};
  Write_Board(Board);
  ASSERT_EQ(symlink("/proc/self/mem", "Vantorix.Use"), 0);
  const std::string First = Record_Walk().at(0);
  const auto R = Run_Visit("6\r0\r");
  EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "6") +
                          Screen({Hint, First + " error.  Scanning problem with Vantorix.Use."}) +
                          Menu_Chosen(4, "0") + Closing());
  EXPECT_EQ(R.Files.count("FileUser/FOO.ZIP") + R.Files.count("FileUser/BAR.ZIP"), 2u);
}

// A record that cannot be deleted: FileUser is a file system that deletes nothing.
TEST(Purge, FirstUndeletableRecordEndsThePurgeWithTheError) {
  if (!std::filesystem::is_regular_file("/proc/self/comm")) GTEST_SKIP() << "no /proc";
  Scratch_Dir Dir;
  Board_Type Board = Sysop_Board();
  Board.File_User = false;
  Board.Files.push_back({"Vantorix.Use", "nothing listed\r\n"});
  Write_Board(Board);
  ASSERT_EQ(symlink("/proc/self", "FileUser"), 0);
  // The list names the last record: the purge tries to delete the first.
  Test_Support::Write_File("Vantorix.Use", Record_Walk().back() + "\r\n");
  const auto R = Run_Visit("6\r0\r");
  const std::string Before = Opening() + Menu_Chosen(2, "6") + Hint + End;
  const std::string After = Menu_Chosen(4, "0") + Closing();
  ASSERT_EQ(R.Output.substr(0, Before.size()), Before);
  ASSERT_GT(R.Output.size(), Before.size() + After.size());
  EXPECT_EQ(R.Output.substr(R.Output.size() - After.size()), After);
  // One line: a 12-character name and the literal right after it.
  const std::string Line = R.Output.substr(Before.size(), R.Output.size() - Before.size() - After.size());
  EXPECT_EQ(Line.substr(12), "ACCESS_DENIED" + End) << Line;
}

// A list that names none of the records is the wrong file (empty, garbage,
// cut short): purging by it would delete every record. It is refused.
TEST(Purge, ListThatNamesNoRecordIsRefusedAndNothingIsDeleted) {
  for (const std::string& List : {std::string("hello\r\n"), std::string(""), std::string("\x1a")}) {
    SCOPED_TRACE(List);
    Scratch_Dir Dir;
    Board_Type Board = Sysop_Board();
    Board.Records = {{"FOO.ZIP", Record("JOHN SMITH")}, {"BAR.ZIP", Record("JOHN SMITH")}};
    Board.Files.push_back({"Vantorix.Use", List});
    Write_Board(Board);
    const auto R = Run_Visit("6\r\r0\r");
    EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "6") +
                            Screen({Hint, "Vantorix.Use names none of the records; nothing purged."}) + Paused +
                            Menu_Chosen(4, "0") + Closing());
    EXPECT_EQ(R.Files.count("FileUser/FOO.ZIP") + R.Files.count("FileUser/BAR.ZIP"), 2u);
  }
}

TEST(Purge, KeyPressedBeforeTheFirstRecordStopsItAndStaysForThePrompt) {
  Scratch_Dir Dir;
  Board_Type Board = Sysop_Board();
  Board.Records = {{"FOO.ZIP", Record("JOHN SMITH")}, {"BAR.ZIP", Record("JOHN SMITH")}};
  Board.Files.push_back({"Vantorix.Use", "FOO.ZIP     \r\n"});
  Write_Board(Board);
  Test_Support::Pty_Session_Type Session;
  Test_Support::Pty_Start(Session, Dir.Path);
  ASSERT_TRUE(Test_Support::Pty_Read_Until(Session, Option_Prompt(2)));
  // The 0 is waiting when the purge polls, and is the next prompt's answer.
  Test_Support::Pty_Send(Session, "6\r0");
  ASSERT_TRUE(Test_Support::Pty_Read_Until(Session, Option_Prompt(4) + "0"));
  Test_Support::Pty_Send(Session, "\r");
  ASSERT_TRUE(Test_Support::Pty_Wait(Session));
  EXPECT_NE(Session.Output.find("6\r" + End + End + Hint + End + Menu_Screen(4) + "0\r"), std::string::npos)
      << Session.Output;
  EXPECT_TRUE(std::filesystem::exists("FileUser/FOO.ZIP"));
  EXPECT_TRUE(std::filesystem::exists("FileUser/BAR.ZIP"));
}

}  // namespace
