#include "platform/Locks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "platform/Files.h"
#include "platform/Io.h"
#include "platform/Name_Cache.h"

namespace Locks {

namespace {

const std::string Walk_Leaf = ".Walk.Lck";
const std::string Creations_Leaf = ".Create.Lck";
const std::string Name_Prefix = ".Record-";
const std::string Name_Suffix = ".Lck";
// A taker that keeps finding its file replaced gives up and goes on unlocked
// rather than hang; each round means that another holder finished.
constexpr int Attempts = 1000;

// Host directories whose creation lock this process holds.
std::set<std::string> Creating_In;

// Waits for the lock of the whole file. Kernels without open-file-description
// locks get process locks, which serve as well here: a process never holds
// two locks on one file.
bool Wait_For(int Fd) {
  struct flock Whole {};
  Whole.l_type = F_WRLCK;
  Whole.l_whence = SEEK_SET;
  int Command = F_OFD_SETLKW;
  for (;;) {
    if (fcntl(Fd, Command, &Whole) == 0) return true;
    // A hang-up's signal interrupts the wait; the run still finishes what it
    // is writing, so the lock is waited for again.
    if (errno == EINTR) continue;
    if (errno != EINVAL || Command == F_SETLKW) return false;
    Command = F_SETLKW;
  }
}

// Locks the regular file open as Fd once Path still names it; closes Fd otherwise.
enum class Outcome_Type { HELD, REPLACED, FAILED };
Outcome_Type Lock_Open(int Fd, const std::string& Path, bool Follow) {
  struct stat Info {};
  if (fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode) || !Wait_For(Fd)) {
    close(Fd);
    return Outcome_Type::FAILED;
  }
  if (Io::Still_Named(Fd, Path, Follow)) return Outcome_Type::HELD;
  close(Fd);
  return Outcome_Type::REPLACED;
}

void Take_Lock_File(Lock_Type& Lock, const std::string& Directory, const std::string& Leaf) {
  const std::string Path = Name_Cache::Join(Directory, Leaf);
  for (int Attempt = 0; Attempt < Attempts; ++Attempt) {
    int Fd = open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (Fd < 0) return;
    Name_Cache::Added(Directory, Leaf);
    const Outcome_Type Outcome = Lock_Open(Fd, Path, false);
    if (Outcome == Outcome_Type::FAILED) return;
    if (Outcome == Outcome_Type::HELD) {
      Lock.Fd = Fd;
      Lock.Directory = Directory;
      Lock.Leaf = Leaf;
      return;
    }
  }
}

// The entry of Directory that equals Name when case is ignored; "" for none.
std::string Find_In_Any_Case(const std::string& Directory, const std::string& Name) {
  DIR* Stream = opendir(Directory.c_str());
  if (!Stream) return "";
  const std::string Key = Name_Cache::Upper_Case(Name);
  std::string Found;
  while (dirent* Entry = readdir(Stream)) {
    if (Name_Cache::Upper_Case(Entry->d_name) == Key) {
      Found = Entry->d_name;
      break;
    }
  }
  closedir(Stream);
  return Found;
}

// The host directory a DOS directory name stands for, without its separator.
std::string Host_Directory(const std::string& Dos_Directory) {
  if (Dos_Directory.empty()) return ".";
  std::string Host = Files::Host_Path(Dos_Directory);
  while (Host.size() > 1 && Host.back() == '/') Host.pop_back();
  return Host.empty() ? "." : Host;
}

}  // namespace

Lock_Type::~Lock_Type() { Release(*this); }

void Lock_Record(Lock_Type& Lock, const std::string& Dos_Record_Path) {
  Release(Lock);
  const std::size_t Separator = Dos_Record_Path.find_last_of("\\/");
  const std::string Dos_Directory =
      Separator == std::string::npos ? "" : Dos_Record_Path.substr(0, Separator + 1);
  const std::string Name =
      Separator == std::string::npos ? Dos_Record_Path : Dos_Record_Path.substr(Separator + 1);
  if (Name.empty()) return;
  for (int Attempt = 0; Attempt < Attempts; ++Attempt) {
    // Resolved anew each round: the record may have come into being in
    // another spelling meanwhile.
    const std::string Host = Files::Host_Path(Dos_Record_Path);
    int Fd = open(Host.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (Fd >= 0) {
      const Outcome_Type Outcome = Lock_Open(Fd, Host, true);
      if (Outcome == Outcome_Type::FAILED) return;
      if (Outcome == Outcome_Type::HELD) {
        Lock.Fd = Fd;
        return;
      }
      continue;  // replaced or deleted while we waited
    }
    if (errno != ENOENT) return;
    // No record: its name's lock, and it must still be missing once we hold
    // it. That is asked of the directory itself: the listing we resolve names
    // from may not have seen another run create the record in another spelling
    // (unless we hold the creation lock, and nobody else creates).
    const std::string Directory = Host_Directory(Dos_Directory);
    Take_Lock_File(Lock, Directory, Name_Prefix + Name_Cache::Upper_Case(Name) + Name_Suffix);
    if (!Held(Lock)) return;
    const std::string Found = Creating_In.count(Directory) ? Name_Cache::Match(Directory, Name)
                                                           : Find_In_Any_Case(Directory, Name);
    if (Found.empty()) return;
    Name_Cache::Added(Directory, Found);  // so that the record's name resolves to it
    Release(Lock);                        // and lock the record itself
  }
}

void Lock_Walk(Lock_Type& Lock, const std::string& Dos_Directory) {
  Release(Lock);
  Take_Lock_File(Lock, Host_Directory(Dos_Directory), Walk_Leaf);
}

void Lock_Creations(Lock_Type& Lock, const std::string& Dos_Directory) {
  Release(Lock);
  const std::string Directory = Host_Directory(Dos_Directory);
  Take_Lock_File(Lock, Directory, Creations_Leaf);
  if (!Held(Lock)) return;
  Creating_In.insert(Directory);
  // Read before the lock was ours, the listing may lack what another creator made.
  Name_Cache::Forget(Directory);
}

bool Held(const Lock_Type& Lock) { return Lock.Fd >= 0; }

void Release(Lock_Type& Lock) {
  if (Lock.Fd < 0) return;
  if (Lock.Leaf == Creations_Leaf) Creating_In.erase(Lock.Directory);
  if (!Lock.Leaf.empty()) {
    // Removed while still held: a waiter that then gets the old file sees that
    // it is no longer named and takes a new one.
    if (unlink(Name_Cache::Join(Lock.Directory, Lock.Leaf).c_str()) == 0)
      Name_Cache::Removed(Lock.Directory, Lock.Leaf);
  }
  close(Lock.Fd);
  Lock.Fd = -1;
  Lock.Directory.clear();
  Lock.Leaf.clear();
}

}  // namespace Locks
