#include "platform/Console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/Directory.h"
#include "platform/Io.h"

namespace Console {

namespace {

constexpr unsigned char CR = 13;
constexpr unsigned char LF = 10;
constexpr unsigned char BS = 8;
constexpr unsigned char DEL = 127;
constexpr unsigned char ESC = 27;

// Set by the SIGHUP/SIGTERM handler; nothing else happens in signal context.
volatile sig_atomic_t Signalled = 0;

bool Input_Ended = false;
int Kept_Back = -1;         // a byte Key_Waiting took from fd 0 but did not consume
bool After_Line_CR = false;  // the last line ended with CR: a following LF or NUL is dropped

// Output waiting to be written: gathered into large writes, but never held
// past the next read, key poll, sleep or exit, nor once it is Max_Wait old.
std::string Pending;
std::string* Diverted = nullptr;
std::int64_t Pending_Since = 0;  // ns, monotonic: when its first byte came
constexpr std::size_t Pending_Limit = 64 * 1024;
constexpr std::int64_t Max_Wait = 50'000'000;

std::int64_t Monotonic_Now() {
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  return static_cast<std::int64_t>(Now.tv_sec) * 1'000'000'000 + Now.tv_nsec;
}

// Whether fd 0 is a terminal: asked once (a walk polls the keyboard per record).
int Terminal = -1;
bool Input_Is_Terminal() {
  if (Terminal < 0) Terminal = isatty(0) ? 1 : 0;
  return Terminal == 1;
}

bool Raw_Active = false;
termios Saved_Mode{};
bool Exit_Hook_Set = false;

void On_Hang_Up(int) { Signalled = 1; }

void Catch(int Signal_Number) {
  struct sigaction Action {};
  Action.sa_handler = On_Hang_Up;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = 0;  // no SA_RESTART: a blocked read must return with EINTR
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
  if (tcsetattr(0, TCSAFLUSH, &Raw) == 0) Raw_Active = true;
}

enum class Next_Type { BYTE, GONE };

// Waits for and reads one byte of fd 0. The hang-up signals are blocked except
// inside ppoll, so one that arrives just before the wait still interrupts it.
Next_Type Next_Byte(unsigned char& Byte) {
  Flush();
  if (Kept_Back >= 0) {
    Byte = static_cast<unsigned char>(Kept_Back);
    Kept_Back = -1;
    return Next_Type::BYTE;
  }
  sigset_t Hang_Ups, Before;
  sigemptyset(&Hang_Ups);
  sigaddset(&Hang_Ups, SIGHUP);
  sigaddset(&Hang_Ups, SIGTERM);
  sigprocmask(SIG_BLOCK, &Hang_Ups, &Before);
  sigset_t While_Waiting = Before;
  sigdelset(&While_Waiting, SIGHUP);
  sigdelset(&While_Waiting, SIGTERM);
  Next_Type Result = Next_Type::GONE;
  while (!Signalled) {
    pollfd Input{0, POLLIN, 0};
    int Ready = ppoll(&Input, 1, nullptr, &While_Waiting);
    if (Ready < 0) {
      if (errno == EINTR) continue;
      Input_Ended = true;
      break;
    }
    ssize_t Count = read(0, &Byte, 1);
    if (Count == 1) {
      Result = Next_Type::BYTE;
      break;
    }
    if (Count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    Input_Ended = true;  // end of input, or a read failure after a hang-up
    break;
  }
  sigprocmask(SIG_SETMASK, &Before, nullptr);
  return Result;
}

bool Printable(unsigned char Byte) { return (Byte >= 32 && Byte <= 126) || Byte >= 128; }

}  // namespace

void Start() {
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit is a full disk: the write fails and its failure path
  // runs, instead of the signal ending the run unsaved.
  signal(SIGXFSZ, SIG_IGN);
  Catch(SIGHUP);
  Catch(SIGTERM);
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
  tcsetattr(0, TCSAFLUSH, &Saved_Mode);
}

void Write(std::string_view Bytes) {
  if (Diverted) {
    *Diverted += Bytes;
    return;
  }
  if (Bytes.empty()) return;
  const std::int64_t Now = Monotonic_Now();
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

// A hung-up line loses the output, as DOS would.
void Flush() {
  if (Pending.empty()) return;
  Io::Write_All(1, Pending.data(), Pending.size());
  Pending.clear();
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
  Directory::Waited();
  Flush();  // the echo of the line end is seen at once
  return Line;
}

bool Key_Waiting() {
  if (!Input_Is_Terminal()) return false;
  Flush();
  if (Kept_Back >= 0) return true;
  while (!Caller_Gone()) {
    pollfd Input{0, POLLIN, 0};
    if (poll(&Input, 1, 0) <= 0 || (Input.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return false;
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
    return true;
  }
  return false;
}

bool Caller_Gone() { return Signalled != 0 || Input_Ended; }

bool Is_Terminal() { return Input_Is_Terminal(); }

void Std_Put(const std::string& Text) { Write(Text); }

void Std_Put_Line(const std::string& Text) { Write(Text + "\r\n"); }

void Std_Get_Line() { Read_Line(1); }

void Reset() {
  Pending.clear();
  Terminal = -1;
  Signalled = 0;
  Input_Ended = false;
  Kept_Back = -1;
  After_Line_CR = false;
}

}  // namespace Console
