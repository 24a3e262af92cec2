/*
 * Checks what the error reports write to the console and how much input they use up. Report and
 * Warn wait for one Enter, while Report_Exception takes no input; a further queued line, read back
 * afterwards, tells the two apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/ErroZN.h"
#include "lib/StatZN.h"
#include "platform/Console.h"
#include "tests/support/Console_Capture.h"

namespace {

TEST(ErroZN, ReportShowsLineThenPausesThenEndsTheLineWithCrLf) {
  Test_Support::Console_Capture Cap("\nnext\n");
  ErroZN::Report("StriZN.Locate ( Search_Char )", "Unknown error");
  // The echoed Enter stays on the pause line; then one CR LF.
  EXPECT_EQ(Cap.Output(),
            "Unknown error in StriZN.Locate ( Search_Char )!\r\n"
            "Please press ENTER to continue...\r\r\n");
  EXPECT_EQ(Console::Read_Line(10), "next");  // it waited for exactly one line
}

// Without an Enter to echo, one CR fewer is written than above, and the report still returns.
TEST(ErroZN, ReportReturnsAtEndOfInput) {
  Test_Support::Console_Capture Cap("");
  ErroZN::Report("StriZN.Merge", "Unknown error");
  EXPECT_EQ(Cap.Output(),
            "Unknown error in StriZN.Merge!\r\nPlease press ENTER to continue...\r\n");
}

TEST(StatZN, ReportExceptionWritesOneLineAndDoesNotWait) {
  Test_Support::Console_Capture Cap("typed\n");
  StatZN::Report_Exception("DiskZND.Find_Nth", "Unknown");
  EXPECT_EQ(Cap.Output(), "Unknown exception raised in DiskZND.Find_Nth!\n\r");
  EXPECT_EQ(Console::Read_Line(10), "typed");
}

TEST(StatZN, WarnShowsBlankLineThenWarningAndWaits) {
  struct Case {
    std::string Error;
    std::string Shown;
  };
  // An empty error text keeps its quotes, so the sentence has the same shape.
  const Case Cases[] = {
      {"", "Warning:  error \"\" has occured!"},
      {"Unable to create Vantorix.Txt!", "Warning:  error \"Unable to create Vantorix.Txt!\" has occured!"},
  };
  for (const Case& C : Cases) {
    Test_Support::Console_Capture Cap("\nnext\n");
    StatZN::Warn(C.Error);
    // The output opens with a blank line; after the warning come the echoed CR and the line end.
    EXPECT_EQ(Cap.Output(), "\n\r" + C.Shown + "\r\n\r") << C.Error;
    EXPECT_EQ(Console::Read_Line(10), "next");
  }
}

}  // namespace
