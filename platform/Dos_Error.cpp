/*
 * Translates between DOS error literals, their DOS numbers, their printed names and the host's
 * errno values. The literals' positions are the common ground: Image indexes Names by them, and
 * From_Number computes them. Whatever has no counterpart becomes UNKNOWN_ERROR, so no function
 * here fails.
 */
#include "platform/Dos_Error.h"

#include <cerrno>

namespace Dos_Error {

namespace {

// The order must follow the enumeration, because Image looks names up by position.
constexpr const char* Names[] = {
    "OK", "INVALID_FUNCTION", "FILE_NOT_FOUND", "PATH_NOT_FOUND", "NO_HANDLE_AVAILABLE",
    "ACCESS_DENIED", "INVALID_HANDLE", "MEMORY_BLOCKS_DESTROYED", "INSUFFICIENT_MEMORY",
    "INVALID_MEMORY_BLOCK", "INVALID_ENVIRONMENT", "INVALID_FORMAT", "INVALID_FILE_ACCESS",
    "INVALID_DATA", "RESERVED14", "INVALID_DRIVE", "REMOVE_CURRENT_DIRECTORY", "NOT_SAME_DEVICE",
    "NO_MORE_FILES", "DISK_WRITE_PROTECTED", "UNKNOWN_UNIT", "DRIVE_NOT_READY",
    "COMMAND_NOT_DEFINED", "DISK_DATA_ERROR", "BAD_STRUCTURE_LENGTH", "SEEK_ERROR",
    "UNKNOWN_MEDIA_TYPE", "SECTOR_NOT_FOUND", "PRINTER_OUTOF_PAPER", "WRITE_ERROR", "READ_ERROR",
    "GENERAL_FAILURE", "FILE_SHARING_VIOLATION", "FILE_LOCKING_VIOLATION",
    "INVALID_DISK_CHANGE", "NO_FCB_AVAILABLE", "FILE_ALREADY_EXISTS", "RESERVED81",
    "CANNOT_MAKE", "INTERRUPT_FAILURE", "UNKNOWN_ERROR"};

constexpr int Literal_Count = static_cast<int>(DOS_Error_Type::UNKNOWN_ERROR) + 1;
// This catches a missing or extra name, but not two names that were swapped.
static_assert(sizeof(Names) / sizeof(Names[0]) == Literal_Count);

// The literals up to NO_FCB_AVAILABLE sit at their DOS number; the next four at 80..83.
constexpr int Last_Low_Number = static_cast<int>(DOS_Error_Type::NO_FCB_AVAILABLE);
constexpr int First_High_Position = static_cast<int>(DOS_Error_Type::FILE_ALREADY_EXISTS);

}  // namespace

std::string Image(DOS_Error_Type Error) {
  int Position = static_cast<int>(Error);
  if (Position < 0 || Position >= Literal_Count) return "UNKNOWN_ERROR";
  return Names[Position];
}

DOS_Error_Type From_Number(int Number) {
  if (Number >= 0 && Number <= Last_Low_Number) return static_cast<DOS_Error_Type>(Number);
  // The number 82 becomes First_High_Position + 2, the entry CANNOT_MAKE. Numbers 36 to 79 fall
  // through to UNKNOWN_ERROR.
  if (Number >= 80 && Number <= 83) return static_cast<DOS_Error_Type>(First_High_Position + Number - 80);
  return DOS_Error_Type::UNKNOWN_ERROR;
}

// Several errno values share one literal, so callers that log the cause must keep the errno beside
// it.
DOS_Error_Type From_Errno(int Errno_Value) {
  switch (Errno_Value) {
    case 0: return DOS_Error_Type::OK;
    // ENOENT alone cannot tell a missing file from a missing directory; Directory::Error_Of makes
    // that distinction.
    case ENOENT: return DOS_Error_Type::FILE_NOT_FOUND;
    case ENOTDIR: return DOS_Error_Type::PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return DOS_Error_Type::ACCESS_DENIED;
    case EEXIST: return DOS_Error_Type::FILE_ALREADY_EXISTS;
    case EXDEV: return DOS_Error_Type::NOT_SAME_DEVICE;
    case EROFS: return DOS_Error_Type::DISK_WRITE_PROTECTED;
    case EMFILE:
    case ENFILE: return DOS_Error_Type::NO_HANDLE_AVAILABLE;
    case EIO: return DOS_Error_Type::GENERAL_FAILURE;
    case ENOSPC:
    case EFBIG: return DOS_Error_Type::WRITE_ERROR;
    default: return DOS_Error_Type::UNKNOWN_ERROR;
  }
}

}  // namespace Dos_Error
