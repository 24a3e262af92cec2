// Callers who walk away or stall, and nodes that purge meanwhile: an idle
// caller is warned and then ended, the board's time limit holds, a terminal
// that stops reading holds no other node for long, and a credit earned is
// never lost. The door's minutes pass in seconds here (VX_FAST_MINUTES, see
// tests/preload/No_Delay.cpp), but for the one test that takes the real one.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/Visit_Fixture.h"
#include "tests/support/Spawn.h"

namespace {

namespace TS = Test_Support;
using namespace Visit;

const std::string Warning = "You have been idle; the door ends in one minute.";
const std::string Idle_End = "Idle too long; returning to the BBS.";
const std::string Time_Up = "Your time is up; returning to the BBS.";
const std::string Vote_Question = "Did you find this file personally worth downloading? (Y/N/A) ";

// While alive, the doors started here count a minute in a second.
struct Fast_Minutes_Type {
  Fast_Minutes_Type() { setenv("VX_FAST_MINUTES", "1", 1); }
  ~Fast_Minutes_Type() { unsetenv("VX_FAST_MINUTES"); }
};

double Seconds_Now() {
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) / 1e9;
}

// A caller with one unrated download, FOO.ZIP; Idle_Minutes as line 4 of
// the settings (none: the default).
Board_Type Caller_Board(const std::string& Idle_Minutes) {
  Board_Type Board;
  if (!Idle_Minutes.empty()) Board.Cfg = Text({"Vantorix settings", "1.1", "30", Idle_Minutes});
  Board.Records = {{"FOO.ZIP", Text({Entry("JOHN SMITH", ' ', 'D', ' ')})}};
  return Board;
}

// The SysOp's board in the working directory, with Use as Vantorix.Use and
// FileUser shared with another node's (linked in afterwards).
void Write_Sysop_Board(const std::string& Use) {
  Board_Type Board;
  Board.Door.Name_Full = "SAM SYSOP";
  Board.File_User = false;
  Board.Files = {{"MakeWild.Dat", Board_Fixtures::MakeWild_Bytes({})}, {"Vantorix.Use", Use}};
  Write_Board(Board);
}

// A caller who votes (earning his credit) and then types nothing more is
// warned a minute before the idle limit, his prompt shown again, and then
// ended as with option 0: the account is saved with the credit.
TEST(Limits, IdleCallerIsWarnedThenEndedWithHisCreditSaved) {
  Fast_Minutes_Type Fast;
  TS::Scratch_Dir Dir;
  Write_Board(Caller_Board("2"));
  TS::Pty_Session_Type S;
  TS::Pty_Start(S, Dir.Path);
  ASSERT_TRUE(TS::Pty_Read_Until(S, Option_Prompt(2)));
  TS::Pty_Send(S, "3\rFOO.ZIP\rY\r");
  ASSERT_TRUE(TS::Pty_Read_Until(S, Pause_Prompt));
  TS::Pty_Send(S, "\r");
  ASSERT_TRUE(TS::Pty_Read_Until(S, Option_Prompt(2)));
  const double Idle_From = Seconds_Now();
  ASSERT_TRUE(TS::Pty_Wait(S, 30));
  EXPECT_GE(Seconds_Now() - Idle_From, 1.5);  // two of the door's minutes
  EXPECT_EQ(S.Exit_Status, 0);
  // The line end after the last prompt is the prompt's own.
  EXPECT_TRUE(S.Output.ends_with(Option_Prompt(2) + End + Warning + End + Option_Prompt(2) + End + Idle_End +
                                 End + End + Closing()))
      << S.Output.substr(S.Output.size() > 600 ? S.Output.size() - 600 : 0);
  EXPECT_EQ(S.Output.find(Warning), S.Output.rfind(Warning)) << "warned more than once";
  EXPECT_LT(Account_Downloads(TS::Read_File("UserRec.Bin")), 17);
}

// The board's time limit, Door.Sys line 19, ends the visit at any prompt.
TEST(Limits, TimeLeftOfOneMinuteEndsTheVisit) {
  Fast_Minutes_Type Fast;
  TS::Scratch_Dir Dir;
  Board_Type Board = Caller_Board("");
  Board.Door.Time_Left = "1";
  Write_Board(Board);
  TS::Pty_Session_Type S;
  TS::Pty_Start(S, Dir.Path);
  ASSERT_TRUE(TS::Pty_Read_Until(S, Option_Prompt(2)));
  TS::Pty_Send(S, "1\r");  // the product information's pause waits
  ASSERT_TRUE(TS::Pty_Wait(S, 30));
  EXPECT_EQ(S.Exit_Status, 0);
  EXPECT_TRUE(S.Output.ends_with(Pause_Prompt + End + Time_Up + End + End + Closing())) << S.Output;
  EXPECT_EQ(S.Output.find(Warning), std::string::npos);
}

// The real minute, once: an idle limit of one minute warns at once and ends
// the visit a minute later. Labelled slow (tests/Slow_Tests.cmake): CI runs
// it after make test.
TEST(Limits, IdleLimitOfOneRealMinute) {
  TS::Scratch_Dir Dir;
  Write_Board(Caller_Board("1"));
  const double Start = Seconds_Now();
  TS::Pty_Session_Type S;
  TS::Pty_Start(S, Dir.Path);
  ASSERT_TRUE(TS::Pty_Read_Until(S, Warning, 10));
  EXPECT_LT(Seconds_Now() - Start, 10);
  ASSERT_TRUE(TS::Pty_Wait(S, 90));
  EXPECT_GE(Seconds_Now() - Start, 59.5);
  EXPECT_TRUE(S.Output.ends_with(Idle_End + End + End + Closing())) << S.Output;
}

// A SysOp's terminal stops reading while his purge walks 3000 records and
// holds the walk lock: once his output stalls past the limit he is gone, the
// lock is free, and another node's resort, waiting on it, goes on. A hang-up
// ends a door blocked in such a write at once.
TEST(Limits, TerminalThatStopsReadingHoldsNoOtherNodeLong) {
  Fast_Minutes_Type Fast;
  TS::Scratch_Dir Dir;
  std::filesystem::create_directories("node1/FileUser");
  std::filesystem::create_directory("node2");
  std::string Use;
  for (int I = 0; I < 3000; ++I) {
    const std::string Name = "R" + std::to_string(10000 + I) + ".ZIP";
    TS::Write_File("node1/FileUser/" + Name, Text({Entry("ANN OTHER", ' ', 'D', 'Y')}));
    Use += Name + "      \r\n";
  }
  for (const char* Node : {"node1", "node2"}) {
    std::filesystem::current_path(Dir.Path + "/" + Node);
    Write_Sysop_Board(Use);
  }
  std::filesystem::current_path(Dir.Path);
  std::filesystem::create_directory_symlink("../node1/FileUser", "node2/FileUser");

  TS::Pty_Session_Type Stalled;
  TS::Pty_Start(Stalled, Dir.Path + "/node1");
  ASSERT_TRUE(TS::Pty_Read_Until(Stalled, Option_Prompt(2)));
  TS::Pty_Send(Stalled, "6\r");  // and nothing of its output is read from now on
  usleep(300'000);
  const double Start = Seconds_Now();
  const TS::Run_Result_Type Other = TS::Run_Piped(Dir.Path + "/node2", "4\r0\r", VANTORIX_BINARY, {}, 20);
  EXPECT_FALSE(Other.Timed_Out) << "the stalled door kept the walk lock";
  EXPECT_EQ(Other.Exit_Status, 0);
  EXPECT_LT(Seconds_Now() - Start, 15);
  EXPECT_EQ(Other.Output.find("Error!"), std::string::npos);
  ASSERT_TRUE(TS::Pty_Wait(Stalled, 20));
  EXPECT_EQ(Stalled.Exit_Status, 0);

  TS::Pty_Session_Type Blocked;
  TS::Pty_Start(Blocked, Dir.Path + "/node1");
  ASSERT_TRUE(TS::Pty_Read_Until(Blocked, Option_Prompt(2)));
  TS::Pty_Send(Blocked, "6\r");
  usleep(300'000);
  const double Signalled = Seconds_Now();
  TS::Pty_Signal(Blocked, SIGTERM);
  ASSERT_TRUE(TS::Pty_Wait(Blocked, 20));
  EXPECT_LT(Seconds_Now() - Signalled, 5);
  EXPECT_EQ(Blocked.Exit_Status, 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("node1/FileUser"),
                          std::filesystem::directory_iterator()),
            3001);  // every record kept, and the lock file
}

// The SysOp purges on another node the file a caller has just voted on,
// and the caller then lists his unevaluated files: the purged record is
// skipped, his visit ends normally and his credit is saved.
TEST(Limits, PurgeOnAnotherNodeKeepsTheCallersCredit) {
  TS::Scratch_Dir Dir;
  std::filesystem::create_directories("node1/FileUser");
  std::filesystem::create_directory("node2");
  std::filesystem::current_path(Dir.Path + "/node1");
  Board_Type Caller;
  Caller.File_User = false;
  Caller.Records = {{"FOO.ZIP", Text({Entry("JOHN SMITH", ' ', 'D', ' ')})},
                    {"BAR.ZIP", Text({Entry("JOHN SMITH", ' ', 'D', ' ')})}};
  Write_Board(Caller);
  std::filesystem::current_path(Dir.Path + "/node2");
  Write_Sysop_Board("BAR.ZIP     \r\n");
  std::filesystem::current_path(Dir.Path);
  std::filesystem::create_directory_symlink("../node1/FileUser", "node2/FileUser");

  TS::Pty_Session_Type S;
  TS::Pty_Start(S, Dir.Path + "/node1");
  ASSERT_TRUE(TS::Pty_Read_Until(S, Option_Prompt(2)));
  TS::Pty_Send(S, "3\rFOO.ZIP\rY\r");
  ASSERT_TRUE(TS::Pty_Read_Until(S, Pause_Prompt));
  TS::Pty_Send(S, "\r");
  ASSERT_TRUE(TS::Pty_Read_Until(S, Option_Prompt(2)));
  const TS::Run_Result_Type Purge = TS::Run_Piped(Dir.Path + "/node2", "6\r0\r");
  ASSERT_NE(Purge.Output.find("FOO.ZIP      purged."), std::string::npos) << Purge.Output;
  TS::Pty_Send(S, "2\r");
  ASSERT_TRUE(TS::Pty_Read_Until(S, Pause_Prompt));
  TS::Pty_Send(S, "\r0\r");
  ASSERT_TRUE(TS::Pty_Wait(S));
  EXPECT_EQ(S.Exit_Status, 0);
  EXPECT_EQ(S.Output.find("Error!"), std::string::npos) << S.Output;
  EXPECT_TRUE(S.Output.ends_with(Closing()));
  EXPECT_LT(Account_Downloads(TS::Read_File("node1/UserRec.Bin")), 17);
}

}  // namespace
