// Writing text files: in place, appended to, and whole as replacements.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/Directory.h"
#include "platform/Failures.h"
#include "platform/Files.h"
#include "platform/Files_Read.h"
#include "platform/Files_Work.h"
#include "platform/Io.h"

namespace Files {

Work_Name_Type::Work_Name_Type(Work_Name_Type&& Other) noexcept
    : Dir(std::exchange(Other.Dir, nullptr)), Name(std::exchange(Other.Name, {})),
      Noted(std::exchange(Other.Noted, false)) {}

Work_Name_Type& Work_Name_Type::operator=(Work_Name_Type&& Other) noexcept {
  if (this != &Other) {
    Give_Up();
    Dir = std::exchange(Other.Dir, nullptr);
    Name = std::exchange(Other.Name, {});
    Noted = std::exchange(Other.Noted, false);
  }
  return *this;
}

void Work_Name_Type::Give_Up() {
  if (Dir && !Name.empty() && !Noted) Directory::Unlink(*Dir, Name);
  Dir = nullptr;
  Name.clear();
  Noted = false;
}

namespace {

// Writes what was put so far; on a failure the file is given up (a
// replacement's work file removed) and the failure raised.
void Write_Out(Output_Type& File) {
  const int Error = Io::Write_All(File.Fd.Fd, File.Buffer.data(), File.Buffer.size());
  File.Written += File.Buffer.size();
  File.Buffer.clear();
  if (Error == 0) return;
  File.Fd.Reset();
  File.Work.Give_Up();
  Failures::Raise_Errno(File.Host, Error);
}

// The permission bits the replacement takes: the old file's, or those it was made with.
int Set_Mode(Replacement_Type& File) {
  mode_t Wanted = File.Mode;
  if (Wanted == 0) {
    struct stat Old {};
    Wanted = Directory::Stat(*File.Out.Work.Dir, File.Target, Old) == 0 && !S_ISLNK(Old.st_mode)
                 ? Old.st_mode & 07777
                 : Files_Work::Created_Mode();
  }
  if (Wanted != File.Work_Mode && fchmod(File.Out.Fd.Fd, Wanted) != 0) return errno;
  return 0;
}

// Exchanges the names of the written work file and the target, so that the
// old file is the next work file; false when that cannot be done here.
bool Trade(Replacement_Type& File) {
  Reader_Type& Old = *File.Traded;
  Directory_Type& Dir = *File.Out.Work.Dir;
  if (Directory::Exchange(Dir, File.Out.Work.Name, File.Target) != 0) return false;
  Files_Work::Keep_Traded(Dir, std::move(Old.Fd), File.Out.Work.Name, File.Job, Old.Size_At_Open, Old.Mode);
  Close(Old);
  return true;
}

// Writes the rest of the work file and makes it whole: cut to what was
// written (a traded one held more), its bits, synced when due. 0 or the errno.
int Complete(Replacement_Type& File) {
  Output_Type& Out = File.Out;
  int Error = Io::Write_All(Out.Fd.Fd, Out.Buffer.data(), Out.Buffer.size());
  Out.Written += Out.Buffer.size();
  Out.Buffer.clear();
  if (Error == 0 && File.Work_Size > Out.Written && ftruncate(Out.Fd.Fd, static_cast<off_t>(Out.Written)) != 0)
    Error = errno;
  if (Error == 0) Error = Set_Mode(File);
  if (Error == 0 && File.Durability == Durability_Type::AT_CLOSE && fsync(Out.Fd.Fd) != 0) Error = errno;
  return Error;
}

// Names a job's unnamed new file; 0 or the errno. Closed only once named:
// closed before, it would be gone.
int Commit_Unnamed(Replacement_Type& File, const Before_Rename_Type* Before_Rename) {
  Output_Type& Out = File.Out;
  Directory_Type& Dir = *Out.Work.Dir;
  int Error = Complete(File);
  struct stat Work {};
  if (Error == 0 && Before_Rename && fstat(Out.Fd.Fd, &Work) != 0) Error = errno;
  if (Error == 0 && Before_Rename) (*Before_Rename)(Work_File_Type{"", static_cast<std::uint64_t>(Work.st_ino)});
  if (Error == 0 && Directory::Link(Dir, Out.Fd.Fd, File.Target) != 0) Error = errno;
  if (const int Closed = Out.Fd.Reset(); Error == 0) Error = Closed;
  if (Error != 0) return Error;
  if (File.Durability == Durability_Type::AT_CLOSE)
    fsync(Dir.Fd.Fd);
  else
    Files_Work::Sync_Later(Dir);
  return 0;
}

// Renames the written work file over its target; 0 or the errno.
int Commit(Replacement_Type& File, const Before_Rename_Type* Before_Rename) {
  if (File.Unnamed) return Commit_Unnamed(File, Before_Rename);
  Output_Type& Out = File.Out;
  Directory_Type& Dir = *Out.Work.Dir;
  int Error = Complete(File);
  struct stat Work {};
  if (Error == 0 && Before_Rename && fstat(Out.Fd.Fd, &Work) != 0) Error = errno;
  // A network file system reports a failed write back at the close.
  if (const int Closed = Out.Fd.Reset(); Error == 0) Error = Closed;
  if (Error == 0 && Before_Rename) {
    (*Before_Rename)(Work_File_Type{Out.Work.Name, static_cast<std::uint64_t>(Work.st_ino)});
    Out.Work.Noted = true;
  }
  const bool Traded = Error == 0 && File.Traded && Trade(File);
  if (Error == 0 && !Traded && Directory::Rename(Dir, Out.Work.Name, Dir, File.Target, true) != 0) Error = errno;
  if (Error != 0) return Error;
  Out.Work.Name.clear();  // renamed: nothing to give up
  if (File.Durability == Durability_Type::AT_CLOSE)
    fsync(Dir.Fd.Fd);
  else
    Files_Work::Sync_Later(Dir);
  return 0;
}

// Closes File: renamed over its target, or, on a failure (raised), given up.
void Finish(Replacement_Type& File, const Before_Rename_Type* Before_Rename) {
  if (!File.Out.Fd.Open()) {
    File = Replacement_Type{};
    return;
  }
  const std::string Host = File.Out.Host;
  const int Error = Commit(File, Before_Rename);
  File = Replacement_Type{};
  if (Error != 0) Failures::Raise_Errno(Host, Error);
}

}  // namespace

void Put(Output_Type& File, std::string_view Text) {
  if (!File.Fd.Open()) throw Failure_Type(File.Host, DOS_Error_Type::INVALID_HANDLE, 0);
  File.Buffer += Text;
  if (File.Buffer.size() >= Block_Size) Write_Out(File);
}

void Put_Line(Output_Type& File, std::string_view Text) {
  Put(File, Text);
  Put(File, "\r\n");
}

void Create(Writer_Type& File, const std::string& Dos_Name) {
  File = Writer_Type{};
  std::string Dos_Directory, Leaf, Real;
  Directory::Split(Dos_Name, Dos_Directory, Leaf);
  Directory_Type& Dir = Directory::Of(Dos_Directory);
  Fd_Type Fd(Directory::Create(Dir, Leaf, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666, Real));
  File.Out.Host = Directory::Host_Of(Dir, Real);
  if (!Fd.Open()) {
    const int Error = errno;
    Failures::Raise(File.Out.Host, Directory::Error_Of(Dir, Error), Error);
  }
  File.Out.Fd = std::move(Fd);
}

void Open_Append(Writer_Type& File, const std::string& Dos_Name) {
  File = Writer_Type{};
  std::string Dos_Directory, Leaf, Real;
  Directory::Split(Dos_Name, Dos_Directory, Leaf);
  Directory_Type& Dir = Directory::Of(Dos_Directory);
  Fd_Type Fd(Directory::Open(Dir, Leaf, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, Real));
  File.Out.Host = Directory::Host_Of(Dir, Real);
  if (!Fd.Open()) {
    const int Error = errno;
    Failures::Raise(File.Out.Host, Directory::Error_Of(Dir, Error), Error);
  }
  File.Out.Fd = std::move(Fd);
  File.Dir = &Dir;
}

void Flush(Writer_Type& File) {
  if (!File.Out.Fd.Open()) throw Failure_Type(File.Out.Host, DOS_Error_Type::INVALID_HANDLE, 0);
  Write_Out(File.Out);
  if (File.Dir) Files_Work::Sync_Later(*File.Dir);
}

void Close(Writer_Type& File) {
  if (!File.Out.Fd.Open()) {
    File = Writer_Type{};
    return;
  }
  const std::string Host = File.Out.Host;
  int Error = Io::Write_All(File.Out.Fd.Fd, File.Out.Buffer.data(), File.Out.Buffer.size());
  if (const int Closed = File.Out.Fd.Reset(); Error == 0) Error = Closed;
  File = Writer_Type{};
  if (Error != 0) Failures::Raise_Errno(Host, Error);
}

void Create_Replacement(Replacement_Type& File, const std::string& Dos_Name, Durability_Type Durability,
                        const std::string& Job) {
  File = Replacement_Type{};
  std::string Dos_Directory, Leaf;
  Directory::Split(Dos_Name, Dos_Directory, Leaf);
  Directory_Type& Dir = Directory::Of(Dos_Directory);
  std::string Target = Directory::Find(Dir, Leaf);
  // A new file keeps the bits it is made with; an old one's are read at the close.
  const bool New = Target.empty();
  const mode_t Mode = New ? Files_Work::Created_Mode() : 0;
  if (New) Target = Leaf;
  Files_Work::Start_In(Dir);
  Files_Work::Make_Work_File(Dir, Job, Directory::Host_Of(Dir, Target), New, File);
  File.Target = Target;
  File.Mode = Mode;
  File.Durability = Durability;
}

void Takes_Place_Of(Replacement_Type& File, Reader_Type& Old, bool Trade) {
  File.Mode = Old.Mode;
  File.Traded = Trade && Old.Tradable && Old.Fd.Open() ? &Old : nullptr;
}

void Close(Replacement_Type& File) { Finish(File, nullptr); }

void Close(Replacement_Type& File, const Before_Rename_Type& Before_Rename) { Finish(File, &Before_Rename); }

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

void Replace_Text(const std::string& Dos_Name, std::string_view Content, Durability_Type Durability) {
  Replacement_Type File;
  Create_Replacement(File, Dos_Name, Durability);
  Put(File, Content);
  Close(File);
}

void Replace(const std::string& Dos_Name, const std::vector<std::uint8_t>& Bytes, bool Keep_Tail) {
  Replacement_Type File;
  Create_Replacement(File, Dos_Name, Durability_Type::AT_CLOSE);
  Put(File, std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
  if (Keep_Tail) {
    Fd_Type Old(openat(File.Out.Work.Dir->Fd.Fd, File.Target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!Old.Open() && errno != ENOENT) Failures::Raise_Errno(File.Out.Host, errno);
    const auto Block = std::make_unique_for_overwrite<char[]>(Block_Size);
    for (off_t At = static_cast<off_t>(Bytes.size()); Old.Open();) {
      const ssize_t Count = pread(Old.Fd, Block.get(), Block_Size, At);
      if (Count < 0 && errno == EINTR) continue;
      if (Count < 0) Failures::Raise(File.Out.Host, Read_Error_Of(errno), errno);
      if (Count == 0) break;
      Put(File, std::string_view(Block.get(), static_cast<std::size_t>(Count)));
      At += Count;
    }
  }
  Close(File);
}

}  // namespace Files
