// The clock readings and the delay that outlasts a signal.
#include <signal.h>
#include <sys/time.h>
#include <time.h>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "tests/support/Test_Clock.h"

namespace {

using Test_Support::Seconds_Now;

void Ignore_Alarm(int) {}

time_t Realtime_Seconds() {
  timespec Now{};
  clock_gettime(CLOCK_REALTIME, &Now);
  return Now.tv_sec;
}

TEST(Clock_Now, AgreesWithTheLocalCalendar) {
  time_t Before = 0, After = 0;
  Clock::Reading_Type Reading;
  do {  // a reading within one second, so the calendar fields must all agree
    Before = Realtime_Seconds();
    Reading = Clock::Now();
    After = Realtime_Seconds();
  } while (Before != After);
  tm Local{};
  localtime_r(&Before, &Local);
  EXPECT_EQ(Reading.Year, Local.tm_year + 1900);
  EXPECT_EQ(Reading.Month, Local.tm_mon + 1);
  EXPECT_EQ(Reading.Day, Local.tm_mday);
  EXPECT_EQ(Reading.Hour, Local.tm_hour);
  EXPECT_EQ(Reading.Minute, Local.tm_min);
  EXPECT_EQ(Reading.Second, Local.tm_sec);
  EXPECT_GE(Reading.Hundredths, 0);
  EXPECT_LE(Reading.Hundredths, 99);
}

TEST(Clock_Delay, ResumesAfterASignal) {
  struct sigaction Action {};
  Action.sa_handler = Ignore_Alarm;  // no SA_RESTART: the sleep is cut short
  sigaction(SIGALRM, &Action, nullptr);
  itimerval Timer{};
  Timer.it_value.tv_usec = 50'000;
  setitimer(ITIMER_REAL, &Timer, nullptr);
  const double Start = Seconds_Now();
  Clock::Delay(0.3);
  EXPECT_GE(Seconds_Now() - Start, 0.3);
}

}  // namespace
