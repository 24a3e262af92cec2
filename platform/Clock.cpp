#include "platform/Clock.h"

#include "platform/Console.h"
#include "platform/Console_State.h"

namespace Clock {

// Constant, so in place before any constructor runs.
constexpr Calls_Type System_Table = {
    [](clockid_t Clock, timespec* Time) { return clock_gettime(Clock, Time); },
    [](pollfd* Fds, nfds_t Count, const timespec* Timeout, const sigset_t* Mask) {
      return ppoll(Fds, Count, Timeout, Mask);
    },
    [](int Which, const itimerval* New, itimerval* Old) { return setitimer(Which, New, Old); },
    [](int Fd, int Action, const termios* Mode) { return tcsetattr(Fd, Action, Mode); },
};

const Calls_Type System_Calls = System_Table;
Calls_Type Calls = System_Table;

Reading_Type Now() {
  timespec Stamp{};
  Calls.Clock_Gettime(CLOCK_REALTIME, &Stamp);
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

std::int64_t Monotonic_Ns() {
  timespec Now{};
  Calls.Clock_Gettime(CLOCK_MONOTONIC, &Now);
  return static_cast<std::int64_t>(Now.tv_sec) * 1'000'000'000 + Now.tv_nsec;
}

void Delay(double Seconds) {
  Console::Flush();
  if (!(Seconds > 0)) return;
  if (Seconds > 1e9) Seconds = 1e9;
  namespace State = Console::State;
  // A hang-up, before or during the wait, ends it at once: the board kills a
  // node it hung up within seconds, and what follows (the account saved) must
  // come first. Any other signal only cuts the wait short, and the rest is
  // waited after it.
  State::Hang_Up_Mask_Type Mask;
  State::Block_Hang_Ups(Mask);
  std::int64_t Left = static_cast<std::int64_t>(Seconds * 1e9);
  const std::int64_t End = Monotonic_Ns() + Left;
  while (State::Hang_Ups == 0 && Left > 0) {
    timespec Timeout{};
    Timeout.tv_sec = static_cast<time_t>(Left / 1'000'000'000);
    Timeout.tv_nsec = static_cast<long>(Left % 1'000'000'000);
    if (Calls.Ppoll(nullptr, 0, &Timeout, &Mask.While_Waiting) == 0) break;
    Left = End - Monotonic_Ns();
  }
  State::Unblock_Hang_Ups(Mask);
}

}  // namespace Clock
