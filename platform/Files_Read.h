// Private to platform/: what the readers and writers of Files share.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/Dos_Error.h"
#include "platform/Handle.h"

struct Directory_Type;

namespace Files {

// The unit of every read and write: large enough that a big file costs few
// calls, small enough that a reader's memory stays far from any bound.
constexpr std::size_t Block_Size = 64 * 1024;

// The DOS literal of a failed read: one without a literal of its own is READ_ERROR.
DOS_Error_Type Read_Error_Of(int Errno);

// Opens an existing regular file to read: a directory cannot be named as a
// file, and a FIFO or a device in a file's place would block or never end
// (O_NONBLOCK only keeps the open itself from waiting). With Writable, it is
// opened for writing too when that may be; Writable says whether it was.
// With Missing_Is_None, a missing file is a closed descriptor, not a failure.
// Where and Named, when given, get the directory and the real name.
Fd_Type Open_Existing(const std::string& Dos_Name, std::string& Host, struct stat& Info,
                      bool* Writable = nullptr, bool Missing_Is_None = false, Directory_Type** Where = nullptr,
                      std::string* Named = nullptr);

// Appends the next block of Fd to Buffer; how many bytes came (0 at the end).
// Read into Block (made at the first read, never cleared), so that a small
// file does not cost a cleared block of Block_Size in its buffer per read.
std::size_t Read_Block(int Fd, const std::string& Host, std::unique_ptr<char[]>& Block, std::string& Buffer);

}  // namespace Files
