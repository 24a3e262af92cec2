// Preloaded into the programs the test runners start: the five seconds that
// the door waits on a failure path pass at once, so that of all the tests of
// failure paths only the few that time the wait spend it. Every other sleep is
// the real one.
//
// With VX_FAST_MINUTES=1 in the environment, the door's minutes pass in a
// second each: its monotonic clock runs sixty times as fast, and the waits it
// sets on that clock (ppoll timeouts, interval timers) are sixty times as
// short. The idle and time limits and the stall limit can so be tested in
// seconds; one test keeps the real minute.
//
// With VX_UNREADABLE naming a file, every read of that file fails as a
// failing disk's would (EIO). So a record can be a regular file that opens
// but cannot be read: the door follows no link among the records, so none can
// lead it to such a file of the system's (/proc/self/mem).
//
// With VX_DRAINING_TERMINAL=1, a change of the terminal's mode that is to wait
// for the output (TCSADRAIN, TCSAFLUSH) waits, as a serial line's does, while
// the terminal takes no more output: on one that stopped reading, until a
// signal ends the wait. (A pseudo-terminal's never waits.)
#include <dlfcn.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr long long Speed = 60;

template <typename Function_Type>
Function_Type Real(const char* Name) {
  return reinterpret_cast<Function_Type>(dlsym(RTLD_NEXT, Name));
}

bool Wanted(const char* Variable) {
  const char* Value = getenv(Variable);
  return Value && strcmp(Value, "1") == 0;
}

bool Fast() {
  static const bool Is = Wanted("VX_FAST_MINUTES");
  return Is;
}

long long Nanoseconds(const timespec& Time) { return Time.tv_sec * 1'000'000'000LL + Time.tv_nsec; }

// The file VX_UNREADABLE names, as it was at the first read of the run.
bool Unreadable(int Fd) {
  struct Named_Type {
    bool Set = false;
    dev_t Device = 0;
    ino_t Inode = 0;
  };
  static const Named_Type Named = [] {
    Named_Type File;
    struct stat Info {};
    const char* Path = getenv("VX_UNREADABLE");
    if (Path && *Path && stat(Path, &Info) == 0) File = {true, Info.st_dev, Info.st_ino};
    return File;
  }();
  if (!Named.Set) return false;
  struct stat Info {};
  return fstat(Fd, &Info) == 0 && Info.st_dev == Named.Device && Info.st_ino == Named.Inode;
}

timespec Timespec_Of(long long Ns) {
  timespec Time{};
  Time.tv_sec = static_cast<time_t>(Ns / 1'000'000'000LL);
  Time.tv_nsec = static_cast<long>(Ns % 1'000'000'000LL);
  return Time;
}

// A timer's time sixty times as short; never 0 (which would stop it) for one set.
timeval Shorter(const timeval& Time) {
  const long long Us = (Time.tv_sec * 1'000'000LL + Time.tv_usec) / Speed;
  timeval Short{};
  Short.tv_sec = static_cast<time_t>(Us / 1'000'000);
  Short.tv_usec = static_cast<suseconds_t>(Us % 1'000'000);
  if (Us == 0 && (Time.tv_sec || Time.tv_usec)) Short.tv_usec = 1;
  return Short;
}

}  // namespace

extern "C" int clock_gettime(clockid_t Clock, timespec* Time) {
  static const auto Get = Real<int (*)(clockid_t, timespec*)>("clock_gettime");
  const int Result = Get(Clock, Time);
  if (Result != 0 || !Fast() || Clock != CLOCK_MONOTONIC) return Result;
  static const long long Start = [] {
    timespec Now{};
    Get(CLOCK_MONOTONIC, &Now);
    return Nanoseconds(Now);
  }();
  *Time = Timespec_Of(Start + (Nanoseconds(*Time) - Start) * Speed);
  return 0;
}

// The door's delay is a ppoll on no descriptors.
extern "C" int ppoll(pollfd* Fds, nfds_t Count, const timespec* Timeout, const sigset_t* Mask) {
  static const auto Poll = Real<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>("ppoll");
  if (Count == 0 && Timeout && Timeout->tv_sec == 5 && Timeout->tv_nsec == 0) return 0;
  if (!Fast() || !Timeout) return Poll(Fds, Count, Timeout, Mask);
  const timespec Short = Timespec_Of(Nanoseconds(*Timeout) / Speed);
  return Poll(Fds, Count, &Short, Mask);
}

extern "C" int setitimer(int Which, const itimerval* New, itimerval* Old) {
  static const auto Set = Real<int (*)(int, const itimerval*, itimerval*)>("setitimer");
  if (!Fast() || !New) return Set(Which, New, Old);
  itimerval Short{};
  Short.it_value = Shorter(New->it_value);
  Short.it_interval = Shorter(New->it_interval);
  return Set(Which, &Short, Old);
}

extern "C" ssize_t read(int Fd, void* Buffer, size_t Count) {
  static const auto Read = Real<ssize_t (*)(int, void*, size_t)>("read");
  if (Unreadable(Fd)) {
    errno = EIO;
    return -1;
  }
  return Read(Fd, Buffer, Count);
}

extern "C" ssize_t pread(int Fd, void* Buffer, size_t Count, off_t Offset) {
  static const auto Read = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  if (Unreadable(Fd)) {
    errno = EIO;
    return -1;
  }
  return Read(Fd, Buffer, Count, Offset);
}

extern "C" int tcsetattr(int Fd, int Action, const termios* Mode) {
  static const auto Set = Real<int (*)(int, int, const termios*)>("tcsetattr");
  static const bool Draining = Wanted("VX_DRAINING_TERMINAL");
  if (Draining && (Action == TCSADRAIN || Action == TCSAFLUSH)) {
    pollfd Output{Fd, POLLOUT, 0};
    if (poll(&Output, 1, -1) < 0) return -1;  // EINTR, as the kernel's wait gives it
  }
  return Set(Fd, Action, Mode);
}
