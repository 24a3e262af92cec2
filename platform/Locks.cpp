#include "platform/Locks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
// Lock files found replaced one after another while this process takes its
// locks again: beyond this many, something keeps replacing it.
constexpr int Move_Attempts = 100;

// F_OFD_SETLK(W) of one byte at Position; kernels without open-file-
// description locks get process locks, which serve as well: the program
// takes each position through one descriptor only. 0, or the errno.
int Fcntl_Lock(int Fd, off_t Position, short Type, bool Wait) {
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

// Fcntl_Lock, whose wait ends when the caller is gone, also when that came
// just before it began: the wait is woken once a second to look. Only the
// wait for a liveness byte goes on (briefly: a sweeper tries it), since the
// work files made after a hang-up, the account's among them, need it. A lock
// free at once costs one call.
int Set(int Fd, off_t Position, short Type, bool Wait) {
  const bool Liveness = Position >= Process_Base && Position < Record_Base;
  if (!Wait || Liveness) return Fcntl_Lock(Fd, Position, Type, Wait);
  if (Console::Caller_Gone()) return EINTR;
  const int Now = Fcntl_Lock(Fd, Position, Type, false);
  if (Now != EAGAIN && Now != EACCES) return Now;
  Console::Wake_While_Waiting(true);
  const int Error = Fcntl_Lock(Fd, Position, Type, true);
  Console::Wake_While_Waiting(false);
  return Error;
}

// Opens the lock file in place as the directory's (made when missing,
// exclusively; never through a link), closing the one open before and so
// letting go of every lock on it. 0, or the errno.
int Open_Lock_File(Directory_Type& Dir) {
  Dir.Lock.Reset();
  const int Flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int Fd = openat(Dir.Fd.Fd, Lock_Name.c_str(), Flags);
  if (Fd < 0 && errno == ENOENT) {
    Fd = openat(Dir.Fd.Fd, Lock_Name.c_str(), Flags | O_CREAT | O_EXCL, 0600);
    if (Fd >= 0) Directory::Added(Dir, Lock_Name);
    else if (errno == EEXIST) Fd = openat(Dir.Fd.Fd, Lock_Name.c_str(), Flags);
  }
  if (Fd < 0) return errno;
  Fd_Type File(Fd);
  struct stat Info {}, Dir_Info {};
  if (fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) return EACCES;
  // Readable by all, writable by whoever may write the directory, also when
  // the directory was opened to a group after the file was made.
  if (Info.st_uid == geteuid() && fstat(Dir.Fd.Fd, &Dir_Info) == 0) {
    const mode_t Wanted = 0444 | (Dir_Info.st_mode & 0222);
    if ((Info.st_mode & 07777) != Wanted) fchmod(Fd, Wanted);
  }
  Dir.Lock = std::move(File);
  Dir.Lock_Device = Info.st_dev;
  Dir.Lock_Inode = Info.st_ino;
  ++Dir.Lock_Generation;
  return 0;
}

// The directory still names the lock file that is open.
bool In_Place(const Directory_Type& Dir) {
  struct stat Named {};
  return fstatat(Dir.Fd.Fd, Lock_Name.c_str(), &Named, AT_SYMLINK_NOFOLLOW) == 0 &&
         Named.st_dev == Dir.Lock_Device && Named.st_ino == Dir.Lock_Inode;
}

// Opens the lock file in place and takes every lock this process holds in the
// directory again on it, waiting for each, in the order of their positions
// (the order in which the program takes them). 0, or the errno; then none is
// held, and the next lock taken there, or Still_In_Place, tries again.
int Move(Directory_Type& Dir) {
  for (int Attempt = 0; Attempt < Move_Attempts; ++Attempt) {
    if (const int Error = Open_Lock_File(Dir)) return Error;
    if (Dir.Locks_Held.empty()) return 0;
    for (const auto& [Position, Type] : Dir.Locks_Held) {
      if (const int Error = Set(Dir.Lock.Fd, Position, Type, true)) {
        Dir.Lock.Reset();
        return Error;
      }
    }
    // Another creator may have been in meanwhile, on the new file.
    if (Dir.Creations_Locked) Dir.Indexed = false;
    if (In_Place(Dir)) return 0;
  }
  Dir.Lock.Reset();
  return EAGAIN;
}

// Takes the lock at Position on the lock file in place. 0, or the errno.
int Acquire(Directory_Type& Dir, off_t Position, short Type, bool Wait) {
  if (!Dir.Lock.Open())
    if (const int Error = Move(Dir)) return Error;
  if (const int Error = Set(Dir.Lock.Fd, Position, Type, Wait)) return Error;
  Dir.Locks_Held[Position] = Type;
  if (In_Place(Dir)) return 0;
  const int Error = Move(Dir);
  if (Error != 0) Dir.Locks_Held.erase(Position);
  return Error;
}

// A record whose lock cannot be taken is not to be written.
[[noreturn]] void Raise_Not_Locked(Directory_Type& Dir, int Error) {
  // A directory that lets no lock file be made there denies the access.
  DOS_Error_Type Literal = Directory::Error_Of(Dir, Error);
  if (Literal == DOS_Error_Type::FILE_NOT_FOUND) Literal = DOS_Error_Type::ACCESS_DENIED;
  Failures::Raise(Directory::Host_Of(Dir, Lock_Name), Literal, Error);
}

void Note_Taken(Lock_Type& Lock, Directory_Type& Dir, off_t Position) {
  Lock.Dir = &Dir;
  Lock.Position = Position;
  Lock.Generation = Dir.Lock_Generation;
}

bool Take(Lock_Type& Lock, const std::string& Dos_Directory, off_t Position) {
  Release(Lock);
  Directory_Type* Dir = nullptr;
  try {
    Dir = &Directory::Of(Dos_Directory);
  } catch (const Failure_Type&) {
    return false;
  }
  if (Acquire(*Dir, Position, F_WRLCK, true) != 0) return false;
  Note_Taken(Lock, *Dir, Position);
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

off_t Process_Position(pid_t Pid) { return Process_Base + Pid; }

void Lock_Record(Lock_Type& Lock, const std::string& Dos_Record_Path) {
  Release(Lock);
  std::string Dos_Directory, Name;
  Directory::Split(Dos_Record_Path, Dos_Directory, Name);
  Directory_Type& Dir = Directory::Of(Dos_Directory);
  if (const int Error = Acquire(Dir, Record_Position(Name), F_WRLCK, true)) Raise_Not_Locked(Dir, Error);
  Note_Taken(Lock, Dir, Record_Position(Name));
}

bool Still_In_Place(Lock_Type& Lock) {
  if (!Lock.Dir) return true;
  Directory_Type& Dir = *Lock.Dir;
  if (Dir.Lock.Open() && In_Place(Dir)) {
    if (Lock.Generation == Dir.Lock_Generation) return true;
  } else if (const int Error = Move(Dir)) {
    Raise_Not_Locked(Dir, Error);
  }
  // Taken again, on the file in place.
  Lock.Generation = Dir.Lock_Generation;
  return false;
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
  if (Lock.Dir->Lock.Open()) Set(Lock.Dir->Lock.Fd, Lock.Position, F_UNLCK, false);
  Lock.Dir->Locks_Held.erase(Lock.Position);
  Lock.Dir = nullptr;
  Lock.Position = -1;
}

bool Hold_Process(Directory_Type& Dir, pid_t Pid) {
  return Acquire(Dir, Process_Position(Pid), F_RDLCK, true) == 0;
}

bool Try_Dead_Process(Directory_Type& Dir, pid_t Pid) {
  const off_t Position = Process_Position(Pid);
  for (int Attempt = 0; Attempt < Move_Attempts; ++Attempt) {
    if (!Dir.Lock.Open() && Move(Dir) != 0) return false;
    // Held, on whichever lock file: the process lives.
    if (Set(Dir.Lock.Fd, Position, F_WRLCK, false) != 0) return false;
    if (In_Place(Dir)) {
      Dir.Locks_Held[Position] = F_WRLCK;
      return true;
    }
    // Free on a lock file no longer in place proves nothing: it may hold its
    // liveness on the one in place.
    Set(Dir.Lock.Fd, Position, F_UNLCK, false);
    if (Move(Dir) != 0) return false;
  }
  return false;
}

void Release_Process(Directory_Type& Dir, pid_t Pid) {
  if (Dir.Lock.Open()) Set(Dir.Lock.Fd, Process_Position(Pid), F_UNLCK, false);
  Dir.Locks_Held.erase(Process_Position(Pid));
}

}  // namespace Locks
