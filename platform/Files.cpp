// Text and record files, and the replacement of a file written whole.
#include "platform/Files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "platform/Directory.h"
#include "platform/Failures.h"
#include "platform/Io.h"
#include "platform/Locks.h"

namespace Files {

namespace {

constexpr std::size_t Block_Size = 64 * 1024;
constexpr char Ctrl_Z = 26;
constexpr int Work_Attempts = 64;

using Kind_Type = Text_File_Type::Kind_Type;

// The permission bits a new file gets: 0666 less the umask, read once.
mode_t Created_Mode() {
  static const mode_t Mode = [] {
    const mode_t Mask = umask(0);
    umask(Mask);
    return static_cast<mode_t>(0666 & ~Mask);
  }();
  return Mode;
}

// The pid, read once per process; a forked child reads its own.
pid_t Cached_Pid = 0;
pid_t Own_Pid() {
  static const bool Reset_In_Children = pthread_atfork(nullptr, nullptr, [] { Cached_Pid = 0; }) == 0;
  (void)Reset_In_Children;
  if (Cached_Pid == 0) Cached_Pid = getpid();
  return Cached_Pid;
}

// The DOS literal of a failed read: one without a literal of its own is READ_ERROR.
DOS_Error_Type Read_Error_Of(int Errno) {
  const DOS_Error_Type Literal = Dos_Error::From_Errno(Errno);
  return Literal == DOS_Error_Type::UNKNOWN_ERROR ? DOS_Error_Type::READ_ERROR : Literal;
}

// Opens an existing regular file to read: a directory cannot be named as a
// file, and a FIFO or a device in a file's place would block or never end
// (O_NONBLOCK only keeps the open itself from waiting). With Writable, it is
// opened for writing too when that may be; Writable says whether it was.
Fd_Type Open_Existing(const std::string& Dos_Name, std::string& Host, struct stat& Info,
                      bool* Writable = nullptr, bool Missing_Is_None = false,
                      Directory_Type** Where = nullptr, std::string* Named = nullptr) {
  std::string Dos_Directory, Leaf, Real;
  Directory::Split(Dos_Name, Dos_Directory, Leaf);
  Directory_Type& Dir = Directory::Of(Dos_Directory);
  if (Where) *Where = &Dir;
  Fd_Type Fd;
  if (Writable) {
    Fd = Fd_Type(Directory::Open(Dir, Leaf, O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0, Real));
    *Writable = Fd.Open();
  }
  if (!Fd.Open()) Fd = Fd_Type(Directory::Open(Dir, Leaf, O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0, Real));
  Host = Directory::Host_Of(Dir, Real);
  if (Named) *Named = Real;
  if (!Fd.Open()) {
    const int Error = errno;
    if (Error == ENOENT && Missing_Is_None) return Fd;
    Failures::Raise(Host, Directory::Error_Of(Dir, Error), Error);
  }
  if (fstat(Fd.Fd, &Info) != 0) Failures::Raise_Errno(Host, errno);
  if (S_ISDIR(Info.st_mode)) throw Name_Error_Type(Host, DOS_Error_Type::ACCESS_DENIED, EISDIR);
  if (!S_ISREG(Info.st_mode)) throw Failure_Type(Host, DOS_Error_Type::ACCESS_DENIED, 0);
  return Fd;
}

// Appends the next block of Fd to Buffer; how many bytes came (0 at the end).
// Read into a block of its own, so that a small file does not cost a cleared
// block of Block_Size in its buffer per read.
std::size_t Append_Block(int Fd, const std::string& Host, std::string& Buffer) {
  static char Block[Block_Size];
  ssize_t Count;
  do Count = read(Fd, Block, Block_Size);
  while (Count < 0 && errno == EINTR);
  if (Count < 0) Failures::Raise(Host, Read_Error_Of(errno), errno);
  Buffer.append(Block, static_cast<std::size_t>(Count));
  return static_cast<std::size_t>(Count);
}

// Appends the next block of the file to the buffer, dropping what was
// delivered; false at the end. The file ends where it ended when it was
// opened: a short read there needs no second read to be sure.
bool Fill(Text_File_Type& File) {
  if (File.At_End) return false;
  File.Buffer.erase(0, File.Next);
  File.Buffer_Offset += File.Next;
  File.Next = 0;
  const std::size_t Count = Append_Block(File.Fd.Fd, File.Host, File.Buffer);
  const std::uint64_t Read_So_Far = File.Buffer_Offset + File.Buffer.size();
  if (Count == 0 || (Count < Block_Size && Read_So_Far >= File.Size_At_Open)) File.At_End = true;
  return Count > 0;
}

void Add(Line_Type& Line, std::string_view Bytes) {
  if (Line.Head.size() < Head_Limit) Line.Head.append(Bytes.substr(0, Head_Limit - Line.Head.size()));
  const std::size_t Kept = Bytes.find_last_not_of(std::string_view(" \t\0", 3));
  if (Kept != std::string_view::npos) Line.Trimmed = Line.Length + Kept + 1;
  Line.Length += Bytes.size();
}

// Bytes whose meaning depends on what follows: a CR (part of the line end
// before an LF or the end of the file) and a run of Ctrl-Z (the end-of-file
// mark when nothing else follows). Once something else follows, they are
// characters of the line.
struct Held_Type {
  bool CR = false;
  std::uint64_t Ctrl_Zs = 0;
};

void Release(Line_Type& Line, Held_Type& Held) {
  if (Held.CR) Add(Line, "\r");
  static const std::string Run(Block_Size, Ctrl_Z);
  for (; Held.Ctrl_Zs > 0; Held.Ctrl_Zs -= std::min<std::uint64_t>(Held.Ctrl_Zs, Block_Size))
    Add(Line, std::string_view(Run).substr(0, std::min<std::uint64_t>(Held.Ctrl_Zs, Block_Size)));
  Held = Held_Type{};
}

bool Read_Next(Text_File_Type& File, Line_Type& Line) {
  Line = Line_Type{};
  if (File.Marked) return false;
  Held_Type Held;
  bool Started = false;  // a byte of the line, or of its end, was read
  bool Only_Ctrl_Z = true;
  for (;;) {
    if (File.Next >= File.Buffer.size() && !Fill(File)) break;
    if (!Started) Line.Offset = File.Buffer_Offset + File.Next;
    Started = true;
    const std::string_view Rest(File.Buffer.data() + File.Next, File.Buffer.size() - File.Next);
    std::size_t Special = 0;
    while (Special < Rest.size() && Rest[Special] != '\n' && Rest[Special] != '\r' && Rest[Special] != Ctrl_Z)
      ++Special;
    if (Special == Rest.size()) Special = std::string_view::npos;
    const std::size_t Plain = Special == std::string_view::npos ? Rest.size() : Special;
    if (Plain > 0) {
      Release(Line, Held);
      Add(Line, Rest.substr(0, Plain));
      Only_Ctrl_Z = false;
      File.Next += Plain;
    }
    if (Special == std::string_view::npos) continue;
    const char Byte = Rest[Special];
    ++File.Next;
    if (Byte == Ctrl_Z) {
      ++Held.Ctrl_Zs;
      continue;
    }
    Only_Ctrl_Z = false;
    if (Byte == '\r') {
      Release(Line, Held);
      Held.CR = true;
      continue;
    }
    if (Held.Ctrl_Zs > 0) Release(Line, Held);  // a CR right before the LF is its line end
    Line.End = File.Buffer_Offset + File.Next;
    return true;
  }
  if (!Started) return false;
  if (Held.Ctrl_Zs > 0) File.Marked = true;
  Line.End = File.Buffer_Offset + File.Next;
  return !Only_Ctrl_Z;
}

void Finish(Text_File_Type& File, bool Abandon);

void Write_Buffer(Text_File_Type& File) {
  const int Error = Io::Write_All(File.Fd.Fd, File.Buffer.data(), File.Buffer.size());
  File.Written += File.Buffer.size();
  File.Buffer.clear();
  if (Error != 0) {
    const std::string Host = File.Host;
    Finish(File, true);
    Failures::Raise_Errno(Host, Error);
  }
}

void Start_Writing(Text_File_Type& File, Kind_Type Kind, Fd_Type Fd, const std::string& Host) {
  File.Kind = Kind;
  File.Fd = std::move(Fd);
  File.Host = Host;
  File.Buffer.clear();
}

// Whether nobody else has the file of Fd open, and nobody can open it until
// Fd is closed: a write lease is granted only to a file's only opener, and
// any later open waits for its holder to close. A lease broken by such an
// open would signal SIGIO, whose default ends a process: it is ignored.
// Where leases are not to be had (a network file system), the answer is no.
bool Alone_With(const Fd_Type& Fd) {
  static const bool Ignoring = signal(SIGIO, SIG_IGN) != SIG_ERR;
  (void)Ignoring;
  return fcntl(Fd.Fd, F_SETLEASE, F_WRLCK) == 0;
}

// Gives the kept old file up: a reader may still have it open, and goes on
// reading its bytes.
void Drop_Spare(Directory_Type& Dir) {
  Dir.Spare.Reset();
  if (unlinkat(Dir.Fd.Fd, Dir.Spare_Name.c_str(), 0) == 0) Directory::Removed(Dir, Dir.Spare_Name);
  Dir.Spare_Name.clear();
}

// Before the first work file in a directory: removes the work files of
// processes that are gone, then holds this process's liveness lock there.
void Start_Work_In(Directory_Type& Dir) {
  if (Dir.Writer_Known) return;
  Dir.Writer_Known = true;
  const pid_t Own = Own_Pid();
  std::set<pid_t> Swept;
  for (const std::string& Name : Dir.Leftover_Work) {
    const pid_t Pid = static_cast<pid_t>(std::atol(Name.c_str() + std::string(".Vantorix-").size()));
    if (Pid <= 0 || Swept.count(Pid)) continue;
    Swept.insert(Pid);
    if (!Locks::Try_Dead_Process(Dir, Pid)) continue;
    for (const std::string& Other : Dir.Leftover_Work) {
      const pid_t Its = static_cast<pid_t>(std::atol(Other.c_str() + std::string(".Vantorix-").size()));
      if (Its == Pid && unlinkat(Dir.Fd.Fd, Other.c_str(), 0) == 0) Directory::Removed(Dir, Other);
    }
    if (Pid != Own) Locks::Release_Process(Dir, Pid);
  }
  Dir.Leftover_Work.clear();
  Locks::Hold_Process(Dir, Own);
}

}  // namespace

Text_File_Type& Text_File_Type::operator=(Text_File_Type&& Other) {
  if (this != &Other) {
    Finish(*this, true);
    Kind = std::exchange(Other.Kind, Kind_Type::CLOSED);
    Fd = std::move(Other.Fd);
    Host = std::move(Other.Host);
    Mode = Other.Mode;
    Buffer = std::move(Other.Buffer);
    Next = Other.Next;
    Buffer_Offset = Other.Buffer_Offset;
    Size_At_Open = Other.Size_At_Open;
    At_End = Other.At_End;
    Marked = Other.Marked;
    Ahead = std::move(Other.Ahead);
    Has_Ahead = std::exchange(Other.Has_Ahead, false);
    Device = Other.Device;
    Inode = Other.Inode;
    Dir = Other.Dir;
    Target = std::move(Other.Target);
    Work = std::move(Other.Work);
    Job = std::move(Other.Job);
    Work_Noted = Other.Work_Noted;
    Durability = Other.Durability;
  }
  return *this;
}

Text_File_Type::~Text_File_Type() { Finish(*this, true); }

namespace {

bool Open_Reading(Text_File_Type& File, const std::string& Dos_Name, bool To_Replace, bool Missing_Is_None) {
  Finish(File, true);
  File = Text_File_Type{};
  struct stat Info {};
  std::string Host;
  bool Writable = false;
  Directory_Type* Dir = nullptr;
  std::string Real;
  Fd_Type Fd = Open_Existing(Dos_Name, Host, Info, To_Replace ? &Writable : nullptr, Missing_Is_None, &Dir, &Real);
  if (!Fd.Open()) return false;
  Start_Writing(File, Kind_Type::READING, std::move(Fd), Host);
  File.Dir = Dir;
  File.Target = Real;
  File.Device = Info.st_dev;
  File.Inode = Info.st_ino;
  File.Mode = Info.st_mode & 07777;
  File.Size_At_Open = static_cast<std::uint64_t>(Info.st_size);
  // Rewritten in place as a work file later, it must be ours alone.
  static const uid_t Own_User = geteuid();
  File.Tradable = Writable && Info.st_nlink == 1 && Info.st_uid == Own_User;
  return true;
}

}  // namespace

void Open(Text_File_Type& File, const std::string& Dos_Name) { Open_Reading(File, Dos_Name, false, false); }

bool Still_Current(const Text_File_Type& File) {
  if (File.Kind != Kind_Type::READING || !File.Dir || File.Dir->Creations_Locked) return true;
  struct stat Named {};
  return Directory::Stat(*File.Dir, File.Target, Named) == 0 && Named.st_dev == File.Device &&
         Named.st_ino == File.Inode;
}

bool Open_If_There(Text_File_Type& File, const std::string& Dos_Name, bool To_Replace) {
  return Open_Reading(File, Dos_Name, To_Replace, true);
}

void Create(Text_File_Type& File, const std::string& Dos_Name) {
  Finish(File, true);
  File = Text_File_Type{};
  std::string Dos_Directory, Leaf, Real;
  Directory::Split(Dos_Name, Dos_Directory, Leaf);
  Directory_Type& Dir = Directory::Of(Dos_Directory);
  Fd_Type Fd(Directory::Open(Dir, Leaf, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666, Real));
  const std::string Host = Directory::Host_Of(Dir, Real);
  if (!Fd.Open()) {
    const int Error = errno;
    Failures::Raise(Host, Directory::Error_Of(Dir, Error), Error);
  }
  Directory::Added(Dir, Real);
  Start_Writing(File, Kind_Type::WRITING, std::move(Fd), Host);
}

void Create_Replacement(Text_File_Type& File, const std::string& Dos_Name, Durability_Type Durability,
                        const std::string& Job) {
  Finish(File, true);
  File = Text_File_Type{};
  std::string Dos_Directory, Leaf;
  Directory::Split(Dos_Name, Dos_Directory, Leaf);
  Directory_Type& Dir = Directory::Of(Dos_Directory);
  std::string Target = Directory::Find(Dir, Leaf);
  // A new file keeps the bits it is made with; an old one's are read at the close.
  File.Mode = Target.empty() ? Created_Mode() : 0;
  if (Target.empty()) Target = Leaf;
  const std::string Host = Directory::Host_Of(Dir, Target);
  Start_Work_In(Dir);
  if (Dir.Spare.Open() && !(Dir.Spare_Job == Job && Alone_With(Dir.Spare) && lseek(Dir.Spare.Fd, 0, SEEK_SET) == 0))
    Drop_Spare(Dir);
  if (Dir.Spare.Open()) {
    Start_Writing(File, Kind_Type::REPLACING, std::move(Dir.Spare), Host);
    File.Dir = &Dir;
    File.Target = Target;
    File.Work = std::move(Dir.Spare_Name);
    File.Job = Job;
    File.Work_Size = Dir.Spare_Size;
    File.Work_Mode = Dir.Spare_Mode;
    File.Durability = Durability;
    return;
  }
  static unsigned Serial = 0;
  for (int Attempt = 0; Attempt < Work_Attempts; ++Attempt) {
    const std::string Work =
        ".Vantorix-" + (Job.empty() ? std::to_string(Own_Pid()) : Job) + "-" + std::to_string(++Serial) + ".Wrk";
    Fd_Type Fd(openat(Dir.Fd.Fd, Work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!Fd.Open() && errno == EEXIST) continue;  // a leftover of a same-pid process not yet gone
    if (!Fd.Open()) {
      const int Error = errno;
      Failures::Raise(Host, Directory::Error_Of(Dir, Error), Error);
    }
    Start_Writing(File, Kind_Type::REPLACING, std::move(Fd), Host);
    File.Dir = &Dir;
    File.Target = Target;
    File.Work = Work;
    File.Job = Job;
    File.Work_Mode = Created_Mode();
    File.Durability = Durability;
    return;
  }
  Failures::Raise(Host, DOS_Error_Type::FILE_ALREADY_EXISTS, EEXIST);
}

void Takes_Place_Of(Text_File_Type& File, Text_File_Type& Old, bool Trade) {
  File.Mode = Old.Mode;
  File.Traded = Trade && Old.Tradable && Old.Kind == Kind_Type::READING ? &Old : nullptr;
}

bool End_Of_File(Text_File_Type& File) {
  if (File.Kind != Kind_Type::READING) return true;
  if (!File.Has_Ahead) File.Has_Ahead = Read_Next(File, File.Ahead);
  return !File.Has_Ahead;
}

bool Next_Line(Text_File_Type& File, Line_Type& Line) {
  if (File.Kind != Kind_Type::READING) return false;
  if (!File.Has_Ahead) return Read_Next(File, Line);
  File.Has_Ahead = false;
  Line = std::move(File.Ahead);
  return true;
}

void Read_Part(Text_File_Type& File, const Line_Type& Line, std::uint64_t From, std::uint64_t To,
               const std::function<void(std::string_view)>& Part) {
  To = std::min(To, Line.Length);
  if (From < Line.Head.size()) {
    const std::size_t End = static_cast<std::size_t>(std::min<std::uint64_t>(To, Line.Head.size()));
    if (End > From) Part(std::string_view(Line.Head).substr(From, End - From));
    From = std::max<std::uint64_t>(From, End);
  }
  if (From < To) Read_Range(File, Line.Offset + From, Line.Offset + To, Part);
}

void Read_Range(Text_File_Type& File, std::uint64_t From, std::uint64_t To,
                const std::function<void(std::string_view)>& Part) {
  static char Block[Block_Size];
  while (From < To) {
    const std::size_t Count = static_cast<std::size_t>(std::min<std::uint64_t>(To - From, Block_Size));
    const ssize_t Got = pread(File.Fd.Fd, Block, Count, static_cast<off_t>(From));
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) Failures::Raise(File.Host, Read_Error_Of(errno), errno);
    if (Got == 0) throw End_Error_Type(File.Host, DOS_Error_Type::READ_ERROR, 0);  // cut short meanwhile
    Part(std::string_view(Block, static_cast<std::size_t>(Got)));
    From += static_cast<std::uint64_t>(Got);
  }
}

std::string Get_Line(Text_File_Type& File) {
  Line_Type Line;
  if (!Next_Line(File, Line)) throw End_Error_Type(File.Host + ": end of file");
  if (Line.Whole()) return std::move(Line.Head);
  std::string Text;
  Read_Part(File, Line, 0, Line.Length, [&Text](std::string_view Part) { Text += Part; });
  return Text;
}

void Skip_Line(Text_File_Type& File) {
  Line_Type Line;
  if (!Next_Line(File, Line)) throw End_Error_Type(File.Host + ": end of file");
}

void Put(Text_File_Type& File, std::string_view Text) {
  if (File.Kind != Kind_Type::WRITING && File.Kind != Kind_Type::REPLACING)
    throw Failure_Type(File.Host, DOS_Error_Type::INVALID_HANDLE, 0);
  File.Buffer += Text;
  if (File.Buffer.size() >= Block_Size) Write_Buffer(File);
}

void Put_Line(Text_File_Type& File, std::string_view Text) {
  Put(File, Text);
  Put(File, "\r\n");
}

namespace {

// The permission bits the replacement takes: the old file's, or those it was made with.
int Set_Mode(Text_File_Type& File) {
  mode_t Wanted = File.Mode;
  if (Wanted == 0) {
    struct stat Old {};
    Wanted = Directory::Stat(*File.Dir, File.Target, Old) == 0 && !S_ISLNK(Old.st_mode) ? Old.st_mode & 07777
                                                                                         : Created_Mode();
  }
  if (Wanted != File.Work_Mode && fchmod(File.Fd.Fd, Wanted) != 0) return errno;
  return 0;
}

// Exchanges the names of the written work file and the target, so that the
// old file is the next work file; false when that cannot be done here.
bool Trade(Text_File_Type& File) {
  Text_File_Type& Old = *File.Traded;
  Directory_Type& Dir = *File.Dir;
  if (renameat2(Dir.Fd.Fd, File.Work.c_str(), Dir.Fd.Fd, File.Target.c_str(), RENAME_EXCHANGE) != 0) return false;
  Dir.Spare = std::move(Old.Fd);
  Dir.Spare_Name = File.Work;
  Dir.Spare_Job = File.Job;
  Dir.Spare_Size = Old.Size_At_Open;
  Dir.Spare_Mode = Old.Mode;
  Old.Kind = Kind_Type::CLOSED;
  return true;
}

// Renames the written work file over its target; 0 or the errno.
int Commit(Text_File_Type& File, const Before_Rename_Type* Before_Rename) {
  Directory_Type& Dir = *File.Dir;
  int Error = Io::Write_All(File.Fd.Fd, File.Buffer.data(), File.Buffer.size());
  File.Written += File.Buffer.size();
  File.Buffer.clear();
  // A traded work file held another file's bytes: what is left of them goes.
  if (Error == 0 && File.Work_Size > File.Written && ftruncate(File.Fd.Fd, static_cast<off_t>(File.Written)) != 0)
    Error = errno;
  if (Error == 0) Error = Set_Mode(File);
  if (Error == 0 && File.Durability == Durability_Type::AT_CLOSE && fsync(File.Fd.Fd) != 0) Error = errno;
  struct stat Work {};
  if (Error == 0 && Before_Rename && fstat(File.Fd.Fd, &Work) != 0) Error = errno;
  // A network file system reports a failed write back at the close.
  if (const int Closed = File.Fd.Reset(); Error == 0) Error = Closed;
  if (Error == 0 && Before_Rename) {
    (*Before_Rename)(Work_File_Type{File.Work, static_cast<std::uint64_t>(Work.st_ino)});
    File.Work_Noted = true;
  }
  const bool Traded = Error == 0 && File.Traded && Trade(File);
  if (Error == 0 && !Traded && renameat(Dir.Fd.Fd, File.Work.c_str(), Dir.Fd.Fd, File.Target.c_str()) != 0)
    Error = errno;
  if (Error != 0) return Error;
  File.Work.clear();
  Directory::Added(Dir, File.Target);
  if (File.Durability == Durability_Type::AT_CLOSE)
    fsync(Dir.Fd.Fd);
  else
    Dir.Sync_Pending = true;
  return 0;
}

// A replacement not renamed leaves the old file; its work file goes, unless
// somebody was told where it is.
void Abandon_Work(Text_File_Type& File) {
  if (!File.Work.empty() && !File.Work_Noted) unlinkat(File.Dir->Fd.Fd, File.Work.c_str(), 0);
  File.Work.clear();
  File.Work_Noted = false;
}

void Finish(Text_File_Type& File, bool Abandon, const Before_Rename_Type* Before_Rename) {
  if (File.Kind == Kind_Type::CLOSED) return;
  const Kind_Type Kind = std::exchange(File.Kind, Kind_Type::CLOSED);
  File.Has_Ahead = false;
  int Error = 0;
  try {
    if (Kind == Kind_Type::REPLACING && !Abandon) {
      Error = Commit(File, Before_Rename);
    } else if (Kind == Kind_Type::WRITING && !Abandon) {
      Error = Io::Write_All(File.Fd.Fd, File.Buffer.data(), File.Buffer.size());
      if (const int Closed = File.Fd.Reset(); Error == 0) Error = Closed;
    }
  } catch (...) {
    File.Fd.Reset();
    File.Buffer.clear();
    Abandon_Work(File);
    throw;
  }
  File.Fd.Reset();
  File.Buffer.clear();
  File.Next = 0;
  if (Kind == Kind_Type::REPLACING) Abandon_Work(File);
  if (Error != 0) Failures::Raise_Errno(File.Host, Error);
}

void Finish(Text_File_Type& File, bool Abandon) { Finish(File, Abandon, nullptr); }

}  // namespace

void Close(Text_File_Type& File) { Finish(File, false); }

void Close(Text_File_Type& File, const Before_Rename_Type& Before_Rename) {
  Finish(File, false, &Before_Rename);
}

void Open_Append(Text_File_Type& File, const std::string& Dos_Name) {
  Finish(File, true);
  File = Text_File_Type{};
  std::string Dos_Directory, Leaf, Real;
  Directory::Split(Dos_Name, Dos_Directory, Leaf);
  Directory_Type& Dir = Directory::Of(Dos_Directory);
  Fd_Type Fd(Directory::Open(Dir, Leaf, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0, Real));
  const std::string Host = Directory::Host_Of(Dir, Real);
  if (!Fd.Open()) {
    const int Error = errno;
    Failures::Raise(Host, Directory::Error_Of(Dir, Error), Error);
  }
  Start_Writing(File, Kind_Type::WRITING, std::move(Fd), Host);
  File.Dir = &Dir;
}

void Flush(Text_File_Type& File) {
  if (File.Kind != Kind_Type::WRITING) throw Failure_Type(File.Host, DOS_Error_Type::INVALID_HANDLE, 0);
  Write_Buffer(File);
  if (File.Dir) File.Dir->Sync_Pending = true;
}

bool Inode_Of(const std::string& Dos_Name, std::uint64_t& Inode) {
  std::string Dos_Directory, Leaf;
  Directory::Split(Dos_Name, Dos_Directory, Leaf);
  Directory_Type& Dir = Directory::Of(Dos_Directory);
  struct stat Info {};
  if (fstatat(Dir.Fd.Fd, Leaf.c_str(), &Info, AT_SYMLINK_NOFOLLOW) != 0) {
    const int Error = errno;
    // No directory is no answer about the file.
    if (Error != ENOENT || Directory::Error_Of(Dir, Error) == DOS_Error_Type::PATH_NOT_FOUND)
      Failures::Raise(Directory::Host_Of(Dir, Leaf), Directory::Error_Of(Dir, Error), Error);
    return false;
  }
  Inode = static_cast<std::uint64_t>(Info.st_ino);
  return true;
}

int Write_Access(const std::string& Dos_Name) {
  std::string Dos_Directory, Leaf;
  Directory::Split(Dos_Name, Dos_Directory, Leaf);
  Directory_Type& Dir = Directory::Of(Dos_Directory);
  // The effective ids decide, as they do for the writes themselves.
  if (Leaf.empty()) return faccessat(Dir.Fd.Fd, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
  const std::string Real = Directory::Find(Dir, Leaf);
  if (Real.empty()) return ENOENT;
  return faccessat(Dir.Fd.Fd, Real.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

void Remove_Job_Files(const std::string& Dos_Directory, const std::string& Job) {
  Directory_Type& Dir = Directory::Of(Dos_Directory);
  std::vector<Directory::Name_Type> Names;
  if (Directory::Read(Dir, Names) != DOS_Error_Type::OK) return;
  const std::string Prefix = ".Vantorix-" + Job + "-";
  for (const Directory::Name_Type& Name : Names)
    if (Name.Real.starts_with(Prefix) && Name.Real.ends_with(".Wrk") && unlinkat(Dir.Fd.Fd, Name.Real.c_str(), 0) == 0)
      Directory::Removed(Dir, Name.Real);
}

void Replace_Text(const std::string& Dos_Name, std::string_view Content, Durability_Type Durability) {
  Text_File_Type File;
  Create_Replacement(File, Dos_Name, Durability);
  Put(File, Content);
  Close(File);
}

void Replace(const std::string& Dos_Name, const std::vector<std::uint8_t>& Bytes, bool Keep_Tail) {
  Text_File_Type File;
  Create_Replacement(File, Dos_Name, Durability_Type::AT_CLOSE);
  Put(File, std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
  if (Keep_Tail) {
    Fd_Type Old(openat(File.Dir->Fd.Fd, File.Target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!Old.Open() && errno != ENOENT) Failures::Raise_Errno(File.Host, errno);
    static char Block[Block_Size];
    for (off_t At = static_cast<off_t>(Bytes.size()); Old.Open();) {
      const ssize_t Count = pread(Old.Fd, Block, Block_Size, At);
      if (Count < 0 && errno == EINTR) continue;
      if (Count < 0) Failures::Raise(File.Host, Read_Error_Of(errno), errno);
      if (Count == 0) break;
      Put(File, std::string_view(Block, static_cast<std::size_t>(Count)));
      At += Count;
    }
  }
  Close(File);
}

void Sync_Pending() {
  // On Linux a syncfs gives every file of its file system what an fsync each
  // would, with one flush of the disk's cache instead of one per file.
  std::set<dev_t> Synced;
  for (Directory_Type* Dir : Directory::All()) {
    if (!Dir->Sync_Pending) continue;
    Dir->Sync_Pending = false;
    struct stat Info {};
    if (fstat(Dir->Fd.Fd, &Info) == 0 && Synced.count(Info.st_dev)) continue;
    if (syncfs(Dir->Fd.Fd) == 0) {
      Synced.insert(Info.st_dev);
    } else {
      fsync(Dir->Fd.Fd);
    }
  }
}

void Drop_Traded() {
  for (Directory_Type* Dir : Directory::All())
    if (Dir->Spare.Open()) Drop_Spare(*Dir);
}

std::vector<std::uint8_t> Read_Prefix(const std::string& Dos_Name, std::size_t Size) {
  std::string Host;
  struct stat Info {};
  const Fd_Type Fd = Open_Existing(Dos_Name, Host, Info);
  std::vector<std::uint8_t> Bytes(Size);
  std::size_t Done = 0;
  while (Done < Size) {
    const ssize_t Count = read(Fd.Fd, Bytes.data() + Done, Size - Done);
    if (Count < 0 && errno == EINTR) continue;
    if (Count < 0) Failures::Raise_Errno(Host, errno);
    if (Count == 0) throw End_Error_Type(Host + ": end of file");
    Done += static_cast<std::size_t>(Count);
  }
  return Bytes;
}

void Open_Records(Record_File_Type& File, const std::string& Dos_Name, std::size_t Record_Size) {
  if (Record_Size == 0) throw Range_Error_Type("record size 0");
  File = Record_File_Type{};
  File.Size = Record_Size;
  struct stat Info {};
  File.Fd = Open_Existing(Dos_Name, File.Host, Info);
}

namespace {

bool Fill(Record_File_Type& File) {
  if (File.At_End || !File.Fd.Open()) return false;
  File.Buffer.erase(0, File.Next);
  File.Next = 0;
  const std::size_t Count = Append_Block(File.Fd.Fd, File.Host, File.Buffer);
  if (Count == 0) File.At_End = true;
  return Count > 0;
}

}  // namespace

bool End_Of_File(Record_File_Type& File) {
  while (File.Next >= File.Buffer.size())
    if (!Fill(File)) return true;
  return false;
}

std::vector<std::uint8_t> Read_Record(Record_File_Type& File) {
  while (File.Buffer.size() - File.Next < File.Size)
    if (!Fill(File)) break;
  if (File.Buffer.size() - File.Next < File.Size) {
    // A truncated last record is not a record.
    File.Buffer.clear();
    File.Next = 0;
    File.At_End = true;
    throw End_Error_Type(File.Host + ": end of file");
  }
  auto First = File.Buffer.begin() + static_cast<std::ptrdiff_t>(File.Next);
  std::vector<std::uint8_t> Record(First, First + static_cast<std::ptrdiff_t>(File.Size));
  File.Next += File.Size;
  return Record;
}

void Read_At(Record_File_Type& File, std::uint64_t Offset, std::size_t Count, std::vector<std::uint8_t>& Bytes) {
  if (!File.Fd.Open()) throw Failure_Type(File.Host, DOS_Error_Type::INVALID_HANDLE, 0);
  Bytes.resize(Count);
  std::size_t Done = 0;
  while (Done < Count) {
    const ssize_t Got = pread(File.Fd.Fd, Bytes.data() + Done, Count - Done, static_cast<off_t>(Offset + Done));
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) {
      const int Error = errno;
      Bytes.resize(Done);
      Failures::Raise(File.Host, Read_Error_Of(Error), Error);
    }
    if (Got == 0) break;
    Done += static_cast<std::size_t>(Got);
  }
  Bytes.resize(Done);
}

void Close(Record_File_Type& File) {
  File.Fd.Reset();
  File.Buffer.clear();
  File.Next = 0;
}

}  // namespace Files
