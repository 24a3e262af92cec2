// What make test shows of a run: tools/ctest-summary.sh keeps the progress on
// one line, shows each failing test with its output and then ctest's summary,
// and exits with ctest's status. The tests that wait on the real clock carry
// the label slow, which make test leaves out and CI runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Console_Capture.h"
#include "tests/support/Runner.h"
#include "tests/support/Text_Search.h"

using Test_Support::Build_Dir;
using Test_Support::Lines_Of;
using Test_Support::Run_Piped;
using Test_Support::Run_Result_Type;
using Test_Support::Scratch_Dir;
using Test_Support::Source_Root;

namespace {

const std::string Summary = (Source_Root / "tools" / "ctest-summary.sh").string();

// A ctest project of 40 passing tests with long names, one labelled slow that
// fails, and Failing ones that print "boom <n>" and fail.
void Write_Project(const std::string& Dir, int Failing) {
  std::string Tests;
  for (int I = 0; I < 40; ++I)
    Tests += "add_test(Suite.Passes_" + std::to_string(I) + "_" + std::string(150, 'x') + " /bin/true)\n";
  for (int I = 0; I < Failing; ++I)
    Tests += "add_test(Suite.Fails_" + std::to_string(I) + " /bin/sh -c \"echo boom " + std::to_string(I) +
             "; exit 1\")\n";
  Tests += "add_test(Suite.Slow /bin/sh -c \"echo slow; exit 1\")\n"
           "set_tests_properties(Suite.Slow PROPERTIES LABELS slow)\n";
  Test_Support::Write_File(Dir + "/CTestTestfile.cmake", Tests);
}

TEST(Make_Test, SummaryShowsTheProgressOnOneLineThenFailuresAndTotals) {
  struct Case_Type {
    int Failing;
    const char* Totals;
  };
  for (const Case_Type& Case : {Case_Type{0, "100% tests passed, 0 tests failed out of 40"},
                                Case_Type{2, "95% tests passed, 2 tests failed out of 42"}}) {
    SCOPED_TRACE(std::to_string(Case.Failing) + " failing");
    Scratch_Dir Dir;
    Write_Project(Dir.Path, Case.Failing);
    Run_Result_Type Run = Run_Piped(Dir.Path, "", Summary, {"-j4", "-LE", "slow"});
    ASSERT_TRUE(Run.Exited) << Run.Output;
    EXPECT_EQ(Run.Exit_Status == 0, Case.Failing == 0) << Run.Output;
    const std::vector<std::string> Shown = Lines_Of(Run.Output);
    // The project line, the progress, two lines per failure (ctest adds a
    // blank one), the totals and ctest's list of the failed tests.
    EXPECT_LE(Shown.size(), 10u + 4u * Case.Failing) << Run.Output;
    int Progress_Lines = 0;
    for (const std::string& Line : Shown) {
      EXPECT_LE(Line.size(), 100u) << Line;
      EXPECT_EQ(Line.find("Passes_"), std::string::npos) << Line;
      if (Line.starts_with("Tests:")) ++Progress_Lines;
    }
    EXPECT_GE(Progress_Lines, 1) << Run.Output;
    EXPECT_LE(Progress_Lines, 1 + Case.Failing) << Run.Output;
    EXPECT_NE(Run.Output.find(Case.Totals), std::string::npos) << Run.Output;
    for (int I = 0; I < Case.Failing; ++I) {
      const std::string Name = "Suite.Fails_" + std::to_string(I);
      // Its result line, then its output.
      const std::regex Failure("Test #[0-9]+: " + Name + " \\*\\*\\*Failed [0-9.]+ sec\nboom " + std::to_string(I) +
                               "\n");
      EXPECT_TRUE(std::regex_search(Run.Output, Failure)) << Run.Output;
      EXPECT_NE(Run.Output.find(" - " + Name + " (Failed)"), std::string::npos) << Run.Output;
    }
    EXPECT_EQ(Run.Output.find("Suite.Slow"), std::string::npos) << Run.Output;
  }
}

// On a terminal the progress line is rewritten in place.
TEST(Make_Test, SummaryOnATerminalRewritesOneProgressLine) {
  Scratch_Dir Dir;
  Write_Project(Dir.Path, 1);
  Test_Support::Pty_Session_Type Session;
  Test_Support::Pty_Start(Session, Dir.Path, Summary, {"-j4", "-LE", "slow"});
  ASSERT_TRUE(Test_Support::Pty_Wait(Session));
  EXPECT_TRUE(Session.Exited && Session.Exit_Status != 0);
  EXPECT_LE(Lines_Of(Session.Output).size(), 16u) << Session.Output;
  EXPECT_EQ(Session.Output.find("Passed"), std::string::npos) << Session.Output;
  // One rewrite for each test that passed.
  int Rewrites = 0;
  for (std::size_t At = Session.Output.find("\033[K"); At != std::string::npos; At = Session.Output.find("\033[K", At + 1))
    ++Rewrites;
  EXPECT_EQ(Rewrites, 40) << Session.Output;
  EXPECT_NE(Session.Output.find("boom 0"), std::string::npos) << Session.Output;
  EXPECT_NE(Session.Output.find("98% tests passed, 1 tests failed out of 41"), std::string::npos) << Session.Output;
}

// Every test that tests/Slow_Tests.cmake names carries the label in this
// build, and no other does: a renamed test would lose it without a word.
TEST(Make_Test, SlowLabelNamesItsTests) {
  std::ifstream In(Source_Root / "tests" / "Slow_Tests.cmake");
  std::ostringstream Text;
  Text << In.rdbuf();
  std::vector<std::string> Named;
  const std::regex Property("^set_tests_properties\\(([^ )]+) PROPERTIES LABELS slow\\)$");
  for (const std::string& Line : Lines_Of(Text.str())) {
    std::smatch Match;
    if (std::regex_match(Line, Match, Property)) Named.push_back(Match[1]);
  }
  ASSERT_FALSE(Named.empty());
  Scratch_Dir Dir;
  Run_Result_Type Listed =
      Run_Piped(Dir.Path, "", "/usr/bin/env", {"ctest", "--test-dir", Build_Dir, "-N", "-L", "slow"});
  ASSERT_EQ(Listed.Exit_Status, 0) << Listed.Output << Listed.Errors;
  for (const std::string& Name : Named)
    EXPECT_TRUE(std::regex_search(Listed.Output, std::regex("Test +#[0-9]+: " + Name + "\n"))) << Name << "\n"
                                                                                               << Listed.Output;
  EXPECT_NE(Listed.Output.find("Total Tests: " + std::to_string(Named.size()) + "\n"), std::string::npos)
      << Listed.Output;
}

}  // namespace
