// The DOS console services on a Linux terminal, pipe or socket: standard output
// fd 1, standard input fd 0. The only place that reads or writes them.
#pragma once

#include <string>
#include <string_view>

namespace Console {

// Once at program start: ignores SIGPIPE and SIGXFSZ (a write beyond a file-size
// limit fails like one on a full disk), catches SIGHUP and SIGTERM (they only
// set the caller-gone flag and interrupt a read, a write, a delay or a lock
// wait) and SIGALRM (the tick of a write that may block), and puts fd 0 into
// raw mode when it is a terminal. The terminal is restored by Restore, which
// also runs at exit.
void Start();

// Puts the terminal back as Start found it, after its output has been sent;
// once the caller is gone, or when that takes the stall limit, at once. Safe
// to call more than once.
void Restore();

// Writes the bytes to fd 1. They are gathered into large writes, and written
// before the program reads input, polls the keyboard, sleeps or ends, and
// at the next write once the first of them waited 50 ms. Failures (a hung-up
// socket) are ignored.
void Write(std::string_view Bytes);

// Writes out what Write gathered. A SIGHUP or SIGTERM during the write ends
// it at once; a write to which the terminal has taken no byte for 60 seconds
// (after a hang-up, 1) means that the caller is gone. What is not written then
// is dropped.
void Flush();

// The limits of a caller's visit, counted from now: Idle_Minutes without a
// byte typed, Time_Left_Minutes in all; 0 is no limit. At a prompt or a
// pause, once he has been idle for the idle limit less a minute (for a limit
// of one minute, half a minute) the line "You have been idle; the door ends
// in one minute." is shown (and the line being typed again after it), once
// until he types again; at a limit, "Idle too long; returning to the BBS." or
// "Your time is up; returning to the BBS.", and the caller is gone.
void Set_Limits(int Idle_Minutes, int Time_Left_Minutes);

// Text from a file or a caller as the console shows it: codes 0-31 and 127
// as blanks, so that no such text can move the cursor, clear a screen or
// end a line.
std::string Printable(std::string Text);

// While Into is set, Write appends to it instead: a job that works out its
// console lines ahead of the work they report collects them so, in order.
void Divert(std::string* Into);

// DOS buffered keyboard input (function 0Ah) with a buffer of Capacity: stores
// and echoes at most Capacity - 1 printable bytes (32..126, 128..255), BS or DEL
// removes the last one (echo BS blank BS), CR or LF ends the line and is echoed
// as CR only; an LF or NUL right after the CR that ended the previous line is
// dropped, other control bytes are ignored, ESC sequences are swallowed. At end
// of input or once the caller is gone it returns what was typed so far and
// Caller_Gone() is true. Never loops on a closed input.
std::string Read_Line(int Capacity);

// True when fd 0 is a terminal and a byte is waiting; the byte is not taken
// (an LF or NUL left over from the last CR LF / CR NUL is dropped, not seen
// as a key). Never true when fd 0 is not a terminal.
bool Key_Waiting();

// True once end of input was read, a read failed, SIGHUP/SIGTERM arrived,
// a limit of the visit was reached or the output stalled.
bool Caller_Gone();

// True once an idle or time limit of the visit (Set_Limits) was reached.
bool Limit_Reached();

// Waits outside the console (a lock another node holds) end once the caller
// is gone: while On, such a wait is interrupted once a second, so that a
// hang-up that came just before it began is seen within a second.
void Wake_While_Waiting(bool On);

// The platform's standard text output and input, the second console path of
// a few library reports and of the listing: lines end CR LF. Its bytes are
// gathered with those of Write, so both reach fd 1 in call order.
void Std_Put(const std::string& Text);
void Std_Put_Line(const std::string& Text);
// Reads one line of standard text input as Read_Line (1) does.
void Std_Get_Line();

// Text and a line end on standard error (fd 2), for whoever runs the door
// unattended (cron mails it, systemd keeps it in the journal): written when
// fd 2 takes it at once, never waited for.
void Error_Line(const std::string& Text);

// Tests only: forgets the caller-gone flag, any byte kept back and any output
// not yet written, so that a test can feed fd 0 anew.
void Reset();

}  // namespace Console
