/*
 * Keeps appended bytes in one nameless file, created by the first append, and hands back the
 * offset where each append began, which a caller later passes to the read as its start. Size
 * doubles as the next write position, so appends and reads may alternate freely.
 */
#include "platform/Scratch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/Directory.h"
#include "platform/Failures.h"
#include "platform/Io.h"

namespace Scratch {

namespace {

constexpr std::size_t Piece = 64 * 1024;

void Make(Scratch_Type& File) {
  Directory_Type& Dir = Directory::Of("");
  int Fd = openat(Dir.Fd.Fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // EISDIR is how a kernel that does not know O_TMPFILE answers a writable open of a directory.
  if (Fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // No unnamed files here: a name of its own, given up at once.
    const std::string Name = ".Vantorix-" + std::to_string(getpid()) + "-scratch.Wrk";
    Fd = Directory::Create_New(Dir, Name, O_RDWR | O_CLOEXEC, 0600);
    // The open descriptor keeps the contents alive without the name.
    if (Fd >= 0) Directory::Unlink(Dir, Name);
  }
  if (Fd < 0) Failures::Raise_Errno(Directory::Host_Of(Dir, "(scratch file)"), errno);
  File.Fd = Fd_Type(Fd);
  File.Size = 0;
}

}  // namespace

std::uint64_t Append(Scratch_Type& File, std::string_view Bytes) {
  if (!File.Fd.Open()) Make(File);
  const std::uint64_t At = File.Size;
  // Appended at its end, which only this process writes.
  if (lseek(File.Fd.Fd, static_cast<off_t>(At), SEEK_SET) < 0) Failures::Raise_Errno("(scratch file)", errno);
  if (const int Error = Io::Write_All(File.Fd.Fd, Bytes.data(), Bytes.size())) Failures::Raise_Errno("(scratch file)", Error);
  // Advanced only after a complete write: the next append overwrites what a failed one left.
  File.Size += Bytes.size();
  return At;
}

void Read(const Scratch_Type& File, std::uint64_t From, std::uint64_t Count,
          const std::function<void(std::string_view)>& Part) {
  std::vector<char> Block(Piece);
  while (Count > 0) {
    // 150000 bytes arrive as 65536, 65536 and 18928, or in more pieces when a read comes back
    // short.
    const std::size_t Want = static_cast<std::size_t>(std::min<std::uint64_t>(Count, Piece));
    const ssize_t Got = pread(File.Fd.Fd, Block.data(), Want, static_cast<off_t>(From));
    if (Got < 0 && errno == EINTR) continue;
    // The file ending before Count is used up is raised as EIO.
    if (Got <= 0) Failures::Raise_Errno("(scratch file)", Got < 0 ? errno : EIO);
    Part(std::string_view(Block.data(), static_cast<std::size_t>(Got)));
    From += static_cast<std::uint64_t>(Got);
    Count -= static_cast<std::uint64_t>(Got);
  }
}

}  // namespace Scratch
