#include "platform/Sysop_Log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/Io.h"
#include "platform/Syslog_Client.h"

namespace Sysop_Log {

namespace {

struct Log_Type {
  bool Started = false;
  std::string Path;     // VANTORIX_LOG; empty for syslog
  int Fd = -1;          // the file, or the socket connected to syslog
  long Lost = 0;        // lines lost since the last one that got through
  int Unreachable = 0;  // the errno of a socket or file lost altogether, or 0
};

// A maintenance run: a log lost is told on standard error, once.
struct Warning_Type {
  bool Wanted = false;
  bool Given = false;
};

Log_Type& Log() {
  static Log_Type State;
  return State;
}

Warning_Type& Warning() {
  static Warning_Type State;
  return State;
}

std::vector<std::string>* Diverted = nullptr;

std::string Configured_Path() {
  const char* Path = std::getenv("VANTORIX_LOG");
  return Path ? Path : "";
}

// The log as VANTORIX_LOG names it now.
Log_Type& Current_Log() {
  Log_Type& State = Log();
  const std::string Path = Configured_Path();
  if (State.Started && Path == State.Path) return State;
  if (State.Fd >= 0) close(State.Fd);
  State = Log_Type{};
  State.Started = true;
  State.Path = Path;
  return State;
}

std::string Lost_Text(const std::string& Path, int Error) {
  const std::string Why = std::string(" (") + std::strerror(Error) + ")";
  if (!Path.empty())
    return "the file " + Path + " (VANTORIX_LOG) cannot be written" + Why + ": the SysOp's log lines are lost";
  return (Error == ENOENT ? std::string("no syslog socket at ") + Syslog_Client::Socket_Path
                          : std::string("the syslog socket ") + Syslog_Client::Socket_Path + " cannot be connected") +
         Why + " and VANTORIX_LOG is not set: the SysOp's log lines are lost";
}

// Once, and only when standard error takes the line at once.
void Warn(const std::string& Text) {
  Warning_Type& State = Warning();
  if (!State.Wanted || State.Given) return;
  State.Given = true;
  pollfd Error_Output{STDERR_FILENO, POLLOUT, 0};
  if (poll(&Error_Output, 1, 0) != 1 || !(Error_Output.revents & POLLOUT)) return;
  // A terminal in raw mode (the console's) does not return the carriage by itself.
  const std::string Line = "vantorix: " + Text + (isatty(STDERR_FILENO) ? "\n\r" : "\n");
  Io::Write_All(STDERR_FILENO, Line.data(), Line.size());
}

// 0 when the file at Path can be appended to (or created), otherwise the
// errno that says why not. Nothing is opened: a reader of a FIFO would see
// its end.
int File_Probe(const std::string& Path) {
  struct stat Status {};
  if (stat(Path.c_str(), &Status) == 0) {
    if (S_ISDIR(Status.st_mode)) return EISDIR;
    return faccessat(AT_FDCWD, Path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
  }
  if (errno != ENOENT) return errno;
  const std::size_t Slash = Path.find_last_of('/');
  const std::string Directory = Slash == std::string::npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
  if (stat(Directory.c_str(), &Status) != 0) return errno;
  if (!S_ISDIR(Status.st_mode)) return ENOTDIR;
  return faccessat(AT_FDCWD, Directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

std::string File_Line(const std::string& Text) {
  char Stamp[32] = "";
  const time_t Now = time(nullptr);
  tm Local{};
  if (localtime_r(&Now, &Local)) strftime(Stamp, sizeof Stamp, "%Y-%m-%d %H:%M:%S", &Local);
  return std::string(Stamp) + " vantorix[" + std::to_string(getpid()) + "]: " + Text + "\n";
}

// True when the line got through. A socket or file that takes no line at
// all is noted in Unreachable; one that is only full for now is not.
bool Deliver(Log_Type& State, const std::string& Text) {
  int Error = 0;
  if (State.Path.empty()) {
    if (State.Fd < 0) State.Fd = Syslog_Client::Connect(Error);
    if (State.Fd >= 0) Error = Syslog_Client::Send(State.Fd, Syslog_Client::Datagram(Text));
    State.Unreachable = State.Fd < 0 ? Error : 0;
  } else {
    // Non-blocking: a FIFO without a reader fails at once, one not read is full.
    if (State.Fd < 0)
      State.Fd = open(State.Path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0640);
    if (State.Fd < 0) {
      Error = errno;
    } else {
      const std::string Line = File_Line(Text);
      Error = Io::Write_All(State.Fd, Line.data(), Line.size());
    }
    State.Unreachable = Error == EAGAIN || Error == EWOULDBLOCK ? 0 : Error;
  }
  if (State.Unreachable != 0) Warn(Lost_Text(State.Path, State.Unreachable));
  return Error == 0;
}

std::string Lost_Line(long Lost) {
  return Lost == 1 ? "log: 1 earlier line was lost; the log did not take it"
                   : "log: " + std::to_string(Lost) + " earlier lines were lost; the log did not take them";
}

}  // namespace

void Note(const std::string& Text) {
  if (Diverted) {
    Diverted->push_back(Console::Printable(Text));
    return;
  }
  Log_Type& State = Current_Log();
  if (State.Lost > 0 && Deliver(State, Lost_Line(State.Lost))) State.Lost = 0;
  if (State.Lost > 0 || !Deliver(State, Console::Printable(Text))) ++State.Lost;
}

void Failed(const std::string& What, const Failure_Type& Failure) {
  if (!Failure.Has_Literal) {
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

void Divert(std::vector<std::string>* Into) { Diverted = Into; }

Destination_Type Destination() {
  const std::string Path = Configured_Path();
  int Error = 0;
  if (Path.empty()) {
    const int Fd = Syslog_Client::Connect(Error);
    if (Fd < 0) return {false, Lost_Text(Path, Error)};
    close(Fd);
    return {true, std::string("syslog (") + Syslog_Client::Socket_Path + "), ident vantorix, facility user"};
  }
  Error = File_Probe(Path);
  if (Error != 0) return {false, Lost_Text(Path, Error)};
  return {true, "the file " + Path + " (VANTORIX_LOG)"};
}

void Warn_On_Standard_Error() {
  Warning().Wanted = true;
  const Log_Type& State = Current_Log();
  if (State.Unreachable != 0) {
    Warn(Lost_Text(State.Path, State.Unreachable));
  } else if (State.Fd < 0) {
    const Destination_Type Where = Destination();
    if (!Where.Reachable) Warn(Where.Text);
  }
}

}  // namespace Sysop_Log
