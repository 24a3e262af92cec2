// Callers who walk away or stall, and nodes that purge meanwhile: an idle
// caller is warned and then ended, the board's time limit holds, a terminal
// that stops reading holds no other node for long, and a credit earned is
// never lost. The door's minutes pass in seconds here (the test clock's
// Fast_Minutes, tests/support/Test_Clock.h), but for the one test that takes
// the real one on the real door.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/Visit_Fixture.h"
#include "tests/support/Spawn.h"

namespace {

namespace TS = Test_Support;
using namespace Visit;
using Test_Support::Seconds_Now;

const std::string Warning = "You have been idle; the door ends in one minute.";
const std::string Idle_End = "Idle too long; returning to the BBS.";
const std::string Time_Up = "Your time is up; returning to the BBS.";
const std::string Vote_Question = "Did you find this file personally worth downloading? (Y/N/A) ";

// While alive, the doors started here count a minute in a second.
struct Fast_Minutes_Type {
  Fast_Minutes_Type() { TS::Door_Clock.Fast_Minutes = true; }
  ~Fast_Minutes_Type() { TS::Door_Clock.Fast_Minutes = false; }
};

// While alive, the doors started here see their terminal wait for its output
// to drain before a change of mode, as a serial line does.
struct Draining_Terminal_Type {
  Draining_Terminal_Type() { TS::Door_Clock.Draining_Terminal = true; }
  ~Draining_Terminal_Type() { TS::Door_Clock.Draining_Terminal = false; }
};

// A caller with one unrated download, FOO.ZIP; Idle_Minutes as line 4 of
// the settings (none: the default).
Board_Type Caller_Board(const std::string& Idle_Minutes) {
  Board_Type Board;
  if (!Idle_Minutes.empty()) Board.Cfg = Crlf_Lines({"Vantorix settings", "1.1", "30", Idle_Minutes});
  Board.Records = {{"FOO.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' ')})}};
  return Board;
}

// Caller_Board with a rating list of 4000 lines (about 190 KB, far more than a
// terminal holds) shown unpaged at option 5: the door writes it in gathered
// writes larger than the terminal takes at once.
Board_Type Long_List_Board() {
  Board_Type Board = Caller_Board("");
  std::vector<std::string> List;
  for (int I = 0; I < 4000; ++I)
    List.push_back("0.50000     2   R" + std::to_string(10000 + I) + ".ZIP   and some more text to fill it");
  Board.Files = {{"Vantorix.Txt", Crlf_Lines(List)}};
  Board.User.LinesPerPage = 0;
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

// The idle warning comes once the caller has been idle for the limit less a
// minute (half the limit when it is one minute), once in each idle stretch: a
// key typed starts a new one. Keys typed more often than that never bring it.
TEST(Limits, IdleWarningComesOncePerIdleStretch) {
  struct {
    int Limit;       // minutes: seconds here
    double Warn_At;  // seconds idle
  } const Cases[] = {{1, 0.5}, {2, 1.0}};
  const std::string Delete = "\x7f";  // a key that leaves the empty line as it is
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Limit);
    Fast_Minutes_Type Fast;
    TS::Scratch_Dir Dir;
    Write_Board(Caller_Board(std::to_string(C.Limit)));
    TS::Pty_Session_Type S;
    TS::Pty_Start(S, Dir.Path);
    ASSERT_TRUE(TS::Pty_Read_Until(S, Option_Prompt(2)));
    // Typing, a key every 0.15 s, for half as long again as the warning's wait.
    for (double Typed = 0; Typed < 1.5 * C.Warn_At; Typed += 0.15) {
      TS::Pty_Send(S, Delete);
      EXPECT_FALSE(TS::Pty_Read_Until(S, Warning, 0.15)) << "warned while typing";
    }
    for (int Stretch = 1; Stretch <= 2; ++Stretch) {
      SCOPED_TRACE(Stretch);
      TS::Pty_Send(S, Delete);
      const double Idle_From = Seconds_Now();
      ASSERT_TRUE(TS::Pty_Read_Until(S, Warning, 5));
      EXPECT_GE(Seconds_Now() - Idle_From, C.Warn_At - 0.05);
      EXPECT_LT(Seconds_Now() - Idle_From, C.Warn_At + 0.4);
      if (Stretch == 2) {
        ASSERT_TRUE(TS::Pty_Wait(S, 10));
        EXPECT_GE(Seconds_Now() - Idle_From, C.Limit - 0.05);
        EXPECT_LT(Seconds_Now() - Idle_From, C.Limit + 0.5);
      }
    }
    EXPECT_EQ(S.Exit_Status, 0);
    EXPECT_TRUE(S.Output.ends_with(Warning + End + Option_Prompt(2) + End + Idle_End + End + End + Closing()))
        << S.Output;
    std::size_t Warnings = 0;
    for (std::size_t At = S.Output.find(Warning); At != std::string::npos; At = S.Output.find(Warning, At + 1))
      ++Warnings;
    EXPECT_EQ(Warnings, 2u) << S.Output;
  }
}

// The real minute, once, on the real door: an idle limit of one minute warns
// after half a minute and ends the visit a minute after its start. Labelled
// slow (tests/Slow_Tests.cmake): CI runs it after make test.
TEST(Limits, IdleLimitOfOneRealMinute) {
  TS::Scratch_Dir Dir;
  Write_Board(Caller_Board("1"));
  const double Start = Seconds_Now();
  TS::Pty_Session_Type S;
  TS::Pty_Start(S, Dir.Path, VANTORIX_BINARY);
  ASSERT_TRUE(TS::Pty_Read_Until(S, Warning, 40));
  EXPECT_GE(Seconds_Now() - Start, 29.5);
  EXPECT_LT(Seconds_Now() - Start, 35);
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
    TS::Write_File("node1/FileUser/" + Name, Crlf_Lines({Entry("ANN OTHER", ' ', 'D', 'Y')}));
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
  const TS::Run_Result_Type Other = TS::Run_Piped(Dir.Path + "/node2", "4\r0\r", TS::In_Process_Door, {}, 20);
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

// A caller's terminal stops reading in the middle of his rating list: the
// write that fills it takes some bytes and blocks. SIGHUP or SIGTERM (the
// board hanging up the node) ends the door at once, and with no signal the
// stall limit does, counted from the last byte the terminal took. Either way
// his credit is saved, and putting the terminal back does not wait for the
// output it will never take.
TEST(Limits, StalledTerminalEndsTheDoorInTime) {
  struct {
    const char* Name;
    int Signal;      // 0: none
    bool Fast;       // the door's minutes in seconds
    double Within;   // seconds from the signal, or from the write blocking
    double At_Least;
  } const Cases[] = {
      {"SIGTERM", SIGTERM, false, 2, 0},
      {"SIGHUP", SIGHUP, false, 2, 0},
      {"the stall limit", 0, true, 1.5, 0.9},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::optional<Fast_Minutes_Type> Fast;
    if (C.Fast) Fast.emplace();
    Draining_Terminal_Type Draining;
    TS::Scratch_Dir Dir;
    Write_Board(Long_List_Board());
    TS::Pty_Session_Type S;
    TS::Pty_Start(S, Dir.Path);
    ASSERT_TRUE(TS::Pty_Read_Until(S, Option_Prompt(2)));
    TS::Pty_Send(S, "3\rFOO.ZIP\rY\r");
    ASSERT_TRUE(TS::Pty_Read_Until(S, Pause_Prompt));
    TS::Pty_Send(S, "\r");
    ASSERT_TRUE(TS::Pty_Read_Until(S, Option_Prompt(2)));
    TS::Pty_Send(S, "5\r");  // and nothing of its output is read from now on
    double Blocked = Seconds_Now();
    while (TS::Blocked_In(S.Pid) != SYS_write && Seconds_Now() - Blocked < 10) usleep(1000);
    ASSERT_EQ(TS::Blocked_In(S.Pid), SYS_write);
    Blocked = Seconds_Now();
    double From = Blocked;
    if (C.Signal != 0) {
      usleep(200'000);
      From = Seconds_Now();
      TS::Pty_Signal(S, C.Signal);
    }
    EXPECT_TRUE(TS::Pty_Wait(S, 10, false)) << "still running";
    const double Ended = Seconds_Now() - From;
    std::printf("[ %s ] ended %.2f s after %s\n", C.Name, Ended, C.Signal ? "the signal" : "blocking");
    EXPECT_LT(Ended, C.Within);
    EXPECT_GE(Seconds_Now() - Blocked, C.At_Least);
    EXPECT_EQ(S.Exit_Status, 0);
    EXPECT_LT(Account_Downloads(TS::Read_File("UserRec.Bin")), 17);
    EXPECT_EQ(TS::Read_File("FileUser/FOO.ZIP"), Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'Y')}));
  }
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
  Caller.Records = {{"FOO.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' ')})},
                    {"BAR.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' ')})}};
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
