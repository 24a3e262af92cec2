// Preloaded into the programs the test runners start: the five seconds that
// the door waits on a failure path pass at once, so that of all the tests of
// failure paths only the few that time the wait spend it. Every other sleep is
// the real one.
#include <dlfcn.h>
#include <time.h>

extern "C" int nanosleep(const timespec* Request, timespec* Remaining) {
  if (Request && Request->tv_sec == 5 && Request->tv_nsec == 0) return 0;
  using Nanosleep_Type = int (*)(const timespec*, timespec*);
  static const auto Real = reinterpret_cast<Nanosleep_Type>(dlsym(RTLD_NEXT, "nanosleep"));
  return Real(Request, Remaining);
}
