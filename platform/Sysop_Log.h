// The SysOp's log: what the door did and what failed, one line each, for the
// SysOp and never on the caller's screen. Lines go to syslog (ident
// "vantorix", facility user, as datagrams to /dev/log), or, when the
// environment variable VANTORIX_LOG names a file, are appended to it as
//
//   YYYY-MM-DD HH:MM:SS vantorix[<pid>]: <text> LF
//
// each with one write, so that the lines of several nodes sharing the file
// never mix. Logging never waits (a node may hold a lock that others wait
// for): a line that the socket or the file does not take at once is lost and
// counted, and the next line that gets through is preceded by one saying how
// many were lost.
#pragma once

#include <string>
#include <vector>

struct Failure_Type;

namespace Sysop_Log {

// Records Text, with control bytes shown as blanks.
void Note(const std::string& Text);

// Records a failure: What was being done, the file concerned and the
// system's own words for the error (as strerror gives them) with the DOS
// literal the console showed.
void Failed(const std::string& What, const Failure_Type& Failure);

// Records a failure that carries no file or system error.
void Failed(const std::string& What, const std::string& Why);

// Inside a handler: records the failure being handled, whatever its kind.
void Failed(const std::string& What);

// While Into is set, the lines are appended to it (control bytes shown as
// blanks) and the log is neither opened nor written: a run that only looks
// (vantorix --check) tells the SysOp what a real run would log.
void Divert(std::vector<std::string>* Into);

// Where the lines go and whether they can reach it, found out without
// writing or creating anything. Text is "syslog (/dev/log), ident vantorix,
// facility user", "the file <path> (VANTORIX_LOG)", or what is missing with
// the system's error text, ending "the SysOp's log lines are lost".
struct Destination_Type {
  bool Reachable;
  std::string Text;
};
Destination_Type Destination();

// At the start of a maintenance run (its standard error is nobody's screen,
// but cron's mail or the service's journal): from now on a log that loses
// its lines, for want of a socket or a file that can be written, says so
// once, on standard error, in a line beginning "vantorix: ".
void Warn_On_Standard_Error();

}  // namespace Sysop_Log
