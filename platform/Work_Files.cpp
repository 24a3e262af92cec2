#include "platform/Work_Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "lib/Failures.h"
#include "platform/Dos_Error.h"
#include "platform/Files.h"
#include "platform/Io.h"
#include "platform/Name_Cache.h"

namespace Work_Files {

namespace {

const std::string Work_Prefix = ".Vantorix-";
const std::string Work_Suffix = ".Wrk";
constexpr int Open_Attempts = 16;

std::set<std::string> Cleaned_Directories;
std::set<std::string> Pending_Files;
std::set<std::string> Pending_Directories;

void Sync_Path(const std::string& Host) {
  int Fd = open(Host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0) return;
  fsync(Fd);
  close(Fd);
}

void Start_Write_Back(const std::string& Host) {
  int Fd = open(Host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0) return;
  sync_file_range(Fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  close(Fd);
}

// syncfs of the file system of each directory, once per file system; false
// when a directory could not be opened or a sync failed.
bool Sync_File_Systems(const std::set<std::string>& Directories) {
  std::set<dev_t> Synced;
  for (const std::string& Directory : Directories) {
    int Fd = open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) return false;
    struct stat Info {};
    bool Done = fstat(Fd, &Info) == 0 && (Synced.count(Info.st_dev) || syncfs(Fd) == 0);
    if (Done) Synced.insert(Info.st_dev);
    close(Fd);
    if (!Done) return false;
  }
  return true;
}

[[noreturn]] void Fail(int Error, const std::string& Host) {
  if (Error == ENOENT || Error == ENOTDIR) throw Name_Error_Type(Host + ": PATH_NOT_FOUND");
  throw Failure_Type(Host + ": " + Dos_Error::Image(Dos_Error::From_Errno(Error)));
}

// The lock of the whole work file. Without open-file-description locks there
// is nothing a stranger could test, so leftovers are then never removed.
bool Lock(int Fd, bool Wait) {
  struct flock Whole {};
  Whole.l_type = F_WRLCK;
  Whole.l_whence = SEEK_SET;
  for (;;) {
    if (fcntl(Fd, Wait ? F_OFD_SETLKW : F_OFD_SETLK, &Whole) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool Is_Work_Name(const std::string& Leaf) {
  if (Leaf.size() <= Work_Prefix.size() + Work_Suffix.size()) return false;
  if (Leaf.compare(0, Work_Prefix.size(), Work_Prefix) != 0 || !Leaf.ends_with(Work_Suffix))
    return false;
  for (std::size_t I = Work_Prefix.size(); I < Leaf.size() - Work_Suffix.size(); ++I)
    if (Leaf[I] < '0' || Leaf[I] > '9') return false;
  return true;
}

// Removes the work files in Directory whose writers are gone. A name is only
// ever unlinked or renamed by the holder of its file's lock, and every holder
// first checks that the name is still its file's, so a live writer's file, or
// a record a writer has just renamed it to, is never removed.
void Remove_Leftovers(const std::string& Directory, const std::string& Own) {
  DIR* Stream = opendir(Directory.c_str());
  if (!Stream) return;
  while (dirent* Entry = readdir(Stream)) {
    const std::string Leaf = Entry->d_name;
    if (!Is_Work_Name(Leaf) || Leaf == Own) continue;
    const std::string Path = Name_Cache::Join(Directory, Leaf);
    int Fd = open(Path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (Fd < 0) continue;
    if (Lock(Fd, false) && Io::Still_Named(Fd, Path, false)) unlink(Path.c_str());
    close(Fd);
  }
  closedir(Stream);
}

// Writes Content to the work file; 0 or the errno.
int Write_Content(const Work_File_Type& Work, const std::string& Content, bool Sync) {
  if (int Error = Io::Write_All(Work.Fd, Content.data(), Content.size())) return Error;
  if (Sync && fsync(Work.Fd) != 0) return errno;
  // Closing a duplicate reports what closing the file would (a network file
  // system writes back here) while the work file's own descriptor keeps its lock.
  int Duplicate = dup(Work.Fd);
  if (Duplicate < 0) return errno;
  if (close(Duplicate) != 0) return errno;
  return 0;
}

}  // namespace

int Open_Work(Work_File_Type& Work, const std::string& Directory, unsigned Mode) {
  Work = Work_File_Type{};
  const std::string Leaf = Work_Prefix + std::to_string(getpid()) + Work_Suffix;
  if (Cleaned_Directories.insert(Directory).second) Remove_Leftovers(Directory, Leaf);
  const std::string Path = Name_Cache::Join(Directory, Leaf);
  for (int Attempt = 0; Attempt < Open_Attempts; ++Attempt) {
    int Fd = open(Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
    if (Fd >= 0) {
      // Ours once locked and still named so: a stranger may have taken it for
      // a leftover between the create and the lock.
      if (!Lock(Fd, true) && errno != EINVAL) {
        int Error = errno;
        close(Fd);
        unlink(Path.c_str());
        return Error;
      }
      if (Io::Still_Named(Fd, Path, false)) {
        Work.Fd = Fd;
        Work.Path = Path;
        return 0;
      }
      close(Fd);
      continue;
    }
    if (errno != EEXIST) return errno;
    // Left by a dead process that had our pid, or in use by a live one of the
    // same pid on another node: wait for its lock, then take the name over.
    Fd = open(Path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (Fd < 0) {
      if (errno == ENOENT) continue;
      return errno;
    }
    if ((Lock(Fd, true) || errno == EINVAL) && Io::Still_Named(Fd, Path, false)) unlink(Path.c_str());
    close(Fd);
  }
  return EEXIST;
}

void Close_Work(Work_File_Type& Work, bool Remove) {
  if (Work.Fd < 0) return;
  if (Remove) unlink(Work.Path.c_str());
  close(Work.Fd);
  Work = Work_File_Type{};
}

void Replace_Text(const std::string& Dos_Name, const std::string& Content, bool Sync) {
  const std::string Host = Files::Host_Path(Dos_Name);
  const std::string Target_Directory = Name_Cache::Directory_Of(Host);
  char Real[PATH_MAX];
  if (!realpath(Target_Directory.c_str(), Real)) Fail(errno, Host);
  // The working directory; only when the record directory lives on another
  // file system (a shared one, linked in) the directory that holds it, as a
  // rename cannot cross file systems; and when the record directory is itself
  // the root of a mount, that directory, where the work file's dot-name keeps
  // it out of every walk.
  const std::string Candidates[] = {".", Name_Cache::Directory_Of(Real), Real};
  int Error = 0;
  for (const std::string& Work_Directory : Candidates) {
    Work_File_Type Work;
    Error = Open_Work(Work, Work_Directory, 0644);
    if (Error != 0) break;
    Error = Write_Content(Work, Content, Sync);
    if (Error != 0) {
      Close_Work(Work, true);
      break;
    }
    if (rename(Work.Path.c_str(), Host.c_str()) == 0) {
      Close_Work(Work, false);
      Name_Cache::Added(Target_Directory, Name_Cache::Leaf_Of(Host));
      if (Sync) {
        Io::Sync_Directory(Target_Directory);
      } else {
        Pending_Files.insert(Host);
        Pending_Directories.insert(Target_Directory);
      }
      return;
    }
    Error = errno;
    Close_Work(Work, true);
    if (Error != EXDEV) break;
  }
  Fail(Error, Host);
}

void Sync_Pending() {
  // On Linux a syncfs gives every file of its file system what an fsync each
  // would, with one flush of the disk's cache instead of one per file.
  if (!Sync_File_Systems(Pending_Directories)) {
    // Writing every file back first lets the syncs after it wait for all of
    // it together, instead of one file's write-back and commit after another.
    for (const std::string& Host : Pending_Files) Start_Write_Back(Host);
    for (const std::string& Host : Pending_Files) Sync_Path(Host);
    for (const std::string& Directory : Pending_Directories) Io::Sync_Directory(Directory);
  }
  Pending_Files.clear();
  Pending_Directories.clear();
}

void Sync_File(const std::string& Dos_Name) {
  const std::string Host = Files::Host_Path(Dos_Name);
  Sync_Path(Host);
  Io::Sync_Directory(Name_Cache::Directory_Of(Host));
}

}  // namespace Work_Files
