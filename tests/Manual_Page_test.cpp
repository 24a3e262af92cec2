// The manual page vantorix(8), docs/vantorix.8: groff and man render it with
// their warnings on and have nothing to say, and it names every file the door
// reads or writes, its options and its line on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Console_Capture.h"
#include "tests/support/Runner.h"

using Test_Support::Run_Piped;
using Test_Support::Run_Result_Type;
using Test_Support::Scratch_Dir;

namespace {

const std::string Page = (std::filesystem::path(__FILE__).parent_path().parent_path() / "docs" / "vantorix.8").string();

// The renderers with every warning on; {} stands for the page.
const std::vector<std::vector<std::string>> Renderers = {
    {"groff", "-man", "-ww", "-z", "{}"},
    {"man", "--warnings=w", "-l", "{}"},
};

Run_Result_Type Render(const std::vector<std::string>& Renderer, const std::string& File) {
  std::vector<std::string> Command;
  for (const std::string& Word : Renderer) Command.push_back(Word == "{}" ? File : Word);
  Scratch_Dir Dir;
  setenv("MANWIDTH", "80", 1);
  return Run_Piped(Dir.Path, "", "/usr/bin/env", Command);
}

TEST(Manual_Page, RendersWithoutAWarning) {
  for (const auto& Renderer : Renderers) {
    SCOPED_TRACE(Renderer.front());
    Run_Result_Type Run = Render(Renderer, Page);
    EXPECT_TRUE(Run.Exited && Run.Exit_Status == 0);
    EXPECT_EQ(Run.Errors, "");
  }
}

// The check above would pass on a renderer that never warns.
TEST(Manual_Page, TheRenderersWarnOfAFaultyPage) {
  Scratch_Dir Dir;
  const std::string Faulty = Dir.Path + "/faulty.8";
  Test_Support::Write_File(Faulty, ".TH FAULTY 8\n.SH NAME\nfaulty \\- a page\n.BOGUS macro\n\\*[nostring]\n");
  for (const auto& Renderer : Renderers) {
    SCOPED_TRACE(Renderer.front());
    EXPECT_NE(Render(Renderer, Faulty).Errors, "");
  }
}

TEST(Manual_Page, NamesEveryFileAndTheLog) {
  Run_Result_Type Run = Render({"man", "-l", "{}"}, Page);
  ASSERT_EQ(Run.Exit_Status, 0) << Run.Errors;
  for (const char* Word : {"Door.Sys", "UserRec.Bin", "Activity.Log", "MakeWild.Dat", "AllFiles.Dat", "FileArea.Dat",
                           "Vantorix.Cfg", "Vantorix.Log", "Vantorix.Use", "Vantorix.Tmp", "Vantorix.Txt",
                           "AllFiles.Txt", "FileUser/", "VANTORIX_LOG", "syslog", "EXIT STATUS", "EXAMPLES", "--help", "--version",
                           "--check", "the maintenance run did not complete:"})
    EXPECT_NE(Run.Output.find(Word), std::string::npos) << Word;
}

}  // namespace
