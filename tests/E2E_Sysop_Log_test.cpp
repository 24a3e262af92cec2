// The SysOp's log never holds a node and never vanishes unseen: with a syslog
// socket that reads nothing the SysOp's purge goes on, another node's resort
// is not held, SIGTERM ends the door, and the lines lost are counted in the
// log; a maintenance run whose log lines are lost (no syslog socket, a file
// that cannot be written) says so once on standard error, a caller's visit
// never does.
//
// The syslog socket is one of the test's own at /dev/log, in a /dev of its
// own (tests/Mount_Fixture.h); where that is not allowed the test is skipped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/Fault_Fixture.h"
#include "tests/Sysop_Log_Fixture.h"

namespace {

namespace fs = std::filesystem;
namespace TS = Test_Support;
using namespace Fault;
using namespace Sysop_Log_Fixture;

const std::string Hint = "Press any key to discontinue purge of obsolete file records.";
const std::string Settings = Crlf_Lines({"Vantorix settings", "1.1", "30"});
constexpr int Junk_Records = 200;

// In the directory Node (created): the SysOp's board, whose FileUser\ holds
// KEEP.ZIP (his download, not yet rated, named in Vantorix.Use) and
// Junk_Records records that the purge deletes.
void Write_Sysop_Node(const std::string& Node) {
  fs::create_directory(Node);
  fs::current_path(Node);
  Board_Type Board;
  Board.Door.Name_Full = "SAM SYSOP";
  Board.Cfg = Settings;
  Board.Records = {{"KEEP.ZIP", Voted("SAM SYSOP", ' ')}};
  for (int I = 0; I < Junk_Records; ++I) Board.Records.push_back({"J" + std::to_string(I) + ".ZIP", Voted("ANN OTHER", 'Y')});
  Board.Files = {{"MakeWild.Dat", Board_Fixtures::MakeWild_Bytes({})},
                 {"Vantorix.Use", Crlf_Lines({"KEEP.ZIP     kept"})}};
  Write_Board(Board);
  fs::current_path("..");
}

// The SysOp purges while syslog reads nothing: his purge walks every record,
// holding the walk lock only as long as that takes, so another node's
// resort, waiting for it, goes on. Once the daemon reads again, his next
// line is preceded by the count of those it lost.
TEST(Unread_Syslog, SysopsPurgeGoesOnAndHoldsNoOtherNode) {
  TS::Scratch_Dir Dir;
  Own_Syslog_Type Log;
  SKIP_WITHOUT(Log.Ready, "/dev of our own");
  Log.Daemon->Fill();  // and it reads nothing from now on
  Write_Sysop_Node("node1");
  fs::create_directory("node2");
  fs::current_path("node2");
  Board_Type Caller;
  Caller.Cfg = Settings;
  Caller.File_User = false;
  Write_Board(Caller);
  fs::create_directory_symlink("../node1/FileUser", "FileUser");
  fs::current_path(Dir.Path);

  TS::Pty_Session_Type Sysop;
  TS::Pty_Start(Sysop, Dir.Path + "/node1");
  ASSERT_TRUE(TS::Pty_Read_Until(Sysop, Option_Prompt(2)));
  TS::Pty_Send(Sysop, "6\r");
  ASSERT_TRUE(TS::Pty_Read_Until(Sysop, Hint));  // he holds the walk lock
  const auto Other = TS::Run_Piped(Dir.Path + "/node2", "4\r0\r", TS::In_Process_Door, {}, 20);
  EXPECT_FALSE(Other.Timed_Out) << "the SysOp's node kept the walk lock";
  EXPECT_EQ(Other.Exit_Status, 0);
  EXPECT_NE(Other.Output.find("Reverse sorting by evaluation...OK"), std::string::npos) << Other.Output;
  ASSERT_TRUE(TS::Pty_Read_Until(Sysop, Option_Prompt(4))) << "the purge did not complete";
  const auto Left = TS::Directory_Files(Dir.Path + "/node1/FileUser");
  EXPECT_EQ(Left.size(), 1u);
  EXPECT_EQ(Left.count("KEEP.ZIP"), 1u);

  EXPECT_EQ(Log.Daemon->Drain(), std::vector<std::string>{}) << "a line got into a full socket";
  TS::Pty_Send(Sysop, "3\rKEEP.ZIP\rY\r\r");
  ASSERT_TRUE(TS::Pty_Read_Until(Sysop, "Please enter your option"));
  const std::vector<std::string> Told = Texts_Of(Log.Daemon->Drain());
  ASSERT_EQ(Told.size(), 2u);
  EXPECT_EQ(Told[0], "log: " + std::to_string(Junk_Records + 1) + " earlier lines were lost; the log did not take them");
  EXPECT_EQ(Told[1].rfind("vote: SAM SYSOP voted Y on KEEP.ZIP; first vote credited", 0), 0u) << Told[1];
  TS::Pty_Send(Sysop, "0\r");
  ASSERT_TRUE(TS::Pty_Wait(Sysop, 20));
  EXPECT_EQ(Sysop.Exit_Status, 0);
}

// SIGTERM while the purge would be logging to a socket that reads nothing:
// the door ends at once, as a caller who is gone.
TEST(Unread_Syslog, SigtermEndsTheSysopsPurgeAtOnce) {
  TS::Scratch_Dir Dir;
  Own_Syslog_Type Log;
  SKIP_WITHOUT(Log.Ready, "/dev of our own");
  Log.Daemon->Fill();  // and it reads nothing from now on
  Write_Sysop_Node("node1");
  TS::Pty_Session_Type Sysop;
  TS::Pty_Start(Sysop, Dir.Path + "/node1");
  ASSERT_TRUE(TS::Pty_Read_Until(Sysop, Option_Prompt(2)));
  TS::Pty_Send(Sysop, "6\r");
  ASSERT_TRUE(TS::Pty_Read_Until(Sysop, Hint));
  TS::Pty_Signal(Sysop, SIGTERM);
  ASSERT_TRUE(TS::Pty_Wait(Sysop, 5)) << "SIGTERM did not end the door";
  EXPECT_TRUE(Sysop.Exited);
  EXPECT_EQ(Sysop.Exit_Status, 0);
}

// The night's run logs its scan and listing into a socket that reads
// nothing: it completes, and says nothing on standard error (the socket is
// there; the count of lines lost goes to the log).
TEST(Unread_Syslog, MaintenanceRunCompletesAndSaysNothingOnStandardError) {
  TS::Scratch_Dir Dir;
  Own_Syslog_Type Log;
  SKIP_WITHOUT(Log.Ready, "/dev of our own");
  Log.Daemon->Fill();  // and it reads nothing from now on
  Write_Listing_Board(1);
  Write_Download_Log({"F0.ZIP", "NEW.ZIP"});
  const auto Run = Run_Here("");
  Expect_Normal_End(Run);
  EXPECT_EQ(Run.Files.count("FileUser/NEW.ZIP"), 1u);
}

// The night's maintenance run and a caller's visit, each on a board of its
// own in the current directory, with the log as the test set it.
struct Runs_Type {
  TS::Run_Result_Type Night, Visit;
};

Runs_Type Run_Night_And_Visit() {
  const std::string Here = Current();
  Runs_Type Runs;
  fs::create_directory("night");
  fs::current_path("night");
  Write_Listing_Board(1);
  Write_Download_Log({"F0.ZIP"});
  Runs.Night = Run_Here("");
  fs::current_path(Here);
  fs::create_directory("visit");
  fs::current_path("visit");
  Board_Type Caller;
  Caller.Cfg = Settings;
  Write_Board(Caller);
  Runs.Visit = Run_Here("0\r");
  fs::current_path(Here);
  return Runs;
}

// The maintenance run completed and said Line once on standard error; the
// caller's visit said nothing there.
void Expect_Told_At_Night_Only(const Runs_Type& Runs, const std::string& Line) {
  EXPECT_TRUE(Runs.Night.Exited && Runs.Night.Exit_Status == 0) << Runs.Night.Output;
  EXPECT_EQ(Runs.Night.Errors, "vantorix: " + Line + "\n");
  EXPECT_EQ(Runs.Night.Files.count("FileUser/F0.ZIP"), 1u);
  EXPECT_TRUE(Runs.Visit.Exited && Runs.Visit.Exit_Status == 0) << Runs.Visit.Output;
  EXPECT_EQ(Runs.Visit.Errors, "");
  EXPECT_TRUE(Runs.Visit.Output.ends_with(Closing())) << Runs.Visit.Output;
}

// VANTORIX_LOG names a file that takes no line: the night's run says so,
// naming the file and the system's error; nothing is created in its place.
TEST(Lost_Log, FileThatCannotBeWrittenIsToldByTheMaintenanceRunOnly) {
  const struct {
    std::string Path;  // under the scratch directory unless absolute
    std::string Why;
  } Cases[] = {
      {"Missing/Sysop.Log", "No such file or directory"},
      {"/dev/full", "No space left on device"},
      {"Logs", "Is a directory"},
      {"Unread.Fifo", "No such device or address"},  // a FIFO that nobody reads
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    TS::Scratch_Dir Dir;
    fs::create_directory("Logs");
    ASSERT_EQ(mkfifo("Unread.Fifo", 0644), 0);
    const std::string Path = Case.Path[0] == '/' ? Case.Path : Dir.Path + "/" + Case.Path;
    Log_Setting_Type File(Path);
    const Runs_Type Runs = Run_Night_And_Visit();
    Expect_Told_At_Night_Only(Runs, "the file " + Path + " (VANTORIX_LOG) cannot be written (" + Case.Why +
                                        "): the SysOp's log lines are lost");
    EXPECT_FALSE(fs::exists("Missing"));
    EXPECT_TRUE(fs::is_empty("Logs"));
  }
}

// VANTORIX_LOG is not set (a front end cleared the environment) and no
// syslog daemon listens: the night's run says so, its visit does not.
TEST(Lost_Log, NoSyslogSocketIsToldByTheMaintenanceRunOnly) {
  TS::Scratch_Dir Dir;
  Own_Syslog_Type Log(false);
  SKIP_WITHOUT(Log.Ready, "/dev of our own");
  {
    SCOPED_TRACE("no /dev/log");
    Expect_Told_At_Night_Only(Run_Night_And_Visit(),
                              "no syslog socket at /dev/log (No such file or directory) and VANTORIX_LOG is not "
                              "set: the SysOp's log lines are lost");
  }
  {
    SCOPED_TRACE("the socket of a daemon that died");
    Log.Daemon.emplace();
    ASSERT_GE(Log.Daemon->Fd, 0);
    Log.Daemon->Close();
    fs::create_directory("again");
    fs::current_path("again");
    Expect_Told_At_Night_Only(Run_Night_And_Visit(),
                              "the syslog socket /dev/log cannot be connected (Connection refused) and "
                              "VANTORIX_LOG is not set: the SysOp's log lines are lost");
  }
}

}  // namespace
