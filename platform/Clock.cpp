/*
 * Reads the wall clock as local calendar fields, and sleeps for fractional seconds after flushing
 * the console, so that the caller sees pending output during the pause.
 */
#include "platform/Clock.h"

#include <time.h>

#include <cerrno>
#include <cmath>

#include "platform/Console.h"

namespace Clock {

Reading_Type Now() {
  timespec Stamp{};
  clock_gettime(CLOCK_REALTIME, &Stamp);
  tm Local{};
  localtime_r(&Stamp.tv_sec, &Local);
  Reading_Type Reading;
  Reading.Year = Local.tm_year + 1900;
  Reading.Month = Local.tm_mon + 1;
  Reading.Day = Local.tm_mday;
  Reading.Hour = Local.tm_hour;
  Reading.Minute = Local.tm_min;
  Reading.Second = Local.tm_sec > 59 ? 59 : Local.tm_sec;  // a leap second
  Reading.Hundredths = static_cast<int>(Stamp.tv_nsec / 10'000'000);
  return Reading;
}

void Delay(double Seconds) {
  Console::Flush();
  // Written as a negation so that NaN returns here too, as zero and negatives do.
  if (!(Seconds > 0)) return;
  if (Seconds > 1e9) Seconds = 1e9;
  timespec Remaining{};
  double Whole = std::floor(Seconds);
  Remaining.tv_sec = static_cast<time_t>(Whole);
  // 2.25 seconds becomes 2 and 250,000,000 nanoseconds.
  Remaining.tv_nsec = static_cast<long>((Seconds - Whole) * 1e9);
  // A signal (a hang-up) cuts nanosleep short; the rest is slept after it.
  while (nanosleep(&Remaining, &Remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace Clock
