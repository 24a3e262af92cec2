/*
 * Writes a whole buffer to a descriptor, advancing by what each call took.
 */
#include "platform/Io.h"

#include <unistd.h>

#include <cerrno>

namespace Io {

int Write_All(int Fd, const void* Bytes, std::size_t Size) {
  const char* Next = static_cast<const char*>(Bytes);
  std::size_t Done = 0;
  while (Done < Size) {
    const ssize_t Count = write(Fd, Next + Done, Size - Done);
    if (Count < 0 && errno == EINTR) continue;
    if (Count < 0) return errno;
    // Without this exit a zero count would repeat the loop forever.
    if (Count == 0) return ENOSPC;
    Done += static_cast<std::size_t>(Count);
  }
  return 0;
}

}  // namespace Io
