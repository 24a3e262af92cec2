// The console's output: gathered into large writes, and never waiting on a
// caller without limit.
#include <poll.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/Console.h"
#include "platform/Console_State.h"
#include "platform/Io.h"

namespace Console {

namespace State {

volatile sig_atomic_t Hung_Up = 0;
volatile sig_atomic_t Alarm = 0;
bool Output_Stalled = false;
std::string Current_Line;

std::int64_t Now_Ns() {
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  return static_cast<std::int64_t>(Now.tv_sec) * 1'000'000'000 + Now.tv_nsec;
}

}  // namespace State

namespace {

// Output waiting to be written: never held past the next read, key poll,
// sleep or exit, nor once its first byte is Max_Wait old at the next write.
std::string Pending;
std::string* Diverted = nullptr;
std::int64_t Pending_Since = 0;
constexpr std::size_t Pending_Limit = 64 * 1024;
constexpr std::int64_t Max_Wait = 50'000'000;

// A write that makes no progress for this long means the caller is gone;
// after a hang-up the board gives the door only seconds, so the closing
// lines get one.
constexpr int Stall_Seconds = 60;
constexpr int Hung_Up_Stall_Seconds = 1;
// Only the start of a line is kept to be shown again: a prompt is short.
constexpr std::size_t Line_Kept = 1024;

void Arm_Stall_Timer(int Seconds) {
  itimerval Timer{};
  Timer.it_value.tv_sec = Seconds;
  setitimer(ITIMER_REAL, &Timer, nullptr);
}

void Remember_Line(std::string_view Bytes) {
  const std::size_t End = Bytes.rfind('\n');
  if (End == std::string_view::npos) {
    State::Current_Line += Bytes.substr(0, Line_Kept - std::min(Line_Kept, State::Current_Line.size()));
    return;
  }
  State::Current_Line.assign(Bytes.substr(End + 1, Line_Kept));
  if (!State::Current_Line.empty() && State::Current_Line[0] == '\r') State::Current_Line.erase(0, 1);
}

}  // namespace

void Write(std::string_view Bytes) {
  if (Diverted) {
    *Diverted += Bytes;
    return;
  }
  if (Bytes.empty()) return;
  Remember_Line(Bytes);
  const std::int64_t Now = State::Now_Ns();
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

// A hung-up line loses the output, as DOS would. A write may block on a
// caller who stopped reading: a hang-up's signal or the stall timer, re-armed
// by every bit of progress, ends it.
void Flush() {
  if (Pending.empty()) return;
  if (!State::Output_Stalled) {
    const bool Hung_Up_Before = State::Hung_Up;
    const int Limit = Hung_Up_Before ? Hung_Up_Stall_Seconds : Stall_Seconds;
    State::Alarm = 0;
    Arm_Stall_Timer(Limit);
    std::size_t Done = 0;
    while (Done < Pending.size()) {
      const ssize_t Count = write(1, Pending.data() + Done, Pending.size() - Done);
      if (Count > 0) {
        Done += static_cast<std::size_t>(Count);
        Arm_Stall_Timer(Limit);
        continue;
      }
      // A hang-up during this write ends it; one before it left it its second.
      const bool Ended = State::Alarm || (State::Hung_Up && !Hung_Up_Before);
      if (Count < 0 && errno == EINTR && !Ended) continue;
      if (Count < 0 && errno == EAGAIN) {  // an output left non-blocking: wait until it takes more
        pollfd Output{1, POLLOUT, 0};
        if (poll(&Output, 1, -1) >= 0 ||
            (errno == EINTR && !State::Alarm && (Hung_Up_Before || !State::Hung_Up)))
          continue;
      }
      if (State::Alarm) State::Output_Stalled = true;
      break;
    }
    Arm_Stall_Timer(0);
  }
  Pending.clear();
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
