#include "platform/Directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <map>
#include <memory>

#include "platform/Failures.h"

namespace Directory {

namespace {

// A change within this span after the index was read may carry the time the
// directory had then (a coarse file-system clock): such an index is trusted
// for the names it holds but read again on a miss.
constexpr std::int64_t Racy_Nanoseconds = 100'000'000;

// Upper-cased DOS directory name ("", "FILEUSER\") -> the open directory.
std::map<std::string, std::unique_ptr<Directory_Type>> Opened;
unsigned Waits = 0;

// The directory is still the one its parent holds under its name.
void Check_In_Place(Directory_Type& Dir) {
  if (!Dir.Parent || Dir.Checked == Waits) return;
  struct stat Named {};
  if (Stat(*Dir.Parent, Dir.Real, Named) != 0 || Named.st_dev != Dir.Device ||
      Named.st_ino != Dir.Inode)
    Failures::Raise(Dir.Host, DOS_Error_Type::PATH_NOT_FOUND, ENOENT);
  Dir.Checked = Waits;
}

std::int64_t Nanoseconds(const timespec& Time) {
  return static_cast<std::int64_t>(Time.tv_sec) * 1'000'000'000 + Time.tv_nsec;
}

// ".Vantorix-<pid>.Wrk" or ".Vantorix-<pid>-<n>.Wrk".
bool Is_Work_Name(const std::string& Name) {
  static const std::string Prefix = ".Vantorix-", Suffix = ".Wrk";
  if (Name.size() <= Prefix.size() + Suffix.size() || Name.compare(0, Prefix.size(), Prefix) != 0 ||
      !Name.ends_with(Suffix))
    return false;
  const std::string Middle = Name.substr(Prefix.size(), Name.size() - Prefix.size() - Suffix.size());
  return !Middle.empty() && Middle.find_first_not_of("0123456789-") == std::string::npos &&
         Middle[0] != '-';
}

void Index_Name(Directory_Type& Dir, const std::string& Real) {
  auto [Slot, New] = Dir.Names.emplace(Upper_Case(Real), Real);
  if (!New && Slot->second != Real) Dir.Other_Spellings.insert(Real);
}

void Read_Index(Directory_Type& Dir) {
  std::vector<Name_Type> Ignored;
  Read(Dir, Ignored);
}

// The index may lack a name that another process made.
bool Stale(Directory_Type& Dir) {
  if (!Dir.Indexed) return true;
  if (Dir.Creations_Locked) return false;
  struct stat Info {};
  if (fstat(Dir.Fd.Fd, &Info) != 0) return true;
  return Nanoseconds(Info.st_mtim) != Dir.Indexed_Modified ||
         Dir.Indexed_At < Dir.Indexed_Modified + Racy_Nanoseconds;
}

std::string Look_Up(const Directory_Type& Dir, const std::string& Name) {
  auto Found = Dir.Names.find(Upper_Case(Name));
  if (Found == Dir.Names.end()) return "";
  if (Found->second != Name && Dir.Other_Spellings.count(Name)) return Name;
  return Found->second;
}

}  // namespace

}  // namespace Directory

Directory_Type::~Directory_Type() {
  if (Spare.Open()) unlinkat(Fd.Fd, Spare_Name.c_str(), 0);
}

namespace Directory {

Directory_Type& Of(const std::string& Dos_Directory) {
  std::string Key = Upper_Case(Dos_Directory);
  for (char& Letter : Key)
    if (Letter == '/') Letter = '\\';
  if (Key == "." || Key == ".\\") Key.clear();
  if (!Key.empty() && Key.back() != '\\') Key += '\\';
  auto Found = Opened.find(Key);
  if (Found != Opened.end()) {
    if (Found->second->Parent) Check_In_Place(*Found->second->Parent);
    Check_In_Place(*Found->second);
    return *Found->second;
  }

  auto Dir = std::make_unique<Directory_Type>();
  if (Key.empty()) {
    Dir->Fd = Fd_Type(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Dir->Host.assign(1, '.');  // (GCC 12 at -O3 warns falsely on assigning the literal)
    if (!Dir->Fd.Open()) Failures::Raise_Errno(".", errno);
  } else {
    // The parent first: each component is found in its parent's index.
    const std::size_t Cut = Key.find_last_of('\\', Key.size() - 2);
    const std::string Parent_Key = Cut == std::string::npos ? "" : Key.substr(0, Cut + 1);
    const std::string Leaf = Dos_Directory.substr(
        Cut == std::string::npos ? 0 : Cut + 1, Key.size() - 1 - (Cut == std::string::npos ? 0 : Cut + 1));
    Directory_Type& Parent = Of(Parent_Key);
    std::string Real;
    const int Fd = Open(Parent, Leaf, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, Real);
    Dir->Host = Host_Of(Parent, Real);
    if (Fd < 0) {
      const int Error = errno;
      Failures::Raise(Dir->Host, Error == ENOENT || Error == ENOTDIR ? DOS_Error_Type::PATH_NOT_FOUND
                                                                   : Dos_Error::From_Errno(Error),
                      Error);
    }
    Dir->Fd = Fd_Type(Fd);
    Dir->Parent = &Parent;
    Dir->Real = Real;
    Dir->Follows_Links = false;
    struct stat Info {};
    fstat(Fd, &Info);
    Dir->Device = Info.st_dev;
    Dir->Inode = Info.st_ino;
    Dir->Checked = Waits;
  }
  return *Opened.emplace(Key, std::move(Dir)).first->second;
}

void Split(const std::string& Dos_Name, std::string& Dos_Directory, std::string& Leaf) {
  const std::size_t Cut = Dos_Name.find_last_of("\\/");
  Dos_Directory = Cut == std::string::npos ? "" : Dos_Name.substr(0, Cut + 1);
  Leaf = Cut == std::string::npos ? Dos_Name : Dos_Name.substr(Cut + 1);
}

void Forget_All() { Opened.clear(); }

void Waited() { ++Waits; }

std::string Find(Directory_Type& Dir, const std::string& Name) {
  if (!Dir.Indexed) Read_Index(Dir);
  std::string Real = Look_Up(Dir, Name);
  if (Real.empty() && Stale(Dir)) {
    Read_Index(Dir);
    Real = Look_Up(Dir, Name);
  }
  return Real;
}

int Open(Directory_Type& Dir, const std::string& Name, int Flags, mode_t Mode, std::string& Real) {
  for (int Round = 0; Round < 2; ++Round) {
    Real = Find(Dir, Name);
    const bool Indexed = !Real.empty();
    if (!Indexed) Real = Name;
    // The index is current: a name it lacks is not there to open.
    if (!Indexed && !(Flags & O_CREAT)) {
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

int Stat(const Directory_Type& Dir, const std::string& Real, struct stat& Info) {
  return fstatat(Dir.Fd.Fd, Real.c_str(), &Info, Dir.Follows_Links ? 0 : AT_SYMLINK_NOFOLLOW);
}

void Added(Directory_Type& Dir, const std::string& Real) {
  if (Dir.Indexed) Index_Name(Dir, Real);
}

void Removed(Directory_Type& Dir, const std::string& Real) {
  if (!Dir.Indexed) return;
  if (Dir.Other_Spellings.erase(Real)) return;
  auto Found = Dir.Names.find(Upper_Case(Real));
  if (Found == Dir.Names.end() || Found->second != Real) return;
  // Another spelling of the name, if any, now comes first.
  std::string Next;
  for (const std::string& Other : Dir.Other_Spellings)
    if (Upper_Case(Other) == Found->first) Next = Other;
  if (Next.empty()) {
    Dir.Names.erase(Found);
  } else {
    Found->second = Next;
    Dir.Other_Spellings.erase(Next);
  }
}

DOS_Error_Type Read(Directory_Type& Dir, std::vector<Name_Type>& Names) {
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
    return Error_Of(Dir, Error);
  }
  fstat(Fd, &Info);
  Dir.Names.clear();
  Dir.Other_Spellings.clear();
  Dir.Leftover_Work.clear();
  while (dirent* Entry = readdir(Stream)) {
    const std::string Real = Entry->d_name;
    if (Real == "." || Real == "..") continue;
    Index_Name(Dir, Real);
    if (Is_Work_Name(Real)) Dir.Leftover_Work.push_back(Real);
    Names.push_back({Real, Entry->d_type});
  }
  closedir(Stream);
  Dir.Indexed = true;
  Dir.Indexed_Modified = Nanoseconds(Info.st_mtim);
  Dir.Indexed_At = Nanoseconds(Now);
  return DOS_Error_Type::OK;
}

DOS_Error_Type Error_Of(Directory_Type& Dir, int Errno) {
  if (Errno == ENOENT) {
    struct stat Info {};
    if (fstat(Dir.Fd.Fd, &Info) != 0 || Info.st_nlink == 0) return DOS_Error_Type::PATH_NOT_FOUND;
  }
  return Dos_Error::From_Errno(Errno);
}

std::vector<Directory_Type*> All() {
  std::vector<Directory_Type*> Dirs;
  for (auto& [Key, Dir] : Opened) Dirs.push_back(Dir.get());
  return Dirs;
}

std::string Host_Of(const Directory_Type& Dir, const std::string& Name) {
  if (Dir.Host == ".") return Name;
  std::string Host = Dir.Host;
  Host += '/';
  Host += Name;
  return Host;
}

std::string Upper_Case(std::string Text) {
  for (char& Letter : Text)
    if (Letter >= 'a' && Letter <= 'z') Letter = static_cast<char>(Letter - 'a' + 'A');
  return Text;
}

}  // namespace Directory
