#include "platform/Work_Files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "lib/Failures.h"
#include "platform/Dos_Error.h"
#include "platform/Files.h"
#include "platform/Io.h"
#include "platform/Name_Cache.h"

namespace Work_Files {

namespace {

void Sync_Directory(const std::string& Directory) {
  int Fd = open(Directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (Fd < 0) return;
  fsync(Fd);
  close(Fd);
}

[[noreturn]] void Fail(int Error, const std::string& Host) {
  if (Error == ENOENT || Error == ENOTDIR) throw Name_Error_Type(Host + ": PATH_NOT_FOUND");
  throw Failure_Type(Host + ": " + Dos_Error::Image(Dos_Error::From_Errno(Error)));
}

// Writes the work file in Directory; false with errno set on failure.
bool Write_Work(const std::string& Work, const std::string& Content, bool Sync) {
  int Fd = open(Work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (Fd < 0) return false;
  if (int Error = Io::Write_All(Fd, Content.data(), Content.size())) {
    close(Fd);
    unlink(Work.c_str());
    errno = Error;
    return false;
  }
  if ((Sync && fsync(Fd) != 0) || close(Fd) != 0) {
    int Error = errno;
    unlink(Work.c_str());
    errno = Error;
    return false;
  }
  return true;
}

}  // namespace

void Replace_Text(const std::string& Dos_Name, const std::string& Content, bool Sync) {
  const std::string Host = Files::Host_Path(Dos_Name);
  const std::string Target_Directory = Name_Cache::Directory_Of(Host);
  char Real[PATH_MAX];
  if (!realpath(Target_Directory.c_str(), Real)) Fail(errno, Host);
  const std::string Leaf = "/.Vantorix-" + std::to_string(getpid()) + ".Wrk";
  // The working directory; only when the record directory lives on another
  // file system (a shared one, linked in) the directory that holds it, as a
  // rename cannot cross file systems.
  const std::string Candidates[] = {".", Name_Cache::Directory_Of(Real)};
  int Error = 0;
  for (const std::string& Work_Directory : Candidates) {
    const std::string Work = Work_Directory + Leaf;
    if (!Write_Work(Work, Content, Sync)) {
      Error = errno;
      break;
    }
    if (rename(Work.c_str(), Host.c_str()) == 0) {
      Name_Cache::Added(Target_Directory, Name_Cache::Leaf_Of(Host));
      if (Sync) Sync_Directory(Target_Directory);
      return;
    }
    Error = errno;
    unlink(Work.c_str());
    if (Error != EXDEV) break;
  }
  Fail(Error, Host);
}

}  // namespace Work_Files
