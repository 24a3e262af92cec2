/*
 * Throws file failures by their DOS literal, mapping a bare errno to one first, and reads the
 * literal back from a caught failure.
 */
#include "platform/Failures.h"

namespace Failures {

void Raise(const std::string& File, DOS_Error_Type Error, int Errno) {
  if (Error == DOS_Error_Type::FILE_NOT_FOUND || Error == DOS_Error_Type::PATH_NOT_FOUND)
    throw Name_Error_Type(File, Error, Errno);
  throw Failure_Type(File, Error, Errno);
}

void Raise_Errno(const std::string& File, int Errno) { Raise(File, Dos_Error::From_Errno(Errno), Errno); }

DOS_Error_Type Literal_Of(const Failure_Type& Failure, DOS_Error_Type Fallback) {
  // Without Has_Literal, Error holds only its UNKNOWN_ERROR default, which says nothing about the
  // failure.
  return Failure.Has_Literal ? Failure.Error : Fallback;
}

}  // namespace Failures
