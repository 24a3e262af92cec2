// The DOS clock and delay services, and the one place from which the program
// takes its time and its waits.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/time.h>
#include <termios.h>
#include <time.h>

#include <cstdint>

namespace Clock {

// The system calls behind every reading of a clock and every wait of the
// program: the delay, a prompt's wait for a key and its idle and time limits,
// the key poll, the timer whose ticks interrupt a blocked write, a terminal's
// drain or a lock wait, and the change of the terminal's mode that waits for
// its output. Nothing else calls them. They are System_Calls, unless a test
// has installed others (a clock that runs faster, a terminal that never
// drains) before the program's code runs.
struct Calls_Type {
  int (*Clock_Gettime)(clockid_t Clock, timespec* Time);
  // A wait on no descriptors is a sleep: the delay.
  int (*Ppoll)(pollfd* Fds, nfds_t Count, const timespec* Timeout, const sigset_t* Mask);
  int (*Setitimer)(int Which, const itimerval* New, itimerval* Old);
  int (*Tcsetattr)(int Fd, int Action, const termios* Mode);
};

extern const Calls_Type System_Calls;
extern Calls_Type Calls;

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

// The monotonic clock, in nanoseconds: what waits and limits are measured on.
std::int64_t Monotonic_Ns();

// A real sleep of Seconds, resumed after a signal, but ended at once by
// SIGHUP or SIGTERM (also one that came before it).
void Delay(double Seconds);

}  // namespace Clock
