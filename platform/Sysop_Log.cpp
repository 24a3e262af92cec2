/*
 * Sends operator messages to syslog, or to the file that VANTORIX_LOG names. The Failed overloads
 * build the text and hand it to Note, which passes it through Console::Printable and, for a file,
 * adds the time and process id. The target is set up at the first Note and kept; a failed write is
 * not reported to the caller.
 */
#include "platform/Sysop_Log.h"

#include <fcntl.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/Io.h"

namespace Sysop_Log {

namespace {

// The file VANTORIX_LOG names, opened once; -1 for syslog.
int Log_File() {
  static const int Fd = [] {
    const char* Path = std::getenv("VANTORIX_LOG");
    if (!Path || !*Path) {
      openlog("vantorix", LOG_PID, LOG_USER);
      return -1;
    }
    return open(Path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0640);
  }();
  return Fd;
}

// Separates the two meanings of -1 from Log_File: syslog chosen, or a file that would not open.
bool To_Syslog() {
  const char* Path = std::getenv("VANTORIX_LOG");
  return !Path || !*Path;
}

}  // namespace

void Note(const std::string& Text) {
  const int Fd = Log_File();
  const std::string Line = Console::Printable(Text);
  if (To_Syslog()) {
    // The fixed format keeps a percent sign in the text from acting as a conversion.
    syslog(LOG_INFO, "%s", Line.c_str());
    return;
  }
  if (Fd < 0) return;
  char Stamp[32] = "";
  const time_t Now = time(nullptr);
  tm Local{};
  if (localtime_r(&Now, &Local)) strftime(Stamp, sizeof Stamp, "%Y-%m-%d %H:%M:%S", &Local);
  const std::string Whole =
      std::string(Stamp) + " vantorix[" + std::to_string(getpid()) + "]: " + Line + "\n";
  Io::Write_All(Fd, Whole.data(), Whole.size());
}

void Failed(const std::string& What, const Failure_Type& Failure) {
  if (Failure.File.empty()) {
    Failed(What, Failure.what());
    return;
  }
  std::string Why = Failure.Errno != 0 ? std::strerror(Failure.Errno) : "not a file the door can use";
  Note("failure: " + What + ": " + Failure.File + ": " + Why + " (" + Dos_Error::Image(Failure.Error) + ")");
}

void Failed(const std::string& What, const std::string& Why) { Note("failure: " + What + ": " + Why); }

// Call only while an exception is being handled: the rethrow recovers its type, and with none
// active it ends the program.
void Failed(const std::string& What) {
  try {
    throw;
  } catch (const Failure_Type& Failure) {
    Failed(What, Failure);
  } catch (const std::bad_alloc&) {
    Failed(What, "out of memory");
  } catch (...) {
    Failed(What, "an unknown failure");
  }
}

}  // namespace Sysop_Log
