// Private to platform/: the one write loop of its writers.
#pragma once

#include <cstddef>

namespace Io {

// Writes all Size bytes, resuming after a partial write or EINTR; the errno of
// the failure (ENOSPC when the descriptor takes no more), or 0.
int Write_All(int Fd, const void* Bytes, std::size_t Size);

}  // namespace Io
