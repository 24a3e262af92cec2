// The process runners that the end-to-end tests drive the door with.
#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/Console_Capture.h"
#include "tests/support/Runner.h"

namespace {

using Test_Support::Seconds_Now;

// The door run in-process is the program itself but for its clock: in an
// empty directory (a maintenance run whose listing cannot be finished) it
// writes what the real door writes, byte for byte, and ends as it does, but
// without the five seconds of the failure path. None of this process's own
// output, buffered before the fork, reaches the door's.
TEST(Runner_Door, InProcessDoorIsTheRealOneButForTheDelay) {
  Test_Support::Scratch_Dir Real_Dir;
  const double Real_Start = Seconds_Now();
  const Test_Support::Run_Result_Type Real = Test_Support::Run_Piped(Real_Dir.Path, "", VANTORIX_BINARY);
  const double Real_Seconds = Seconds_Now() - Real_Start;
  Test_Support::Scratch_Dir Here_Dir;
  std::printf("buffered output of the test\n");
  const double Here_Start = Seconds_Now();
  const Test_Support::Run_Result_Type Here = Test_Support::Run_Piped(Here_Dir.Path, "");
  const double Here_Seconds = Seconds_Now() - Here_Start;
  EXPECT_TRUE(Real.Exited && Here.Exited);
  EXPECT_EQ(Here.Exit_Status, Real.Exit_Status);
  EXPECT_EQ(Real.Exit_Status, 1);
  ASSERT_NE(Real.Output.find("Delaying 5 seconds before returning..."), std::string::npos) << Real.Output;
  EXPECT_EQ(Here.Output, Real.Output);
  EXPECT_EQ(Here.Errors, Real.Errors);
  EXPECT_EQ(Here.Files, Real.Files);
  EXPECT_GE(Real_Seconds, 4.9);
  EXPECT_LT(Here_Seconds, 2.5);
}

// The 200000 bytes are more than a Linux pipe holds by default (65536), so the runner has to keep
// writing while cat drains the pipe.
TEST(Runner_Pipe, FeedsInputCollectsOutputAndFiles) {
  Test_Support::Scratch_Dir Dir;
  // The relative path lands in Dir, the working directory while the test runs. Without Sub the
  // shell could not open the file that cat writes.
  mkdir("Sub", 0777);
  Test_Support::Run_Result_Type Result = Test_Support::Run_Piped(
      Dir.Path, std::string(200000, 'x'), "/bin/sh",
      {"-c", "cat > Sub/In.Txt; printf out; printf err >&2; exit 3"});
  EXPECT_TRUE(Result.Exited);
  EXPECT_EQ(Result.Exit_Status, 3);
  EXPECT_EQ(Result.Output, "out");
  EXPECT_EQ(Result.Errors, "err");
  EXPECT_EQ(Result.Files.at("Sub/In.Txt"), std::string(200000, 'x'));
}

TEST(Runner_Pipe, HungChildIsKilledAtTheTimeout) {
  Test_Support::Scratch_Dir Dir;
  // With exec the sleeper takes over the shell's process, so killing the child leaves no
  // grandchild holding the pipes. The limit of 0.5 is far below the 30 seconds of sleep.
  Test_Support::Run_Result_Type Result =
      Test_Support::Run_Piped(Dir.Path, "", "/bin/sh", {"-c", "exec sleep 30"}, 0.5);
  EXPECT_TRUE(Result.Timed_Out);
  EXPECT_FALSE(Result.Exited);
}

TEST(Runner_Pty, TalksToAProgramOnATerminal) {
  Test_Support::Scratch_Dir Dir;
  Test_Support::Pty_Session_Type Session;
  // The script halts at read until a line is sent, which keeps both sides in step; stty comes last
  // so that the changed mode is what remains.
  Test_Support::Pty_Start(Session, Dir.Path, "/bin/sh",
                          {"-c", "echo ready; read Line; echo got:$Line; stty raw -echo; exit 4"});
  ASSERT_TRUE(Test_Support::Pty_Read_Until(Session, "ready"));
  Test_Support::Pty_Send(Session, "hello\n");
  ASSERT_TRUE(Test_Support::Pty_Read_Until(Session, "got:hello"));
  ASSERT_TRUE(Test_Support::Pty_Wait(Session));
  EXPECT_EQ(Session.Exit_Status, 4);
  ASSERT_TRUE(Session.Have_After);
  // The child left the terminal raw; the runner must be able to see that.
  EXPECT_FALSE(Test_Support::Same_Mode(Session.Before, Session.After));
}

TEST(Runner_Pty, SignalEndsTheChild) {
  Test_Support::Scratch_Dir Dir;
  Test_Support::Pty_Session_Type Session;
  Test_Support::Pty_Start(Session, Dir.Path, "/bin/sh", {"-c", "echo ready; exec sleep 30"});
  // Seeing "ready" proves that the child is running before the signal goes out.
  ASSERT_TRUE(Test_Support::Pty_Read_Until(Session, "ready"));
  Test_Support::Pty_Signal(Session, SIGTERM);
  ASSERT_TRUE(Test_Support::Pty_Wait(Session));
  EXPECT_TRUE(Session.Signalled);
  EXPECT_EQ(Session.Signal, SIGTERM);
}

}  // namespace
