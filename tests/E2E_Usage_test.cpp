// The door's two options: --help and --version answer on standard output and
// touch nothing, even in a board directory where a run would write; any other
// argument is ignored and the run goes on as without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Console_Capture.h"
#include "tools/Board_Fixtures.h"
#include "tests/support/Runner.h"

using namespace Test_Support;
using namespace Board_Fixtures;

namespace {

// A board whose maintenance run writes AllFiles.Txt.
void Write_Board() {
  std::filesystem::create_directory("FileUser");
  MakeWild_Values_Type Config;
  Config.MaxFileAreas = 1;
  Write_File("MakeWild.Dat", MakeWild_Bytes(Config));
  Write_File("AllFiles.Dat", "");
  Write_File("Vantorix.Cfg", "Vantorix settings\r\n1.1\r\n30\r\n");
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
    EXPECT_TRUE(Run.Output.starts_with("Usage: vantorix [--help | --version]\n")) << Run.Output;
    for (const char* Word : {"Door.Sys", "UserRec.Bin", "Activity.Log", "FileUser/", "Vantorix.Log",
                             "AllFiles.Txt", "MakeWild.Dat", "AllFiles.Dat", "FileArea.Dat", "Vantorix.Cfg",
                             "Vantorix.Use", "Vantorix.Txt", "Vantorix.Tmp", "syslog", "VANTORIX_LOG"})
      EXPECT_NE(Run.Output.find(Word), std::string::npos) << Word;
    EXPECT_EQ(Run.Output.find('\r'), std::string::npos);
  }
}

TEST(Usage, AnyOtherArgumentIsIgnored) {
  Scratch_Dir Dir;
  Write_Board();
  Run_Result_Type Run = Run_Piped(Dir.Path, "", VANTORIX_BINARY, {"-h", "--versions", "help"});
  EXPECT_TRUE(Run.Exited && Run.Exit_Status == 0);
  EXPECT_NE(Run.Output.find("assuming maintenance run."), std::string::npos) << Run.Output;
  EXPECT_TRUE(Run.Files.count("AllFiles.Txt"));
}

}  // namespace
