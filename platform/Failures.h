// The failure kinds of the program. They are raised and propagate to the
// nearest handler; DOS_Error_Type values, by contrast, are returned.
//
// A failure of a file service carries what went wrong as values: the DOS
// literal that the console shows, the host's errno for the SysOp's log, and
// the file concerned. Nobody reads them back out of the message.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/Dos_Error.h"

// Any failure; raised as itself for I/O failures that have no kind of their own.
struct Failure_Type : std::runtime_error {
  using std::runtime_error::runtime_error;
  Failure_Type(const std::string& File, DOS_Error_Type Error, int Errno)
      : std::runtime_error(File + ": " + Dos_Error::Image(Error)), Error(Error), Errno(Errno), File(File) {}

  DOS_Error_Type Error = DOS_Error_Type::UNKNOWN_ERROR;
  int Errno = 0;     // 0 when the host reported nothing
  std::string File;  // host path; empty when no file is concerned
};

// A value outside its type's range, or an index outside a string.
struct Range_Error_Type : Failure_Type {
  using Failure_Type::Failure_Type;
};

// Arithmetic overflow; callers treat it as a range error.
struct Overflow_Error_Type : Failure_Type {
  using Failure_Type::Failure_Type;
};

// A number that does not fit its output field.
struct Layout_Error_Type : Failure_Type {
  using Failure_Type::Failure_Type;
};

// Text that is not a number.
struct Data_Error_Type : Failure_Type {
  using Failure_Type::Failure_Type;
};

// A file that does not exist or cannot be named.
struct Name_Error_Type : Failure_Type {
  using Failure_Type::Failure_Type;
};

// Reading past the end of a file.
struct End_Error_Type : Failure_Type {
  using Failure_Type::Failure_Type;
};

// A day that does not exist in its month.
struct Time_Error_Type : Failure_Type {
  using Failure_Type::Failure_Type;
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
// Fallback (a range error, a failure raised with text only).
DOS_Error_Type Literal_Of(const Failure_Type& Failure, DOS_Error_Type Fallback);

}  // namespace Failures
