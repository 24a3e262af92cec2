/*
 * Wrappers put into Clock::Calls adjust an argument or a result and leave the real work to
 * Clock::System_Calls. They consult the settings that Install_Test_Clock copies in, together with
 * the moment from which fast time is counted. Clock readings are multiplied by Speed and waits
 * divided by it, so the two stay in step.
 */
#include "tests/support/Test_Clock.h"

#include <poll.h>
#include <time.h>

#include <cstdint>

#include "platform/Clock.h"

namespace Test_Support {

Test_Clock_Type Door_Clock;

namespace {

constexpr std::int64_t Speed = 60;

Test_Clock_Type Installed;
std::int64_t Started_Ns = 0;  // the system's monotonic clock at the install

std::int64_t Nanoseconds(const timespec& Time) {
  return static_cast<std::int64_t>(Time.tv_sec) * 1'000'000'000 + Time.tv_nsec;
}

timespec Timespec_Of(std::int64_t Ns) {
  timespec Time{};
  Time.tv_sec = static_cast<time_t>(Ns / 1'000'000'000);
  Time.tv_nsec = static_cast<long>(Ns % 1'000'000'000);
  return Time;
}

// A timer's time sixty times as short; never 0 (which would stop it) for one set.
timeval Shorter(const timeval& Time) {
  const std::int64_t Us = (static_cast<std::int64_t>(Time.tv_sec) * 1'000'000 + Time.tv_usec) / Speed;
  timeval Short{};
  Short.tv_sec = static_cast<time_t>(Us / 1'000'000);
  Short.tv_usec = static_cast<suseconds_t>(Us % 1'000'000);
  // 30 microseconds divide to 0 and are raised to 1, while a zero interval stays zero, so a
  // one-shot timer remains one.
  if (Us == 0 && (Time.tv_sec || Time.tv_usec)) Short.tv_usec = 1;
  return Short;
}

// Only the time since the install is stretched: 2 seconds after it read as 120, with no jump at
// the install itself.
int Test_Clock_Gettime(clockid_t Which, timespec* Time) {
  const int Result = Clock::System_Calls.Clock_Gettime(Which, Time);
  if (Result != 0 || !Installed.Fast_Minutes || Which != CLOCK_MONOTONIC) return Result;
  *Time = Timespec_Of(Started_Ns + (Nanoseconds(*Time) - Started_Ns) * Speed);
  return 0;
}

int Test_Ppoll(pollfd* Fds, nfds_t Count, const timespec* Timeout, const sigset_t* Mask) {
  // 0 is what ppoll returns when its time runs out, so the caller sees a wait that ended normally.
  if (Count == 0) return 0;  // the sleep is over
  if (!Installed.Fast_Minutes || !Timeout) return Clock::System_Calls.Ppoll(Fds, Count, Timeout, Mask);
  const timespec Short = Timespec_Of(Nanoseconds(*Timeout) / Speed);
  return Clock::System_Calls.Ppoll(Fds, Count, &Short, Mask);
}

int Test_Setitimer(int Which, const itimerval* New, itimerval* Old) {
  if (!Installed.Fast_Minutes || !New) return Clock::System_Calls.Setitimer(Which, New, Old);
  itimerval Short{};
  Short.it_value = Shorter(New->it_value);
  Short.it_interval = Shorter(New->it_interval);
  return Clock::System_Calls.Setitimer(Which, &Short, Old);
}

int Test_Tcsetattr(int Fd, int Action, const termios* Mode) {
  if (Installed.Draining_Terminal && (Action == TCSADRAIN || Action == TCSAFLUSH)) {
    // The poll has no time limit and ends once the terminal takes output; TCSANOW skips it.
    pollfd Output{Fd, POLLOUT, 0};
    if (poll(&Output, 1, -1) < 0) return -1;  // EINTR, as the kernel's wait gives it
  }
  return Clock::System_Calls.Tcsetattr(Fd, Action, Mode);
}

}  // namespace

void Install_Test_Clock(const Test_Clock_Type& Wanted) {
  Installed = Wanted;
  timespec Now{};
  // Read from System_Calls, not Calls, so that a second install does not start from an already
  // stretched time.
  Clock::System_Calls.Clock_Gettime(CLOCK_MONOTONIC, &Now);
  Started_Ns = Nanoseconds(Now);
  Clock::Calls = {Test_Clock_Gettime, Test_Ppoll, Test_Setitimer, Test_Tcsetattr};
}

double Seconds_Now() {
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) / 1e9;
}

}  // namespace Test_Support
