#include "platform/Locks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "platform/Console.h"
#include "platform/Directory.h"
#include "platform/Failures.h"

namespace Locks {

namespace {

const std::string Lock_Name = ".Vantorix.Lck";
constexpr off_t Walk_Position = 0;
constexpr off_t Creations_Position = 1;
constexpr off_t Process_Base = off_t{1} << 20;
constexpr off_t Record_Base = off_t{1} << 32;

// F_OFD_SETLK(W) of one byte at Position; kernels without open-file-
// description locks get process locks, which serve as well: the program
// takes each position through one descriptor only. 0, or the errno.
int Set(int Fd, off_t Position, short Type, bool Wait) {
  struct flock Range {};
  Range.l_type = Type;
  Range.l_whence = SEEK_SET;
  Range.l_start = Position;
  Range.l_len = 1;
  static bool Per_Process = false;
  for (;;) {
    const int Command = Per_Process ? (Wait ? F_SETLKW : F_SETLK) : (Wait ? F_OFD_SETLKW : F_OFD_SETLK);
    if (fcntl(Fd, Command, &Range) == 0) return 0;
    if (errno == EINVAL && !Per_Process) {
      Per_Process = true;
      continue;
    }
    // A hang-up or a stop request ends the wait; any other signal does not.
    if (errno == EINTR && !Console::Caller_Gone()) continue;
    return errno;
  }
}

bool Take(Lock_Type& Lock, const std::string& Dos_Directory, off_t Position) {
  Release(Lock);
  Directory_Type* Dir = nullptr;
  try {
    Dir = &Directory::Of(Dos_Directory);
  } catch (const Failure_Type&) {
    return false;
  }
  const int Fd = Lock_File(*Dir);
  if (Fd < 0 || Set(Fd, Position, F_WRLCK, true) != 0) return false;
  Lock.Dir = Dir;
  Lock.Position = Position;
  return true;
}

}  // namespace

Lock_Type::~Lock_Type() { Release(*this); }

off_t Record_Position(const std::string& Name) {
  // FNV-1a of the upper-cased name.
  std::uint32_t Hash = 2166136261u;
  for (unsigned char Letter : Directory::Upper_Case(Name)) Hash = (Hash ^ Letter) * 16777619u;
  return Record_Base + static_cast<off_t>(Hash & 0x7fffffffu);
}

int Lock_File(Directory_Type& Dir) {
  if (Dir.Lock.Open()) return Dir.Lock.Fd;
  int Fd = openat(Dir.Fd.Fd, Lock_Name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (Fd < 0 && errno == ENOENT) {
    Fd = openat(Dir.Fd.Fd, Lock_Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat Info {};
    if (Fd >= 0 && fstat(Dir.Fd.Fd, &Info) == 0) {
      // Readable by all, writable by whoever may write the directory.
      fchmod(Fd, 0444 | (Info.st_mode & 0222));
      Directory::Added(Dir, Lock_Name);
    } else if (Fd < 0 && errno == EEXIST) {
      Fd = openat(Dir.Fd.Fd, Lock_Name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    }
  }
  if (Fd < 0) return -1;
  struct stat Info {};
  if (fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
    close(Fd);
    errno = EACCES;
    return -1;
  }
  Dir.Lock = Fd_Type(Fd);
  return Fd;
}

void Lock_Record(Lock_Type& Lock, const std::string& Dos_Record_Path) {
  Release(Lock);
  std::string Dos_Directory, Name;
  Directory::Split(Dos_Record_Path, Dos_Directory, Name);
  Directory_Type& Dir = Directory::Of(Dos_Directory);
  const int Fd = Lock_File(Dir);
  const int Error = Fd < 0 ? errno : Set(Fd, Record_Position(Name), F_WRLCK, true);
  if (Error != 0) {
    // A directory that lets no lock file be made there denies the access.
    DOS_Error_Type Literal = Directory::Error_Of(Dir, Error);
    if (Literal == DOS_Error_Type::FILE_NOT_FOUND) Literal = DOS_Error_Type::ACCESS_DENIED;
    Failures::Raise(Directory::Host_Of(Dir, Lock_Name), Literal, Error);
  }
  Lock.Dir = &Dir;
  Lock.Position = Record_Position(Name);
}

void Lock_Walk(Lock_Type& Lock, const std::string& Dos_Directory) {
  Take(Lock, Dos_Directory, Walk_Position);
}

void Lock_Creations(Lock_Type& Lock, const std::string& Dos_Directory) {
  Release(Lock);
  try {
    // Held already by an outer holder of this process: nothing to take.
    if (Directory::Of(Dos_Directory).Creations_Locked) return;
  } catch (const Failure_Type&) {
    return;
  }
  if (!Take(Lock, Dos_Directory, Creations_Position)) return;
  // Read before the lock was ours, the index may lack what another creator made.
  Lock.Dir->Indexed = false;
  Lock.Dir->Creations_Locked = true;
}

bool Held(const Lock_Type& Lock) { return Lock.Dir != nullptr; }

void Release(Lock_Type& Lock) {
  if (!Lock.Dir) return;
  if (Lock.Position == Creations_Position) Lock.Dir->Creations_Locked = false;
  Set(Lock.Dir->Lock.Fd, Lock.Position, F_UNLCK, false);
  Lock.Dir = nullptr;
  Lock.Position = -1;
}

bool Hold_Process(Directory_Type& Dir, pid_t Pid) {
  const int Fd = Lock_File(Dir);
  return Fd >= 0 && Set(Fd, Process_Base + Pid, F_RDLCK, true) == 0;
}

bool Try_Dead_Process(Directory_Type& Dir, pid_t Pid) {
  const int Fd = Lock_File(Dir);
  return Fd >= 0 && Set(Fd, Process_Base + Pid, F_WRLCK, false) == 0;
}

void Release_Process(Directory_Type& Dir, pid_t Pid) {
  if (Dir.Lock.Open()) Set(Dir.Lock.Fd, Process_Base + Pid, F_UNLCK, false);
}

}  // namespace Locks
