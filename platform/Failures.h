// The failure kinds of the program. They are raised and propagate to the
// nearest handler; the platform raises every failure, and only the library's
// DOS services (DiskZND, the sort's status line) turn one into a
// DOS_Error_Type value, at their own interface.
//
// A failure of a file service carries what went wrong as values: the DOS
// literal that the console shows, the host's errno for the SysOp's log, and
// the file concerned. Nobody reads them back out of the message. The other
// kinds carry their text only, and say what they are by their type.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/Dos_Error.h"

// Any failure; raised as itself for I/O failures that have no kind of their own.
struct Failure_Type : std::runtime_error {
  // A file service's failure on File (a host path).
  Failure_Type(const std::string& File, DOS_Error_Type Error, int Errno)
      : std::runtime_error(File + ": " + Dos_Error::Image(Error)),
        Has_Literal(true), Error(Error), Errno(Errno), File(File) {}

  bool Has_Literal = false;  // a file service's failure: Error is the console's literal
  DOS_Error_Type Error = DOS_Error_Type::UNKNOWN_ERROR;
  int Errno = 0;     // 0 when the host reported nothing
  std::string File;  // host path; empty when no file is concerned

 protected:
  // For the kinds below that are no file service's failure: Text says what.
  explicit Failure_Type(const std::string& Text) : std::runtime_error(Text) {}
  // A failure on File that has no literal of its own: Text says what.
  Failure_Type(const std::string& File, const std::string& Text)
      : std::runtime_error(File + ": " + Text), File(File) {}
};

// A value outside its type's range, or an index outside a string.
struct Range_Error_Type : Failure_Type {
  explicit Range_Error_Type(const std::string& Text) : Failure_Type(Text) {}
};

// Arithmetic overflow; callers treat it as a range error.
struct Overflow_Error_Type : Failure_Type {
  explicit Overflow_Error_Type(const std::string& Text) : Failure_Type(Text) {}
};

// A number that does not fit its output field.
struct Layout_Error_Type : Failure_Type {
  explicit Layout_Error_Type(const std::string& Text) : Failure_Type(Text) {}
};

// Text that is not a number.
struct Data_Error_Type : Failure_Type {
  explicit Data_Error_Type(const std::string& Text) : Failure_Type(Text) {}
};

// A file that does not exist or cannot be named.
struct Name_Error_Type : Failure_Type {
  Name_Error_Type(const std::string& File, DOS_Error_Type Error, int Errno) : Failure_Type(File, Error, Errno) {}
};

// Reading past the end of a file: at its end (What "end of file"), or, with a
// literal, a file cut short while it was read.
struct End_Error_Type : Failure_Type {
  explicit End_Error_Type(const std::string& File, const std::string& What = "end of file")
      : Failure_Type(File, What) {}
  End_Error_Type(const std::string& File, DOS_Error_Type Error, int Errno) : Failure_Type(File, Error, Errno) {}
};

// A day that does not exist in its month.
struct Time_Error_Type : Failure_Type {
  explicit Time_Error_Type(const std::string& Text) : Failure_Type(Text) {}
};

// A run told to stop (SIGHUP, SIGTERM, a console that takes no more output)
// in the middle of a job that ends as if it had failed.
struct Stopped_Type : Failure_Type {
  explicit Stopped_Type(const std::string& Text) : Failure_Type(Text) {}
};

// Not a failure: the caller hung up or his input ended at a prompt. The menu
// ends the visit on it as if he had chosen 0, so the account is still saved.
struct Caller_Gone_Type {};

namespace Failures {

// Raises the failure of a file service on File: a name error for
// FILE_NOT_FOUND and PATH_NOT_FOUND, a plain failure otherwise.
[[noreturn]] void Raise(const std::string& File, DOS_Error_Type Error, int Errno);

// Raise of the literal that Errno maps to.
[[noreturn]] void Raise_Errno(const std::string& File, int Errno);

// The literal a failure carries: its own for file services, otherwise
// Fallback (a range error, the end of a file).
DOS_Error_Type Literal_Of(const Failure_Type& Failure, DOS_Error_Type Fallback);

}  // namespace Failures
