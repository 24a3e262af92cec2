// The console's output: gathered into large writes, and never waiting on a
// caller without limit.
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Console_State.h"
#include "platform/Io.h"

namespace Console {

namespace {

// A write that makes no progress for this long means the caller is gone;
// after a hang-up the board gives the door only seconds, so the closing
// lines get one.
constexpr std::int64_t Stall_Limit = 60'000'000'000;
constexpr std::int64_t Hung_Up_Stall_Limit = 1'000'000'000;
// A blocked call is interrupted so many times in a limit.
constexpr std::int64_t Ticks_Per_Limit = 60;

}  // namespace

namespace State {

volatile sig_atomic_t Hang_Ups = 0;
bool Output_Stalled = false;
std::string Current_Line;

std::int64_t Stall_Limit_Ns() { return Hang_Ups != 0 ? Hung_Up_Stall_Limit : Stall_Limit; }

void Start_Ticks(std::int64_t Limit_Ns) {
  const std::int64_t Us = std::max<std::int64_t>(Limit_Ns / Ticks_Per_Limit / 1000, 1);
  itimerval Timer{};
  Timer.it_value.tv_sec = static_cast<time_t>(Us / 1'000'000);
  Timer.it_value.tv_usec = static_cast<suseconds_t>(Us % 1'000'000);
  Timer.it_interval = Timer.it_value;
  Clock::Calls.Setitimer(ITIMER_REAL, &Timer, nullptr);
}

void Stop_Ticks() {
  const itimerval Timer{};
  Clock::Calls.Setitimer(ITIMER_REAL, &Timer, nullptr);
}

void Block_Hang_Ups(Hang_Up_Mask_Type& Mask) {
  sigset_t Hang_Up_Signals;
  sigemptyset(&Hang_Up_Signals);
  sigaddset(&Hang_Up_Signals, SIGHUP);
  sigaddset(&Hang_Up_Signals, SIGTERM);
  sigprocmask(SIG_BLOCK, &Hang_Up_Signals, &Mask.Before);
  Mask.While_Waiting = Mask.Before;
  sigdelset(&Mask.While_Waiting, SIGHUP);
  sigdelset(&Mask.While_Waiting, SIGTERM);
}

void Unblock_Hang_Ups(const Hang_Up_Mask_Type& Mask) { sigprocmask(SIG_SETMASK, &Mask.Before, nullptr); }

}  // namespace State

namespace {

// Output waiting to be written: never held past the next read, key poll,
// sleep or exit, nor once its first byte is Max_Wait old at the next write.
std::string Pending;
std::string* Diverted = nullptr;
std::int64_t Pending_Since = 0;
constexpr std::size_t Pending_Limit = 64 * 1024;
constexpr std::int64_t Max_Wait = 50'000'000;

// Only the start of a line is kept to be shown again: a prompt is short.
constexpr std::size_t Line_Kept = 1024;

void Remember_Line(std::string_view Bytes) {
  const std::size_t End = Bytes.rfind('\n');
  if (End == std::string_view::npos) {
    State::Current_Line += Bytes.substr(0, Line_Kept - std::min(Line_Kept, State::Current_Line.size()));
    return;
  }
  State::Current_Line.assign(Bytes.substr(End + 1, Line_Kept));
  if (!State::Current_Line.empty() && State::Current_Line[0] == '\r') State::Current_Line.erase(0, 1);
}

// Writes out Pending until the terminal has taken it all, the caller hangs up
// (a SIGHUP or SIGTERM during the write ends it at once, whatever it had
// written) or the terminal has taken nothing for the stall limit. A write
// that a signal cuts short returns the bytes the terminal took at some moment
// during it, perhaps at its very start: progress is dated from the call's
// start, so a terminal that takes a few bytes and then no more is gone at the
// limit, while the tick keeps each call short enough that one that takes its
// output slowly goes on.
void Write_Pending() {
  const sig_atomic_t Hang_Ups_Before = State::Hang_Ups;
  const std::int64_t Limit = State::Stall_Limit_Ns();
  std::int64_t Last_Taken = Clock::Monotonic_Ns();
  State::Start_Ticks(Limit);
  for (std::size_t Done = 0; Done < Pending.size();) {
    const std::int64_t Called = Clock::Monotonic_Ns();
    const std::size_t Asked = Pending.size() - Done;
    const ssize_t Count = write(1, Pending.data() + Done, Asked);
    if (Count > 0) {
      Done += static_cast<std::size_t>(Count);
      Last_Taken = static_cast<std::size_t>(Count) == Asked ? Clock::Monotonic_Ns() : Called;
    } else if (Count < 0 && errno == EAGAIN) {
      // An output left non-blocking: wait until it takes more (a tick ends the wait).
      pollfd Output{1, POLLOUT, 0};
      Clock::Calls.Ppoll(&Output, 1, nullptr, nullptr);
    } else if (Count == 0 || errno != EINTR) {
      break;  // a hung-up line, a closed socket
    }
    if (State::Hang_Ups != Hang_Ups_Before) break;
    if (Done < Pending.size() && Clock::Monotonic_Ns() - Last_Taken >= Limit) {
      State::Output_Stalled = true;
      break;
    }
  }
  State::Stop_Ticks();
}

}  // namespace

void Write(std::string_view Bytes) {
  if (Diverted) {
    *Diverted += Bytes;
    return;
  }
  if (Bytes.empty()) return;
  Remember_Line(Bytes);
  const std::int64_t Now = Clock::Monotonic_Ns();
  if (Pending.empty()) Pending_Since = Now;
  Pending += Bytes;
  if (Pending.size() >= Pending_Limit || Now - Pending_Since >= Max_Wait) Flush();
}

void Divert(std::string* Into) { Diverted = Into; }

std::string Printable(std::string Text) {
  for (char& Letter : Text)
    if (static_cast<unsigned char>(Letter) < 32 || Letter == 127) Letter = ' ';
  return Text;
}

// A hung-up line loses the output, as DOS would; so does a caller whose
// terminal stopped taking it.
void Flush() {
  if (Pending.empty()) return;
  if (!State::Output_Stalled) Write_Pending();
  Pending.clear();
}

void Wake_While_Waiting(bool On) {
  // A minute's ticks: one a second.
  if (On)
    State::Start_Ticks(60'000'000'000);
  else
    State::Stop_Ticks();
}

void Std_Put(const std::string& Text) { Write(Text); }

void Std_Put_Line(const std::string& Text) { Write(Text + "\r\n"); }

void Error_Line(const std::string& Text) {
  pollfd Errors{STDERR_FILENO, POLLOUT, 0};
  if (poll(&Errors, 1, 0) != 1 || !(Errors.revents & POLLOUT)) return;
  const std::string Line = Text + "\n";
  Io::Write_All(STDERR_FILENO, Line.data(), Line.size());
}

void State::Forget_Output() {
  Pending.clear();
  State::Current_Line.clear();
  State::Output_Stalled = false;
}

}  // namespace Console
