// The download compensation screen and counters, with the random percentage
// given through the seam.
#include "door/Compensation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "door/Settings.h"
#include "tests/support/Console_Capture.h"

using Test_Support::Console_Capture;

namespace {

const std::string End = "\n\r";

struct Case_Type {
  double Compensation;
  std::int32_t Door_Downloads, Uploads;
  int Account, Random;
  // What the screen shows from the ratio line of the old counts on, then the
  // counters afterwards.
  const char* Old_Ratio;
  const char* Compensation_Shown;
  const char* Whole;
  const char* Bonus_Line;
  const char* New_Downloads;
  const char* New_Ratio;
  std::int32_t New_Door;
  int New_Account;
};

// whole(3): right-justified in 3 characters, wider when needed.
std::string Whole_3(std::int32_t N) {
  std::string S = std::to_string(N);
  return std::string(S.size() < 3 ? 3 - S.size() : 0, ' ') + S;
}

std::string Expected_Screen(const Case_Type& C, const std::string& Old_Downloads,
                            const std::string& Uploads) {
  return "Your old downloads...............: " + Old_Downloads + End +
         "Your uploads.....................: " + Uploads + End +
         "Your old download/upload ratio...: " + C.Old_Ratio + End +
         "Evaluation compensation..........: " + C.Compensation_Shown + End +
         "Your download compensation.......: " + C.Whole + End + C.Bonus_Line + End +
         "Your new downloads...............: " + C.New_Downloads + End +
         "Your new download/upload ratio...: " + C.New_Ratio + End + End +
         "Thank you for your evaluation." + End + "Please press ENTER to continue...\r" + End;
}

struct Compensation_Fixture : testing::Test {
  void TearDown() override { Vantorix::Evaluation_Compensation = 1.1; }

  // Runs the compensation on fresh records and checks the screen and counters.
  void Check(const Case_Type& C) {
    WC_Type::WC_User_Type User;
    WC_Type::Initialize_User(User);
    User.Downloads = static_cast<WC_Type::WC_Integer_Type>(C.Account);
    User.Uploads = {77, 0};
    DoorZND::Door_Sys_Type Door;
    DoorZND::Initialize(Door);
    Door.Downloads = C.Door_Downloads;
    Door.Uploads = C.Uploads;
    Vantorix::Evaluation_Compensation = C.Compensation;
    std::string Screen;
    {
      Console_Capture Cap("\r");
      Vantorix::Compensate(User, Door, C.Random);
      Screen = Cap.Output();
    }
    const std::string Where =
        std::to_string(C.Compensation) + " random " + std::to_string(C.Random);
    EXPECT_EQ(Screen, Expected_Screen(C, Whole_3(C.Door_Downloads), Whole_3(C.Uploads))) << Where;
    EXPECT_EQ(Door.Downloads, C.New_Door) << Where;
    EXPECT_EQ(User.Downloads, C.New_Account) << Where;
    EXPECT_EQ(User.Uploads, (WC_Type::Byte_Array{77, 0})) << Where;  // nothing but Downloads changes
    EXPECT_EQ(Door.Uploads, C.Uploads) << Where;
  }
};

}  // namespace

TEST_F(Compensation_Fixture, ScreenAndCountersForAGivenRandomValue) {
  const Case_Type Cases[] = {
      // The default compensation, no bonus (10% >= 57%) and with one (7%).
      {1.1, 40, 10, 40, 57, " 4.0", " 1.10", "  1", "Plus random bonus (10% >= 57%)...:   0", " 39",
       " 3.9", 39, 39},
      {1.1, 40, 10, 40, 7, " 4.0", " 1.10", "  1", "Plus random bonus (10% >=  7%)...:   1", " 38",
       " 3.8", 38, 38},
      // The bonus is granted up to and including the threshold.
      {1.1, 40, 10, 40, 10, " 4.0", " 1.10", "  1", "Plus random bonus (10% >= 10%)...:   1", " 38",
       " 3.8", 38, 38},
      {1.1, 40, 10, 40, 11, " 4.0", " 1.10", "  1", "Plus random bonus (10% >= 11%)...:   0", " 39",
       " 3.9", 39, 39},
      // A whole compensation: the bonus only for a random value of 0.
      {1.0, 20, 5, 20, 0, " 4.0", " 1.00", "  1", "Plus random bonus ( 0% >=  0%)...:   1", " 18",
       " 3.6", 18, 18},
      {1.0, 20, 5, 20, 1, " 4.0", " 1.00", "  1", "Plus random bonus ( 0% >=  1%)...:   0", " 19",
       " 3.8", 19, 19},
      {2.5, 20, 5, 20, 50, " 4.0", " 2.50", "  2", "Plus random bonus (50% >= 50%)...:   1", " 17",
       " 3.4", 17, 17},
      {2.5, 20, 5, 20, 51, " 4.0", " 2.50", "  2", "Plus random bonus (50% >= 51%)...:   0", " 18",
       " 3.6", 18, 18},
      // A compensation of 0.0 takes a download away with the bonus: the counts rise.
      {0.0, 20, 5, 20, 0, " 4.0", " 0.00", "  0", "Plus random bonus ( 0% >=  0%)...:  -1", " 21",
       " 4.2", 21, 21},
      // The account not above the total: both counters become 0.
      {1.1, 5, 10, 1, 57, " 0.5", " 1.10", "  1", "Plus random bonus (10% >= 57%)...:   0", "  0",
       " 0.0", 0, 0},
      // The account decides, so the door's counter can go below 0.
      {1.1, 0, 10, 40, 57, " 0.0", " 1.10", "  1", "Plus random bonus (10% >= 57%)...:   0", " -1",
       "-0.1", -1, 39},
      // No uploads: the ratio is the download count itself.
      {1.1, 40, 0, 40, 57, "40.0", " 1.10", "  1", "Plus random bonus (10% >= 57%)...:   0", " 39",
       "39.0", 39, 39},
  };
  for (const Case_Type& C : Cases) Check(C);
}

TEST_F(Compensation_Fixture, BoundsOfThresholdAndCounters) {
  const Case_Type Cases[] = {
      // A fraction of .995 or more would make a threshold of 100: it is 99.
      {1.996, 40, 10, 40, 99, " 4.0", " 2.00", "  1", "Plus random bonus (99% >= 99%)...:   1",
       " 38", " 3.8", 38, 38},
      // A negative total never lifts the account above 32767; the door's
      // counter is 32-bit and shows in full.
      {-3.0, 32766, 1, 32766, 50, "32766.0", "-3.00", " -3",
       "Plus random bonus ( 0% >= 50%)...:   0", "32769", "32769.0", 32769, 32767},
      {-2.0, INT32_MAX, 1, 100, 50, "2147483647.0", "-2.00", " -2",
       "Plus random bonus ( 0% >= 50%)...:   0", "2147483647", "2147483647.0", INT32_MAX, 102},
      {1.1, INT32_MIN, 1, 100, 57, "-2147483648.0", " 1.10", "  1",
       "Plus random bonus (10% >= 57%)...:   0", "-2147483648", "-2147483648.0", INT32_MIN, 99},
      // A negative compensation with its bonus granted takes one more away.
      {-0.4, 10, 1, 10, 0, "10.0", "-0.40", "  0", "Plus random bonus (40% >=  0%)...:  -1", " 11",
       "11.0", 11, 11},
  };
  for (const Case_Type& C : Cases) Check(C);
}
