#include "platform/Directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "platform/Failures.h"

namespace Directory {

namespace {

// A change within this span after the index was read may carry the time the
// directory had then: Linux stamps a directory from a clock that ticks every
// few milliseconds, and a network file system may take the server's, coarser
// still. A tenth of a second covers both with room to spare, and costs a
// second read only of an index read that soon after a change.
constexpr std::int64_t Racy_Nanoseconds = 100'000'000;

// The open directories, and who keeps state on them (Files, Locks). Made
// before main, it ends after every object made later (a replacement kept in a
// function's static among them), and first has that state dropped while the
// directories are still open: a kept work file is removed then.
struct Registry_Type {
  // Upper-cased DOS directory name ("", "FILEUSER\") -> the open directory.
  std::map<std::string, std::unique_ptr<Directory_Type>> Opened;
  std::vector<void (*)()> Droppers;

  void Forget() {
    for (void (*Drop)() : Droppers) Drop();
    Opened.clear();
  }
  ~Registry_Type() { Forget(); }
};

Registry_Type The_Registry;

Registry_Type& Registry() { return The_Registry; }

std::map<std::string, std::unique_ptr<Directory_Type>>& Opened() { return Registry().Opened; }

std::int64_t Nanoseconds(const timespec& Time) {
  return static_cast<std::int64_t>(Time.tv_sec) * 1'000'000'000 + Time.tv_nsec;
}

// The directory's modification time; -1 when it cannot be told.
std::int64_t Time_Of(const Directory_Type& Dir) {
  struct stat Info {};
  return fstat(Dir.Fd.Fd, &Info) == 0 ? Nanoseconds(Info.st_mtim) : -1;
}

// The directory is still the one its parent holds under its name; false
// (Why says so) when it is not.
bool Check_In_Place(Directory_Type& Dir, Missing_Type& Why) {
  if (!Dir.Parent || !Dir.To_Check) return true;
  struct stat Named {};
  if (Stat(*Dir.Parent, Dir.Real, Named) != 0 || Named.st_dev != Dir.Device || Named.st_ino != Dir.Inode) {
    Why = {Dir.Host, DOS_Error_Type::PATH_NOT_FOUND, ENOENT};
    return false;
  }
  Dir.To_Check = false;
  return true;
}

// The first spelling seen keeps the slot. "Foo.txt" followed by "FOO.TXT" leaves FOO.TXT ->
// "Foo.txt" in Names and puts "FOO.TXT" in Other_Spellings.
void Index_Name(Directory_Type& Dir, const std::string& Real) {
  auto [Slot, New] = Dir.Names.emplace(Upper_Case(Real), Real);
  if (!New && Slot->second != Real) Dir.Other_Spellings.insert(Real);
}

// An unread index needs nothing, as its first read will see the file. Indexed_Modified stays
// unchanged, so a later miss can still cause a read.
void Added(Directory_Type& Dir, const std::string& Real) {
  if (Dir.Indexed) Index_Name(Dir, Real);
}

void Removed(Directory_Type& Dir, const std::string& Real) {
  if (!Dir.Indexed) return;
  if (Dir.Other_Spellings.erase(Real)) return;
  auto Found = Dir.Names.find(Upper_Case(Real));
  // The slot belongs to a different spelling, whose file still exists.
  if (Found == Dir.Names.end() || Found->second != Real) return;
  // Another spelling of the name, if any, now comes first.
  std::string Next;
  for (const std::string& Other : Dir.Other_Spellings)
    if (Upper_Case(Other) == Found->first) Next = Other;
  if (Next.empty()) {
    Dir.Names.erase(Found);
  } else {
    // The promoted spelling leaves the set, so that each spelling is held in one place only.
    Found->second = Next;
    Dir.Other_Spellings.erase(Next);
  }
}

void Read_Index(Directory_Type& Dir) {
  std::vector<Name_Type> Ignored;
  Read(Dir, Ignored);
}

// The index may lack a name that another process made.
bool Stale(const Directory_Type& Dir) {
  if (!Dir.Indexed) return true;
  if (Dir.Sole_Creator) return false;
  const std::int64_t Now = Time_Of(Dir);
  return Now < 0 || Now != Dir.Indexed_Modified || !Dir.Settled;
}

std::string Look_Up(const Directory_Type& Dir, const std::string& Name) {
  auto Found = Dir.Names.find(Upper_Case(Name));
  if (Found == Dir.Names.end()) return "";
  if (Found->second != Name && Dir.Other_Spellings.count(Name)) return Name;
  return Found->second;
}

// A change of ours, made between the construction and Done: the directory's
// time before it, looked at only where the index needs it.
struct Change_Type {
  Directory_Type& Dir;
  std::int64_t Before;
  explicit Change_Type(Directory_Type& Dir)
      : Dir(Dir), Before(Dir.Indexed && !Dir.Sole_Creator && Dir.Settled ? Time_Of(Dir) : -1) {}
  // The change was made: the index keeps its trust when nothing else moved the
  // directory's time since it was current.
  void Done() {
    if (Dir.Sole_Creator) return;
    const std::int64_t After = Time_Of(Dir);
    Dir.Own_Change = After;
    if (Before >= 0 && Before == Dir.Indexed_Modified && After >= 0) Dir.Indexed_Modified = After;
  }
};

// ENOENT and ENOTDIR on the way to a directory: it is not there.
DOS_Error_Type Missing_Error(int Error) {
  return Error == ENOENT || Error == ENOTDIR ? DOS_Error_Type::PATH_NOT_FOUND : Dos_Error::From_Errno(Error);
}

std::string Key_Of(const std::string& Dos_Directory) {
  std::string Key = Upper_Case(Dos_Directory);
  for (char& Letter : Key)
    if (Letter == '/') Letter = '\\';
  if (Key == "." || Key == ".\\") Key.clear();
  if (!Key.empty() && Key.back() != '\\') Key += '\\';
  return Key;
}

// The working directory, opened anew.
Directory_Type* Open_Working(Missing_Type& Why) {
  auto Dir = std::make_unique<Directory_Type>();
  Dir->Fd = Fd_Type(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  Dir->Host.assign(1, '.');  // (GCC 12 at -O3 warns falsely on assigning the literal)
  if (!Dir->Fd.Open()) {
    Why = {".", Dos_Error::From_Errno(errno), errno};
    return nullptr;
  }
  return Opened().emplace("", std::move(Dir)).first->second.get();
}

// The directory of Key ("FILEUSER\"), spelt Dos_Directory, opened anew: each
// component is found in its parent's index, the parent first.
Directory_Type* Open_Below(const std::string& Key, const std::string& Dos_Directory, Missing_Type& Why) {
  const std::size_t Cut = Key.find_last_of('\\', Key.size() - 2);
  const std::size_t First = Cut == std::string::npos ? 0 : Cut + 1;
  Directory_Type* Parent = If_There(Cut == std::string::npos ? "" : Key.substr(0, Cut + 1), Why);
  if (!Parent) return nullptr;
  auto Dir = std::make_unique<Directory_Type>();
  std::string Real;
  const int Fd = Open(*Parent, Dos_Directory.substr(First, Key.size() - 1 - First), O_RDONLY | O_DIRECTORY | O_CLOEXEC,
                      Real);
  Dir->Host = Host_Of(*Parent, Real);
  if (Fd < 0) {
    Why = {Dir->Host, Missing_Error(errno), errno};
    return nullptr;
  }
  Dir->Fd = Fd_Type(Fd);
  Dir->Parent = Parent;
  Dir->Real = Real;
  Dir->Follows_Links = false;
  struct stat Info {};
  fstat(Fd, &Info);
  Dir->Device = Info.st_dev;
  Dir->Inode = Info.st_ino;
  return Opened().emplace(Key, std::move(Dir)).first->second.get();
}

}  // namespace

Directory_Type* If_There(const std::string& Dos_Directory, Missing_Type& Why) {
  const std::string Key = Key_Of(Dos_Directory);
  auto Found = Opened().find(Key);
  if (Found == Opened().end()) return Key.empty() ? Open_Working(Why) : Open_Below(Key, Dos_Directory, Why);
  Directory_Type& Dir = *Found->second;
  if (Dir.Parent && !Check_In_Place(*Dir.Parent, Why)) return nullptr;
  if (!Check_In_Place(Dir, Why)) return nullptr;
  return &Dir;
}

Directory_Type& Of(const std::string& Dos_Directory) {
  Missing_Type Why;
  Directory_Type* Dir = If_There(Dos_Directory, Why);
  if (!Dir) Failures::Raise(Why.Host, Why.Error, Why.Errno);
  return *Dir;
}

void Split(const std::string& Dos_Name, std::string& Dos_Directory, std::string& Leaf) {
  const std::size_t Cut = Dos_Name.find_last_of("\\/");
  Dos_Directory = Cut == std::string::npos ? "" : Dos_Name.substr(0, Cut + 1);
  Leaf = Cut == std::string::npos ? Dos_Name : Dos_Name.substr(Cut + 1);
}

void Forget_All() { Registry().Forget(); }

void On_Forget(void (*Drop)()) { Registry().Droppers.push_back(Drop); }

void Look_Again() {
  for (auto& [Key, Dir] : Opened()) Dir->To_Check = true;
}

// A hit is returned without touching the disk, so the file may already be gone; Open copes with
// that. A call reads the directory at most twice.
std::string Find(Directory_Type& Dir, const std::string& Name) {
  if (!Dir.Indexed) Read_Index(Dir);
  std::string Real = Look_Up(Dir, Name);
  if (Real.empty() && Stale(Dir)) {
    Read_Index(Dir);
    Real = Look_Up(Dir, Name);
  }
  return Real;
}

namespace {

// Open and Create: the name found, or as spelt when Creating.
int Open_Found(Directory_Type& Dir, const std::string& Name, int Flags, mode_t Mode, std::string& Real) {
  const bool Creating = (Flags & O_CREAT) != 0;
  for (int Round = 0; Round < 2; ++Round) {
    Real = Find(Dir, Name);
    const bool Indexed = !Real.empty();
    if (!Indexed) Real = Name;
    // The index is current: a name it lacks is not there to open.
    if (!Indexed && !Creating) {
      errno = ENOENT;
      return -1;
    }
    const int Fd = openat(Dir.Fd.Fd, Real.c_str(), Dir.Follows_Links ? Flags : Flags | O_NOFOLLOW, Mode);
    if (Fd >= 0 || errno != ENOENT || !Indexed) return Fd;
    // Gone behind our back (another node's purge): look again.
    Removed(Dir, Real);
  }
  errno = ENOENT;
  return -1;
}

}  // namespace

int Open(Directory_Type& Dir, const std::string& Name, int Flags, std::string& Real) {
  return Open_Found(Dir, Name, Flags & ~O_CREAT, 0, Real);
}

int Create(Directory_Type& Dir, const std::string& Name, int Flags, mode_t Mode, std::string& Real) {
  Change_Type Change(Dir);
  const int Fd = Open_Found(Dir, Name, Flags | O_CREAT, Mode, Real);
  if (Fd < 0) return Fd;
  Added(Dir, Real);
  Change.Done();
  return Fd;
}

int Create_New(Directory_Type& Dir, const std::string& Name, int Flags, mode_t Mode) {
  Change_Type Change(Dir);
  const int Fd = openat(Dir.Fd.Fd, Name.c_str(), Flags | O_CREAT | O_EXCL | O_NOFOLLOW, Mode);
  if (Fd < 0) return Fd;
  Added(Dir, Name);
  Change.Done();
  return Fd;
}

int Create_Unnamed(Directory_Type& Dir, int Flags, mode_t Mode) {
  // Named later through /proc/self/fd (linkat of an unnamed file by its
  // descriptor alone needs a privilege): without /proc, none is made.
  static const bool Nameable = faccessat(AT_FDCWD, "/proc/self/fd", X_OK, 0) == 0;
  if (!Nameable) {
    errno = ENOSYS;
    return -1;
  }
  return openat(Dir.Fd.Fd, ".", Flags | O_TMPFILE, Mode);
}

int Link(Directory_Type& Dir, int Fd, const std::string& Name) {
  char Path[64];
  std::snprintf(Path, sizeof Path, "/proc/self/fd/%d", Fd);
  Change_Type Change(Dir);
  if (linkat(AT_FDCWD, Path, Dir.Fd.Fd, Name.c_str(), AT_SYMLINK_FOLLOW) != 0) return -1;
  Added(Dir, Name);
  Change.Done();
  return 0;
}

int Unlink(Directory_Type& Dir, const std::string& Real) {
  Change_Type Change(Dir);
  if (unlinkat(Dir.Fd.Fd, Real.c_str(), 0) != 0) return -1;
  Removed(Dir, Real);
  Change.Done();
  return 0;
}

int Rename(Directory_Type& From, const std::string& Old_Real, Directory_Type& To, const std::string& New_Name,
           bool Replace) {
  Change_Type Leaving(From);
  std::optional<Change_Type> Arriving;
  if (&To != &From) Arriving.emplace(To);
  int Result = 0;
  if (Replace) {
    Result = renameat(From.Fd.Fd, Old_Real.c_str(), To.Fd.Fd, New_Name.c_str());
  } else {
    Result = renameat2(From.Fd.Fd, Old_Real.c_str(), To.Fd.Fd, New_Name.c_str(), RENAME_NOREPLACE);
    // A file system without RENAME_NOREPLACE: the look for New_Name before must do.
    if (Result != 0 && errno == EINVAL) Result = renameat(From.Fd.Fd, Old_Real.c_str(), To.Fd.Fd, New_Name.c_str());
  }
  if (Result != 0) return Result;
  Removed(From, Old_Real);
  Added(To, New_Name);
  Leaving.Done();
  if (Arriving) Arriving->Done();
  return 0;
}

int Exchange(Directory_Type& Dir, const std::string& A, const std::string& B) {
  Change_Type Change(Dir);
  if (renameat2(Dir.Fd.Fd, A.c_str(), Dir.Fd.Fd, B.c_str(), RENAME_EXCHANGE) != 0) return -1;
  Change.Done();
  return 0;
}

int Stat(const Directory_Type& Dir, const std::string& Real, struct stat& Info) {
  return fstatat(Dir.Fd.Fd, Real.c_str(), &Info, Dir.Follows_Links ? 0 : AT_SYMLINK_NOFOLLOW);
}

void Trust_Index(Directory_Type& Dir, bool Sole_Creator) {
  Dir.Sole_Creator = Sole_Creator;
  // Read before, the index may lack what another creator made.
  if (Sole_Creator) Dir.Indexed = false;
}

int Read(Directory_Type& Dir, std::vector<Name_Type>& Names) {
  Names.clear();
  struct stat Info {};
  timespec Now{};
  clock_gettime(CLOCK_REALTIME, &Now);
  // A description of its own: the directory's descriptor keeps no position.
  const int Fd = openat(Dir.Fd.Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* Stream = Fd < 0 ? nullptr : fdopendir(Fd);
  if (!Stream) {
    const int Error = errno;
    if (Fd >= 0) close(Fd);
    return Error;
  }
  fstat(Fd, &Info);
  Dir.Names.clear();
  Dir.Other_Spellings.clear();
  Dir.Dot_Names.clear();
  while (dirent* Entry = readdir(Stream)) {
    const std::string Real = Entry->d_name;
    if (Real == "." || Real == "..") continue;
    Index_Name(Dir, Real);
    if (Real[0] == '.') Dir.Dot_Names.push_back(Real);
    Names.push_back({Real, Entry->d_type});
  }
  closedir(Stream);
  Dir.Indexed = true;
  Dir.Indexed_Modified = Nanoseconds(Info.st_mtim);
  Dir.Settled = Nanoseconds(Now) >= Dir.Indexed_Modified + Racy_Nanoseconds || Dir.Indexed_Modified == Dir.Own_Change;
  return 0;
}

DOS_Error_Type Error_Of(Directory_Type& Dir, int Errno) {
  if (Errno == ENOENT) {
    struct stat Info {};
    // An open descriptor outlives the removal of its directory; a link count of 0 reveals it.
    if (fstat(Dir.Fd.Fd, &Info) != 0 || Info.st_nlink == 0) return DOS_Error_Type::PATH_NOT_FOUND;
  }
  return Dos_Error::From_Errno(Errno);
}

std::string Host_Of(const Directory_Type& Dir, const std::string& Name) {
  if (Dir.Host == ".") return Name;
  std::string Host = Dir.Host;
  Host += '/';
  Host += Name;
  return Host;
}

// Only ASCII letters change and the length never does, which Of relies on for its offsets.
std::string Upper_Case(std::string Text) {
  for (char& Letter : Text)
    if (Letter >= 'a' && Letter <= 'z') Letter = static_cast<char>(Letter - 'a' + 'A');
  return Text;
}

}  // namespace Directory
