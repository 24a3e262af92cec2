// Vantorix.Cfg: line 2 the compensation, line 3 the bias count, defaults for
// anything that cannot be read.
#include <gtest/gtest.h>

#include <string>

#include "door/Settings.h"
#include "tests/support/Console_Capture.h"

using Test_Support::Scratch_Dir;
using Test_Support::Write_File;

TEST(Read_Settings, EachLineFallsBackOnItsOwn) {
  struct Case {
    const char* Text;  // nullptr: no file
    double Compensation;
    int Bias;
  } Cases[] = {
      {nullptr, 1.1, 30},
      {"", 1.1, 30},
      {"Settings\r\n", 1.1, 30},
      {"Settings\r\n2\r\n", 2.0, 30},              // a whole number through the integer reading
      {"Settings\r\n1.5 downloads\r\n12\r\n", 1.5, 12},  // text after a real literal ignored
      {"Settings\r\n2 downloads\r\n7\r\n", 1.1, 7},  // neither reading accepts it
      {"Settings\r\n0.75\r\n0\r\n", 0.75, 30},     // 0 is outside 1..32767
      {"Settings\r\n  -0.5\r\n12.5\r\n", -0.5, 12},  // halves to even
      {"Settings\r\n2.0\r\n13.5\r\n", 2.0, 14},
      {"Settings\r\n2.0\r\n29.6\r\n", 2.0, 30},
      {"Settings\r\n2.0\r\n40000\r\n", 2.0, 30},
      {"Settings\r\n2.0\r\n  9  \r\nignored\r\n", 2.0, 9},
      {"Settings\n3.25\n1\n", 3.25, 1},            // LF line ends
      {"Settings\r\n99999999999\r\n5\r\n", 1.1, 5},  // beyond 32 bits
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text ? C.Text : "(no file)");
    Scratch_Dir Dir;
    if (C.Text) Write_File("Vantorix.Cfg", C.Text);
    Vantorix::Evaluation_Compensation = 1.1;  // the start values
    Vantorix::Bias_Count = 30;
    Vantorix::Read_Settings();
    EXPECT_DOUBLE_EQ(Vantorix::Evaluation_Compensation, C.Compensation);
    EXPECT_EQ(Vantorix::Bias_Count, C.Bias);
  }
}
