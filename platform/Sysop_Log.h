// The SysOp's log: what the door did and what failed, one line each, for the
// SysOp and never on the caller's screen. Lines go to syslog (ident
// "vantorix", facility user), or, when the environment variable VANTORIX_LOG
// names a file, are appended to it as
//
//   YYYY-MM-DD HH:MM:SS vantorix[<pid>]: <text> LF
//
// each with one write, so that the lines of several nodes sharing the file
// never mix. A log that cannot be written loses the line, nothing more.
#pragma once

#include <string>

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

}  // namespace Sysop_Log
