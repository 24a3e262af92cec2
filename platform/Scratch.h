// A scratch file: bytes a job keeps for a while outside its memory (the scan
// keeps there the long carried columns it is still to show), gone with the
// process. Unnamed where the file system allows it (O_TMPFILE), otherwise a
// work file removed as soon as it is made, in the working directory.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/Handle.h"

struct Scratch_Type {
  Fd_Type Fd;
  std::uint64_t Size = 0;
};

namespace Scratch {

// Appends Bytes (made at the first append); where they begin. A failure raised.
std::uint64_t Append(Scratch_Type& File, std::string_view Bytes);

// Calls Part with the bytes [From, From + Count) in pieces of at most 64 KiB.
void Read(const Scratch_Type& File, std::uint64_t From, std::uint64_t Count,
          const std::function<void(std::string_view)>& Part);

}  // namespace Scratch
