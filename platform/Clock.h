// The DOS clock and delay services.
#pragma once

namespace Clock {

// Local date and time; Hundredths = nanoseconds / 10^7.
struct Reading_Type {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Hundredths = 0;
};

Reading_Type Now();

// A real sleep of Seconds, resumed after a signal, but ended at once by
// SIGHUP or SIGTERM (also one that came before it).
void Delay(double Seconds);

}  // namespace Clock
