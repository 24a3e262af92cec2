// The clock that tests give the door's code in place of the system's
// (Clock::Calls): the runners install Door_Clock in every door they run in
// their own forked child (Runner.h), before its main function runs.
//
//   TS::Door_Clock.Fast_Minutes = true;   // the doors started now count a minute in a second
#pragma once

namespace Test_Support {

struct Test_Clock_Type {
  // The door's minutes pass in a second each: its monotonic clock runs sixty
  // times as fast, and the waits it sets on that clock (timeouts, interval
  // timers) are sixty times as short. The idle and time limits and the stall
  // limit so take seconds.
  bool Fast_Minutes = false;
  // A change of the terminal's mode that is to wait for the output (TCSADRAIN,
  // TCSAFLUSH) waits, as a serial line's does, while the terminal takes no
  // more output: on one that stopped reading, until a signal ends the wait.
  // (A pseudo-terminal's never waits.)
  bool Draining_Terminal = false;
};

// Installs Wanted in this process. Whatever else it asks, a sleep (the five
// seconds of a failure path) passes at once, so that of all the tests of
// failure paths only the few that time the wait, on the real door, spend it.
// Every other wait is the system's, but for Fast_Minutes.
void Install_Test_Clock(const Test_Clock_Type& Wanted);

// The clock of the doors that the runners start in-process from now on.
extern Test_Clock_Type Door_Clock;

// The system's monotonic clock in seconds: the test's own time, which no
// test clock changes.
double Seconds_Now();

}  // namespace Test_Support
