// Private to platform/: the few descriptor helpers its writers share.
#pragma once

#include <cstddef>
#include <string>

namespace Io {

// Writes all Size bytes, resuming after a partial write or EINTR; the errno of
// the failure (ENOSPC when the descriptor takes no more), or 0.
int Write_All(int Fd, const void* Bytes, std::size_t Size);

// Syncs the directory Directory (host path), so that the names created,
// renamed or removed in it last. Failures are not reported: the files are
// already written.
void Sync_Directory(const std::string& Directory);

// Path still names the file open as Fd (through a symbolic link with Follow):
// the check after a lock that a rename or unlink did not take the name away.
bool Still_Named(int Fd, const std::string& Path, bool Follow);

}  // namespace Io
