#include "platform/Locks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>

#include "platform/Console.h"
#include "platform/Directory.h"
#include "platform/Failures.h"

namespace Locks {

// The lock file in place, once opened: the file it is, how many this process
// has used here, and each lock this process holds in it (position -> F_RDLCK
// or F_WRLCK), to take again on a lock file that replaced it.
struct Lock_File_Type {
  Directory_Type& Dir;
  Fd_Type Fd;
  dev_t Device = 0;
  ino_t Inode = 0;
  unsigned Generation = 0;
  std::map<off_t, short> Held;

  explicit Lock_File_Type(Directory_Type& Dir) : Dir(Dir) {}
};

namespace {

const std::string Lock_Name = ".Vantorix.Lck";
// The positions lie far apart so that no two kinds can meet: pids stay below
// 2^22 (the kernel's limit), far under the distance of 2^32 - 2^20 between the
// liveness bytes and the records', and a record's hash is below 2^31.
constexpr off_t Walk_Position = 0;
constexpr off_t Creations_Position = 1;
constexpr off_t Process_Base = off_t{1} << 20;
constexpr off_t Record_Base = off_t{1} << 32;
// Lock files found replaced one after another while this process takes its
// locks again: a SysOp clearing dot files replaces it once or twice; a
// hundred times in a row is something that keeps replacing it.
constexpr int Move_Attempts = 100;

void Drop_All();

// Never ended with the statics: the directories' registry drops it, while
// they are still open (Directory::On_Forget).
std::map<Directory_Type*, Lock_File_Type>& Lock_Files() {
  static auto* const Files = [] {
    Directory::On_Forget(&Drop_All);
    return new std::map<Directory_Type*, Lock_File_Type>;
  }();
  return *Files;
}

void Drop_All() { Lock_Files().clear(); }

Lock_File_Type& File_Of(Directory_Type& Dir) { return Lock_Files().try_emplace(&Dir, Dir).first->second; }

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
int Open_Lock_File(Lock_File_Type& Lock) {
  Directory_Type& Dir = Lock.Dir;
  Lock.Fd.Reset();
  const int Flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int Fd = openat(Dir.Fd.Fd, Lock_Name.c_str(), Flags);
  if (Fd < 0 && errno == ENOENT) {
    Fd = Directory::Create_New(Dir, Lock_Name, Flags, 0600);
    if (Fd < 0 && errno == EEXIST) Fd = openat(Dir.Fd.Fd, Lock_Name.c_str(), Flags);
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
  Lock.Fd = std::move(File);
  Lock.Device = Info.st_dev;
  Lock.Inode = Info.st_ino;
  ++Lock.Generation;
  return 0;
}

// The directory still names the lock file that is open.
bool In_Place(const Lock_File_Type& Lock) {
  struct stat Named {};
  return fstatat(Lock.Dir.Fd.Fd, Lock_Name.c_str(), &Named, AT_SYMLINK_NOFOLLOW) == 0 &&
         Named.st_dev == Lock.Device && Named.st_ino == Lock.Inode;
}

// Opens the lock file in place and takes every lock this process holds in the
// directory again on it, waiting for each, in the order of their positions
// (the order in which the program takes them). 0, or the errno; then none is
// held, and the next lock taken there, or Still_In_Place, tries again.
int Move(Lock_File_Type& Lock) {
  for (int Attempt = 0; Attempt < Move_Attempts; ++Attempt) {
    if (const int Error = Open_Lock_File(Lock)) return Error;
    if (Lock.Held.empty()) return 0;
    for (const auto& [Position, Type] : Lock.Held) {
      if (const int Error = Set(Lock.Fd.Fd, Position, Type, true)) {
        Lock.Fd.Reset();
        return Error;
      }
    }
    // Another creator may have been in meanwhile, on the new file.
    if (Lock.Dir.Sole_Creator) Directory::Trust_Index(Lock.Dir, true);
    if (In_Place(Lock)) return 0;
  }
  Lock.Fd.Reset();
  return EAGAIN;
}

// Takes the lock at Position on the lock file in place. 0, or the errno.
int Acquire(Lock_File_Type& Lock, off_t Position, short Type, bool Wait) {
  if (!Lock.Fd.Open())
    if (const int Error = Move(Lock)) return Error;
  if (const int Error = Set(Lock.Fd.Fd, Position, Type, Wait)) return Error;
  Lock.Held[Position] = Type;
  if (In_Place(Lock)) return 0;
  const int Error = Move(Lock);
  if (Error != 0) Lock.Held.erase(Position);
  return Error;
}

// A record whose lock cannot be taken is not to be written.
[[noreturn]] void Raise_Not_Locked(Directory_Type& Dir, int Error) {
  // A directory that lets no lock file be made there denies the access.
  DOS_Error_Type Literal = Directory::Error_Of(Dir, Error);
  if (Literal == DOS_Error_Type::FILE_NOT_FOUND) Literal = DOS_Error_Type::ACCESS_DENIED;
  Failures::Raise(Directory::Host_Of(Dir, Lock_Name), Literal, Error);
}

void Note_Taken(Lock_Type& Lock, Lock_File_Type& File, off_t Position) {
  Lock.File = &File;
  Lock.Position = Position;
  Lock.Generation = File.Generation;
}

// Takes a lock that the holder may go without: false when it cannot be had,
// the directory missing among the reasons.
bool Take(Lock_Type& Lock, Directory_Type* Dir, off_t Position) {
  Release(Lock);
  if (!Dir) return false;
  Lock_File_Type& File = File_Of(*Dir);
  if (Acquire(File, Position, F_WRLCK, true) != 0) return false;
  Note_Taken(Lock, File, Position);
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
  Lock_File_Type& File = File_Of(Dir);
  if (const int Error = Acquire(File, Record_Position(Name), F_WRLCK, true)) Raise_Not_Locked(Dir, Error);
  Note_Taken(Lock, File, Record_Position(Name));
}

bool Still_In_Place(Lock_Type& Lock) {
  if (!Lock.File) return true;
  Lock_File_Type& File = *Lock.File;
  if (File.Fd.Open() && In_Place(File)) {
    if (Lock.Generation == File.Generation) return true;
  } else if (const int Error = Move(File)) {
    Raise_Not_Locked(File.Dir, Error);
  }
  // Taken again, on the file in place.
  Lock.Generation = File.Generation;
  return false;
}

void Lock_Walk(Lock_Type& Lock, const std::string& Dos_Directory) {
  Directory::Missing_Type Why;
  Take(Lock, Directory::If_There(Dos_Directory, Why), Walk_Position);
}

void Lock_Creations(Lock_Type& Lock, const std::string& Dos_Directory) {
  Release(Lock);
  Directory::Missing_Type Why;
  Directory_Type* Dir = Directory::If_There(Dos_Directory, Why);
  // Held already by an outer holder of this process: nothing to take.
  if (!Dir || Dir->Sole_Creator) return;
  if (!Take(Lock, Dir, Creations_Position)) return;
  Directory::Trust_Index(*Dir, true);
}

void Release(Lock_Type& Lock) {
  if (!Lock.File) return;
  Lock_File_Type& File = *Lock.File;
  if (Lock.Position == Creations_Position) Directory::Trust_Index(File.Dir, false);
  if (File.Fd.Open()) Set(File.Fd.Fd, Lock.Position, F_UNLCK, false);
  File.Held.erase(Lock.Position);
  Lock.File = nullptr;
  Lock.Position = -1;
}

bool Hold_Process(Directory_Type& Dir, pid_t Pid) {
  return Acquire(File_Of(Dir), Process_Position(Pid), F_RDLCK, true) == 0;
}

bool Try_Dead_Process(Directory_Type& Dir, pid_t Pid) {
  Lock_File_Type& File = File_Of(Dir);
  const off_t Position = Process_Position(Pid);
  for (int Attempt = 0; Attempt < Move_Attempts; ++Attempt) {
    if (!File.Fd.Open() && Move(File) != 0) return false;
    // Held, on whichever lock file: the process lives.
    if (Set(File.Fd.Fd, Position, F_WRLCK, false) != 0) return false;
    if (In_Place(File)) {
      File.Held[Position] = F_WRLCK;
      return true;
    }
    // Free on a lock file no longer in place proves nothing: it may hold its
    // liveness on the one in place.
    Set(File.Fd.Fd, Position, F_UNLCK, false);
    if (Move(File) != 0) return false;
  }
  return false;
}

void Release_Process(Directory_Type& Dir, pid_t Pid) {
  Lock_File_Type& File = File_Of(Dir);
  if (File.Fd.Open()) Set(File.Fd.Fd, Process_Position(Pid), F_UNLCK, false);
  File.Held.erase(Process_Position(Pid));
}

}  // namespace Locks
