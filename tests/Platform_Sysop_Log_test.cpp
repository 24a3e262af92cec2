// The SysOp's log in the process: the datagrams a syslog daemon receives,
// lines that the socket does not take at once (lost, counted and told, never
// waited for), a daemon restarted meanwhile, and where the lines go, found
// out without writing or creating anything.
//
// The syslog socket is one of the test's own at /dev/log, in a /dev of its
// own (tests/Mount_Fixture.h); where that is not allowed the test is skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Sysop_Log.h"
#include "tests/Sysop_Log_Fixture.h"
#include "tests/support/Console_Capture.h"
#include "tests/support/Runner.h"

namespace {

namespace TS = Test_Support;
using namespace Sysop_Log_Fixture;

// The timestamp a daemon expects, at local time When.
std::string Stamp_At(time_t When) {
  tm Local{};
  localtime_r(&When, &Local);
  char Stamp[32];
  strftime(Stamp, sizeof Stamp, "%b %e %H:%M:%S", &Local);
  return Stamp;
}

std::vector<std::string> Names_Here() {
  std::vector<std::string> Names;
  for (const auto& Item : std::filesystem::recursive_directory_iterator("."))
    Names.push_back(Item.path().string());
  return Names;
}

// A line at each of the daemon's priority, time, ident and process, the
// text with its control bytes blanked, and no line end.
TEST(Sysop_Log_Syslog, DatagramIsUserInfoWithTimeIdentAndProcess) {
  TS::Scratch_Dir Dir;
  Own_Syslog_Type Log;
  SKIP_WITHOUT(Log.Ready, "/dev of our own");
  Syslog_Socket_Type& Daemon = *Log.Daemon;
  const time_t Before = time(nullptr);
  Sysop_Log::Note("vote: JOHN\tSMITH\x1b voted Y");
  const time_t After = time(nullptr);
  const std::vector<std::string> Got = Daemon.Drain();
  ASSERT_EQ(Got.size(), 1u);
  const std::string Tail = " vantorix[" + std::to_string(getpid()) + "]: vote: JOHN SMITH  voted Y";
  bool Matched = false;
  for (time_t When = Before; When <= After; ++When) Matched = Matched || Got[0] == "<14>" + Stamp_At(When) + Tail;
  EXPECT_TRUE(Matched) << Got[0];
}

// A socket that reads nothing: the lines are not waited for (the alarm would
// end the test), and the first line that gets through afterwards is preceded
// by the count of those lost.
TEST(Sysop_Log_Syslog, LinesTheSocketDidNotTakeAreCountedAndToldAtTheNextLine) {
  TS::Scratch_Dir Dir;
  Own_Syslog_Type Log;
  SKIP_WITHOUT(Log.Ready, "/dev of our own");
  Syslog_Socket_Type& Daemon = *Log.Daemon;
  Daemon.Fill();
  alarm(20);
  for (int I = 0; I < 5; ++I) Sysop_Log::Note("purge: R" + std::to_string(I) + ".ZIP purged");
  alarm(0);
  EXPECT_EQ(Daemon.Drain(), std::vector<std::string>{});
  Sysop_Log::Note("purge: 0 records kept, 5 purged; completed");
  Sysop_Log::Note("vote: one more");
  EXPECT_EQ(Texts_Of(Daemon.Drain()),
            (std::vector<std::string>{"log: 5 earlier lines were lost; the log did not take them",
                                      "purge: 0 records kept, 5 purged; completed", "vote: one more"}));
}

// The daemon restarted since the last line: the next one reaches the new one.
TEST(Sysop_Log_Syslog, DaemonRestartedMeanwhileGetsTheNextLine) {
  TS::Scratch_Dir Dir;
  Own_Syslog_Type Log;
  SKIP_WITHOUT(Log.Ready, "/dev of our own");
  Sysop_Log::Note("before the restart");
  EXPECT_EQ(Texts_Of(Log.Daemon->Drain()), std::vector<std::string>{"before the restart"});
  Log.Daemon->Restart();
  ASSERT_GE(Log.Daemon->Fd, 0);
  Sysop_Log::Note("after the restart");
  EXPECT_EQ(Texts_Of(Log.Daemon->Drain()), std::vector<std::string>{"after the restart"});
}

// Where the lines go when VANTORIX_LOG is not set: the socket is tried, no
// line is sent.
TEST(Sysop_Log_Destination, SyslogSocketIsTriedWithoutSendingALine) {
  TS::Scratch_Dir Dir;
  Own_Syslog_Type Log(false);
  SKIP_WITHOUT(Log.Ready, "/dev of our own");
  const auto No_Socket = Sysop_Log::Destination();
  EXPECT_FALSE(No_Socket.Reachable);
  EXPECT_EQ(No_Socket.Text,
            "no syslog socket at /dev/log (No such file or directory) and VANTORIX_LOG is not set: "
            "the SysOp's log lines are lost");
  Log.Daemon.emplace();
  ASSERT_GE(Log.Daemon->Fd, 0);
  const auto Listening = Sysop_Log::Destination();
  EXPECT_TRUE(Listening.Reachable);
  EXPECT_EQ(Listening.Text, "syslog (/dev/log), ident vantorix, facility user");
  EXPECT_EQ(Log.Daemon->Drain(), std::vector<std::string>{});
  Log.Daemon->Close();  // the daemon died; its socket's file stays
  const auto Dead = Sysop_Log::Destination();
  EXPECT_FALSE(Dead.Reachable);
  EXPECT_EQ(Dead.Text,
            "the syslog socket /dev/log cannot be connected (Connection refused) and VANTORIX_LOG is not set: "
            "the SysOp's log lines are lost");
}

// Where the lines go when VANTORIX_LOG names a file: nothing is created,
// opened for writing or changed, whatever the answer.
TEST(Sysop_Log_Destination, FileIsJudgedWithoutCreatingOrChangingAnything) {
  TS::Scratch_Dir Dir;
  TS::Write_File("Old.Log", "yesterday\n");
  std::filesystem::create_directory("Logs");
  const struct {
    std::string Path;
    bool Reachable;
    std::string Why;
  } Cases[] = {
      {Dir.Path + "/Old.Log", true, ""},
      {Dir.Path + "/New.Log", true, ""},
      {"Relative.Log", true, ""},
      {Dir.Path + "/Missing/Sysop.Log", false, "No such file or directory"},
      {Dir.Path + "/Logs", false, "Is a directory"},
      {Dir.Path + "/Old.Log/Sysop.Log", false, "Not a directory"},
  };
  const std::vector<std::string> Before = Names_Here();
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    Log_Setting_Type File(Case.Path);
    const auto Where = Sysop_Log::Destination();
    EXPECT_EQ(Where.Reachable, Case.Reachable);
    EXPECT_EQ(Where.Text, Case.Reachable ? "the file " + Case.Path + " (VANTORIX_LOG)"
                                         : "the file " + Case.Path + " (VANTORIX_LOG) cannot be written (" +
                                               Case.Why + "): the SysOp's log lines are lost");
  }
  EXPECT_EQ(Names_Here(), Before);
  EXPECT_EQ(TS::Read_File("Old.Log"), "yesterday\n");
}

}  // namespace
