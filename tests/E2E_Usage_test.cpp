// The door's options: --help and --version answer on standard output and
// touch nothing, even in a board directory where a run would write; any other
// argument that begins with "-" is refused with the usage and touches nothing
// either (a mistyped option must not start a run); the arguments that boards
// pass (node numbers, paths) are ignored and the run goes on as without them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Console_Capture.h"
#include "tools/Board_Fixtures.h"
#include "tests/Fault_Fixture.h"
#include "tests/Sysop_Log_Fixture.h"
#include "tests/support/Runner.h"

using namespace Test_Support;
using namespace Board_Fixtures;

namespace {

// A board whose maintenance run writes AllFiles.Txt, Vantorix.Log and a
// record, and its lock files.
void Write_Board() {
  Fault::Write_Quiet_Board();
  Write_File("Vantorix.Cfg", "Vantorix settings\r\n1.1\r\n30\r\n");
  Write_File("Activity.Log", "10:00 JOHN SMITH [1] Logon 05/06/94\r\n      * File [F0.ZIP] downloaded\r\n");
}

struct Option_Case {
  std::vector<std::string> Arguments;
  bool Help;  // else the version
};

TEST(Usage, HelpAndVersionAnswerAndTouchNothing) {
  const Option_Case Cases[] = {
      {{"--version"}, false},
      {{"--help"}, true},
      {{"extra", "--version", "--help"}, false},  // the first option decides
      {{"--help", "--version"}, true},
  };
  for (const Option_Case& Case : Cases) {
    SCOPED_TRACE(Case.Arguments.front() + " ...");
    Scratch_Dir Dir;
    Write_Board();
    const auto Before = Directory_Files(Dir.Path);
    Run_Result_Type Run = Run_Piped(Dir.Path, "", VANTORIX_BINARY, Case.Arguments);
    EXPECT_TRUE(Run.Exited && Run.Exit_Status == 0);
    EXPECT_EQ(Run.Errors, "");
    EXPECT_EQ(Run.Files, Before);
    if (!Case.Help) {
      EXPECT_EQ(Run.Output, "Vantorix v1.10\n");
      continue;
    }
    EXPECT_TRUE(Run.Output.starts_with("Usage: vantorix [--help | --version | --check]\n")) << Run.Output;
    for (const char* Word : {"Door.Sys", "UserRec.Bin", "Activity.Log", "FileUser/", "Vantorix.Log",
                             "AllFiles.Txt", "MakeWild.Dat", "AllFiles.Dat", "FileArea.Dat", "Vantorix.Cfg",
                             "Vantorix.Use", "Vantorix.Txt", "Vantorix.Tmp", "syslog", "VANTORIX_LOG", "--check",
                             "standard error"})
      EXPECT_NE(Run.Output.find(Word), std::string::npos) << Word;
    EXPECT_EQ(Run.Output.find('\r'), std::string::npos);
  }
}

// Typed in a board directory, a mistyped or unknown option starts no run
// there: the usage goes to standard error, the exit status is 2, and not a
// file changes, not even a lock file, nor a line of the SysOp's log.
TEST(Usage, EveryOtherOptionIsRefusedAndTouchesNothing) {
  const std::vector<std::vector<std::string>> Cases = {
      {"-h"}, {"--hlep"}, {"-x"}, {"-"}, {"--"}, {"-help"}, {"--versions"}, {"--check=1"}, {"--Check"},
      {"3", "-x", "--help"},  // the first option decides
  };
  for (const std::vector<std::string>& Arguments : Cases) {
    SCOPED_TRACE(Arguments.front() + " ...");
    Scratch_Dir Dir;
    Write_Board();
    Sysop_Log_Fixture::Log_File_Type Log("sysop.log");  // which nothing may create
    const auto Before = Directory_Files(Dir.Path);
    Run_Result_Type Run = Run_Piped(Dir.Path, "", VANTORIX_BINARY, Arguments);
    EXPECT_TRUE(Run.Exited && Run.Exit_Status == 2) << Run.Exit_Status << Run.Output;
    EXPECT_EQ(Run.Output, "");
    const std::string& Option = Arguments.size() == 1 ? Arguments.front() : Arguments[1];
    EXPECT_EQ(Run.Errors, "vantorix: unknown option " + Option +
                              "\nUsage: vantorix [--help | --version | --check]\n"
                              "Without an option it runs the door in the current directory; --help says more.\n");
    EXPECT_EQ(Run.Files, Before);
    EXPECT_EQ(Lock_Files(), std::vector<std::string>{});
    EXPECT_FALSE(File_Exists(Log.Path));
  }
}

// Boards pass node numbers and paths: arguments without "-" change nothing.
TEST(Usage, ArgumentsWithoutADashAreIgnored) {
  for (const std::vector<std::string>& Arguments :
       std::vector<std::vector<std::string>>{{"help"}, {"3"}, {"3", "/bbs/node3", "help"}}) {
    SCOPED_TRACE(Arguments.front() + " ...");
    Scratch_Dir Dir;
    Write_Board();
    Run_Result_Type Run = Run_Piped(Dir.Path, "", VANTORIX_BINARY, Arguments);
    EXPECT_TRUE(Run.Exited && Run.Exit_Status == 0);
    EXPECT_EQ(Run.Errors, "");
    EXPECT_NE(Run.Output.find("assuming maintenance run."), std::string::npos) << Run.Output;
    EXPECT_TRUE(Run.Files.count("AllFiles.Txt"));
    EXPECT_TRUE(Run.Files.count("FileUser/F0.ZIP"));
  }
}

}  // namespace
