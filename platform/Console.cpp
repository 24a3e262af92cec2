// The console's input, its terminal mode, and the ways a caller is gone.
#include "platform/Console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/Clock.h"
#include "platform/Console_State.h"

namespace Console {

namespace {

constexpr unsigned char CR = 13;
constexpr unsigned char LF = 10;
constexpr unsigned char BS = 8;
constexpr unsigned char DEL = 127;
constexpr unsigned char ESC = 27;
constexpr std::int64_t Minute_Ns = 60'000'000'000;

bool Input_Ended = false;
int Kept_Back = -1;          // a byte Key_Waiting took from fd 0 but did not consume
bool After_Line_CR = false;  // the last line ended with CR: a following LF or NUL is dropped

// The limits of a caller's visit (0: none) and where he stands against them.
std::int64_t Idle_Limit = 0;
std::int64_t Time_Up_At = 0;
std::int64_t Last_Typed = 0;  // when he last typed a byte (or the visit began)
bool Idle_Warned = false;
bool Limit_Reached_Flag = false;

// Whether fd 0 is a terminal: asked once (a walk polls the keyboard per record).
int Terminal = -1;
bool Input_Is_Terminal() {
  if (Terminal < 0) Terminal = isatty(0) ? 1 : 0;
  return Terminal == 1;
}

bool Raw_Active = false;
termios Saved_Mode{};
bool Exit_Hook_Set = false;

void On_Hang_Up(int) { State::Hang_Ups = State::Hang_Ups + 1; }
void On_Tick(int) {}

// No SA_RESTART: a blocked read, write, drain or lock wait must return with
// EINTR. One handler at a time, so that no hang-up is counted away.
void Catch(int Signal_Number, void (*Handler)(int)) {
  struct sigaction Action {};
  Action.sa_handler = Handler;
  sigemptyset(&Action.sa_mask);
  sigaddset(&Action.sa_mask, SIGHUP);
  sigaddset(&Action.sa_mask, SIGTERM);
  sigaddset(&Action.sa_mask, SIGALRM);
  Action.sa_flags = 0;
  sigaction(Signal_Number, &Action, nullptr);
}

void Enter_Raw_Mode() {
  if (Raw_Active || !Input_Is_Terminal() || tcgetattr(0, &Saved_Mode) != 0) return;
  termios Raw = Saved_Mode;
  // Input: no break to SIGINT, no CR to NL (we see CR and LF as typed), no
  // parity check, no stripping of the 8th bit, no XON/XOFF flow control.
  Raw.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  // Output: no post-processing; our line ends go out exactly as written.
  Raw.c_oflag &= ~(OPOST);
  // Control: 8-bit characters.
  Raw.c_cflag |= (CS8);
  // Local: no echo (we echo ourselves), no canonical line editing, no
  // extended input processing (^V), no signal keys (^C, ^Z, ^\ are bytes).
  Raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
  // A read returns as soon as one byte is there, without a timer.
  Raw.c_cc[VMIN] = 1;
  Raw.c_cc[VTIME] = 0;
  if (Clock::Calls.Tcsetattr(0, TCSAFLUSH, &Raw) == 0) Raw_Active = true;
}

// When the idle warning is due: a minute before the limit, or half-way
// through a limit of one minute.
std::int64_t Idle_Warning_After() { return Idle_Limit > Minute_Ns ? Idle_Limit - Minute_Ns : Idle_Limit / 2; }

// A line of its own amid the caller's screen.
void Announce(const std::string& Text) { Write("\n\r" + Text + "\n\r"); }

// The first moment the limits call for something, or -1 for none.
std::int64_t Next_Deadline() {
  std::int64_t Deadline = -1;
  const auto Earliest = [&Deadline](std::int64_t At) { Deadline = Deadline < 0 ? At : std::min(Deadline, At); };
  if (Idle_Limit > 0) {
    Earliest(Last_Typed + Idle_Limit);
    if (!Idle_Warned) Earliest(Last_Typed + Idle_Warning_After());
  }
  if (Time_Up_At > 0) Earliest(Time_Up_At);
  return Deadline;
}

// What is due now: the idle warning (the line he was typing shown again after
// it), or the end of his visit. False once he is gone.
bool Keep_Waiting(std::int64_t Now) {
  if (Time_Up_At > 0 && Now >= Time_Up_At) {
    Announce("Your time is up; returning to the BBS.");
    Limit_Reached_Flag = true;
    return false;
  }
  if (Idle_Limit > 0 && Now >= Last_Typed + Idle_Limit) {
    Announce("Idle too long; returning to the BBS.");
    Limit_Reached_Flag = true;
    return false;
  }
  if (Idle_Limit > 0 && !Idle_Warned && Now >= Last_Typed + Idle_Warning_After()) {
    Idle_Warned = true;
    const std::string Typing = State::Current_Line;
    Announce("You have been idle; the door ends in one minute.");
    Write(Typing);
  }
  return true;
}

enum class Next_Type { BYTE, GONE };

// Waits for and reads one byte of fd 0. The hang-up signals are blocked except
// inside ppoll, so one that arrives just before the wait still interrupts it,
// and while what falls due is written, so that they end a write that blocks.
Next_Type Next_Byte(unsigned char& Byte) {
  Flush();
  if (Kept_Back >= 0) {
    Byte = static_cast<unsigned char>(Kept_Back);
    Kept_Back = -1;
    return Next_Type::BYTE;
  }
  State::Hang_Up_Mask_Type Mask;
  State::Block_Hang_Ups(Mask);
  Next_Type Result = Next_Type::GONE;
  while (!Caller_Gone()) {
    const std::int64_t Deadline = Next_Deadline();
    timespec Timeout{};
    if (Deadline >= 0) {
      const std::int64_t Left = std::max<std::int64_t>(Deadline - Clock::Monotonic_Ns(), 0);
      Timeout.tv_sec = static_cast<time_t>(Left / 1'000'000'000);
      Timeout.tv_nsec = static_cast<long>(Left % 1'000'000'000);
    }
    pollfd Input{0, POLLIN, 0};
    const int Ready = Clock::Calls.Ppoll(&Input, 1, Deadline >= 0 ? &Timeout : nullptr, &Mask.While_Waiting);
    if (Ready < 0 && errno == EINTR) continue;
    if (Ready < 0) {
      Input_Ended = true;
      break;
    }
    if (Ready == 0) {
      State::Unblock_Hang_Ups(Mask);
      const bool Waiting = Keep_Waiting(Clock::Monotonic_Ns());
      Flush();
      State::Block_Hang_Ups(Mask);
      if (!Waiting) break;
      continue;
    }
    const ssize_t Count = read(0, &Byte, 1);
    if (Count == 1) {
      Last_Typed = Clock::Monotonic_Ns();
      Idle_Warned = false;
      Result = Next_Type::BYTE;
      break;
    }
    if (Count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    Input_Ended = true;  // end of input, or a read failure after a hang-up
    break;
  }
  State::Unblock_Hang_Ups(Mask);
  return Result;
}

bool Printable(unsigned char Byte) { return (Byte >= 32 && Byte <= 126) || Byte >= 128; }

}  // namespace

void Start() {
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit is a full disk: the write fails and its failure path
  // runs, instead of the signal ending the run unsaved.
  signal(SIGXFSZ, SIG_IGN);
  Catch(SIGHUP, On_Hang_Up);
  Catch(SIGTERM, On_Hang_Up);
  Catch(SIGALRM, On_Tick);
  Enter_Raw_Mode();
  if (!Exit_Hook_Set) {
    Exit_Hook_Set = true;
    std::atexit(Restore);
  }
}

void Restore() {
  Flush();
  if (!Raw_Active) return;
  Raw_Active = false;
  // TCSAFLUSH: the mode goes back once the output has been sent, and what
  // the caller typed ahead is dropped (it is not the board's). On a terminal
  // that stopped reading that wait never ends: it is not waited for once the
  // caller is gone, and otherwise for as long as a write would be.
  if (!Caller_Gone()) {
    const std::int64_t Limit = State::Stall_Limit_Ns();
    const std::int64_t Give_Up_At = Clock::Monotonic_Ns() + Limit;
    State::Start_Ticks(Limit);
    int Result = 0;
    while ((Result = Clock::Calls.Tcsetattr(0, TCSAFLUSH, &Saved_Mode)) != 0 && errno == EINTR &&
           State::Hang_Ups == 0 && Clock::Monotonic_Ns() < Give_Up_At) {
    }
    State::Stop_Ticks();
    if (Result == 0) return;
  }
  // TCIFLUSH: the typed-ahead input dropped, as TCSAFLUSH drops it;
  // TCSANOW: the mode back at once, whatever output is still queued.
  tcflush(0, TCIFLUSH);
  Clock::Calls.Tcsetattr(0, TCSANOW, &Saved_Mode);
}

void Set_Limits(int Idle_Minutes, int Time_Left_Minutes) {
  const std::int64_t Now = Clock::Monotonic_Ns();
  Idle_Limit = Idle_Minutes > 0 ? Idle_Minutes * Minute_Ns : 0;
  Time_Up_At = Time_Left_Minutes > 0 ? Now + Time_Left_Minutes * Minute_Ns : 0;
  Last_Typed = Now;
  Idle_Warned = false;
}

std::string Read_Line(int Capacity) {
  std::string Line;
  // Inside an ESC sequence: 1 after ESC, 2 after its "[" or "O".
  int Escape = 0;
  unsigned char Byte = 0;
  while (!Caller_Gone()) {
    if (Next_Byte(Byte) != Next_Type::BYTE) break;
    if (After_Line_CR) {
      After_Line_CR = false;
      if (Byte == LF || Byte == 0) continue;
    }
    if (Escape == 1) {
      Escape = (Byte == '[' || Byte == 'O') ? 2 : 0;
      if (Escape == 2) continue;
    } else if (Escape == 2) {
      if (Byte >= 0x40 && Byte <= 0x7E) {
        Escape = 0;
        continue;
      }
      if (Byte >= 0x20 && Byte < 0x40) continue;
      Escape = 0;  // a control byte breaks the sequence off and counts itself
    }
    if (Byte == CR || Byte == LF) {
      After_Line_CR = (Byte == CR);
      Write("\r");
      break;
    }
    if (Byte == BS || Byte == DEL) {
      if (!Line.empty()) {
        Line.pop_back();
        Write("\b \b");
      }
    } else if (Byte == ESC) {
      Escape = 1;
    } else if (Printable(Byte)) {
      if (static_cast<int>(Line.size()) < Capacity - 1) {
        Line.push_back(static_cast<char>(Byte));
        Write(std::string(1, static_cast<char>(Byte)));
      }
    }
  }
  Flush();  // the echo of the line end is seen at once
  return Line;
}

bool Key_Waiting() {
  if (!Input_Is_Terminal()) return false;
  Flush();
  if (Kept_Back >= 0) return true;
  while (!Caller_Gone()) {
    pollfd Input{0, POLLIN, 0};
    const timespec No_Wait{};
    if (Clock::Calls.Ppoll(&Input, 1, &No_Wait, nullptr) <= 0 || (Input.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
      return false;
    unsigned char Byte = 0;
    ssize_t Count = read(0, &Byte, 1);
    if (Count < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (Count != 1) {
      Input_Ended = true;
      return false;
    }
    if (After_Line_CR) {
      After_Line_CR = false;
      if (Byte == LF || Byte == 0) continue;
    }
    Kept_Back = Byte;
    Last_Typed = Clock::Monotonic_Ns();  // a key typed: a new idle stretch
    Idle_Warned = false;
    return true;
  }
  return false;
}

bool Caller_Gone() { return State::Hang_Ups != 0 || Input_Ended || Limit_Reached_Flag || State::Output_Stalled; }

bool Limit_Reached() { return Limit_Reached_Flag; }

void Std_Get_Line() { Read_Line(1); }

void Reset() {
  State::Forget_Output();
  Terminal = -1;
  State::Hang_Ups = 0;
  Input_Ended = false;
  Kept_Back = -1;
  After_Line_CR = false;
  Idle_Limit = 0;
  Time_Up_At = 0;
  Limit_Reached_Flag = false;
}

}  // namespace Console
