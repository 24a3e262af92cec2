// The manual pages vantorix(8) and vantorix-sample(1) in docs/: groff and man
// render them with their warnings on and have nothing to say; the door's page
// names every file the door reads or writes, its options and its line on
// standard error, the sample board maker's page every option of its usage.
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

const std::filesystem::path Docs = Test_Support::Source_Root / "docs";
const std::string Page = (Docs / "vantorix.8").string();
const std::string Sample_Page = (Docs / "vantorix-sample.1").string();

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
  for (const std::string& File : {Page, Sample_Page})
    for (const auto& Renderer : Renderers) {
      SCOPED_TRACE(Renderer.front() + " " + File);
      Run_Result_Type Run = Render(Renderer, File);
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

// Every option that vantorix-sample's usage names, and its exit statuses.
TEST(Manual_Page, SamplePageNamesEveryOptionOfTheUsage) {
  Scratch_Dir Dir;
  Run_Result_Type Usage = Run_Piped(Dir.Path, "", Test_Support::Sample_Binary, {"--usage"});
  ASSERT_EQ(Usage.Exit_Status, 2);
  ASSERT_TRUE(Usage.Errors.starts_with("usage: ")) << Usage.Errors;
  Run_Result_Type Run = Render({"man", "-l", "{}"}, Sample_Page);
  ASSERT_EQ(Run.Exit_Status, 0) << Run.Errors;
  int Options = 0;
  for (std::size_t At = Usage.Errors.find(" --"); At != std::string::npos; At = Usage.Errors.find(" --", At + 1)) {
    const std::string Option = Usage.Errors.substr(At + 1, Usage.Errors.find(' ', At + 1) - At - 1);
    ++Options;
    EXPECT_NE(Run.Output.find("       " + Option + " dir\n"), std::string::npos) << Option << "\n" << Run.Output;
  }
  EXPECT_EQ(Options, 2);
  for (const char* Word : {"EXIT STATUS", "EXAMPLES", "vantorix(8)", "FileUser/", "Door.Sys", "UserRec.Bin"})
    EXPECT_NE(Run.Output.find(Word), std::string::npos) << Word;
}

}  // namespace
