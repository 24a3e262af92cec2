#include "platform/Io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Io {

int Write_All(int Fd, const void* Bytes, std::size_t Size) {
  const char* Next = static_cast<const char*>(Bytes);
  std::size_t Done = 0;
  while (Done < Size) {
    ssize_t Count = write(Fd, Next + Done, Size - Done);
    if (Count < 0 && errno == EINTR) continue;
    if (Count < 0) return errno;
    if (Count == 0) return ENOSPC;
    Done += static_cast<std::size_t>(Count);
  }
  return 0;
}

void Sync_Directory(const std::string& Directory) {
  int Fd = open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return;
  fsync(Fd);
  close(Fd);
}

bool Still_Named(int Fd, const std::string& Path, bool Follow) {
  struct stat Open_File {}, Named {};
  const int Result = Follow ? stat(Path.c_str(), &Named) : lstat(Path.c_str(), &Named);
  return fstat(Fd, &Open_File) == 0 && Result == 0 && Open_File.st_dev == Named.st_dev &&
         Open_File.st_ino == Named.st_ino;
}

}  // namespace Io
