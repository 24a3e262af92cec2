// The failure kinds of the program. They are raised and propagate to the
// nearest handler; DOS_Error_Type values, by contrast, are returned.
#pragma once

#include <stdexcept>
#include <string>

// Any failure; raised as itself for I/O failures that have no kind of their own.
struct Failure_Type : std::runtime_error {
  using std::runtime_error::runtime_error;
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
