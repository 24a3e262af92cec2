// Text files, record files, prefixes and atomic replacement.
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "lib/Failures.h"
#include "platform/Io.h"
#include "platform/Name_Cache.h"

namespace Files {

namespace {

constexpr std::size_t Block_Size = 64 * 1024;
constexpr char Ctrl_Z = 26;

[[noreturn]] void Fail(DOS_Error_Type Error, const std::string& Host) {
  const std::string Message = Host + ": " + Dos_Error::Image(Error);
  if (Error == DOS_Error_Type::FILE_NOT_FOUND || Error == DOS_Error_Type::PATH_NOT_FOUND)
    throw Name_Error_Type(Message);
  throw Failure_Type(Message);
}

[[noreturn]] void Fail_Errno(int Errno_Value, const std::string& Host) {
  Fail(Name_Cache::Error_Of(Errno_Value, Host), Host);
}

// Opens an existing file to read; a directory cannot be named as a file. Only
// a regular file is read: a FIFO or a device in a file's place would block the
// open or never end (O_NONBLOCK only keeps the open itself from waiting).
int Open_Existing(const std::string& Host) {
  int Fd = open(Host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0) Fail_Errno(errno, Host);
  struct stat Info {};
  if (fstat(Fd, &Info) == 0 && S_ISDIR(Info.st_mode)) {
    close(Fd);
    throw Name_Error_Type(Host + ": ACCESS_DENIED");
  }
  if (!S_ISREG(Info.st_mode)) {
    close(Fd);
    throw Failure_Type(Host + ": ACCESS_DENIED");
  }
  return Fd;
}

// Appends up to Block_Size bytes to Buffer; false at the end of the file.
// The bytes are read into a block of their own and appended, so that a small
// file does not cost a cleared block of Block_Size in its buffer per read.
bool Read_Block(int Fd, std::string& Buffer, const std::string& Host) {
  static char Block[Block_Size];
  for (;;) {
    ssize_t Count = read(Fd, Block, Block_Size);
    if (Count < 0 && errno == EINTR) continue;
    if (Count < 0) {
      Fail(Dos_Error::From_Errno(errno) == DOS_Error_Type::UNKNOWN_ERROR ? DOS_Error_Type::READ_ERROR
                                                                          : Dos_Error::From_Errno(errno),
           Host);
    }
    Buffer.append(Block, static_cast<std::size_t>(Count));
    return Count > 0;
  }
}

// The first LF or Ctrl-Z of Buffer at or after From; npos when there is none.
std::size_t Line_End_From(const std::string& Buffer, std::size_t From) {
  const std::size_t Lf = Buffer.find('\n', From);
  const std::size_t Limit = Lf == std::string::npos ? Buffer.size() : Lf;
  const std::size_t Stop = std::string_view(Buffer.data(), Limit).find(Ctrl_Z, From);
  return Stop == std::string_view::npos ? Lf : Stop;
}

// Drops the delivered bytes so that the buffer holds at most the current line.
void Compact(std::string& Buffer, std::size_t& Next) {
  if (Next == 0) return;
  Buffer.erase(0, Next);
  Next = 0;
}

void Flush(Text_File_Type& File) {
  int Error = Io::Write_All(File.Fd, File.Buffer.data(), File.Buffer.size());
  File.Buffer.clear();
  if (Error != 0) {
    close(File.Fd);
    File.Fd = -1;
    Fail(Dos_Error::From_Errno(Error), File.Host);
  }
}

}  // namespace

void Open(Text_File_Type& File, const std::string& Dos_Name) {
  File = Text_File_Type{};
  File.Host = Host_Path(Dos_Name);
  File.Fd = Open_Existing(File.Host);
}

void Create(Text_File_Type& File, const std::string& Dos_Name) {
  File = Text_File_Type{};
  File.Host = Host_Path(Dos_Name);
  File.Writing = true;
  File.Fd = open(File.Host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (File.Fd < 0) Fail_Errno(errno, File.Host);
  Name_Cache::Added(Name_Cache::Directory_Of(File.Host), Name_Cache::Leaf_Of(File.Host));
}

bool End_Of_File(Text_File_Type& File) {
  if (File.Fd < 0 || File.Writing) return true;
  for (;;) {
    if (File.Next < File.Buffer.size()) {
      if (File.Buffer[File.Next] != Ctrl_Z) return false;
      File.At_End = true;
    }
    if (File.At_End) {
      File.Buffer.clear();
      File.Next = 0;
      return true;
    }
    Compact(File.Buffer, File.Next);
    if (!Read_Block(File.Fd, File.Buffer, File.Host)) File.At_End = true;
  }
}

std::string Get_Line(Text_File_Type& File) {
  if (End_Of_File(File)) throw End_Error_Type(File.Host + ": end of file");
  std::size_t Searched = File.Next;
  for (;;) {
    std::size_t End = Line_End_From(File.Buffer, Searched);
    if (End != std::string::npos || File.At_End) {
      if (End == std::string::npos) End = File.Buffer.size();
      std::size_t Line_End = End;
      // The CR of a CR LF, or one left just before the end of the file, belongs
      // to the line end; a CR anywhere else is a character of the line.
      if (Line_End > File.Next && File.Buffer[Line_End - 1] == '\r') --Line_End;
      std::string Line = File.Buffer.substr(File.Next, Line_End - File.Next);
      if (End < File.Buffer.size() && File.Buffer[End] == '\n') ++End;
      File.Next = End;  // a Ctrl-Z stays, so that End_Of_File sees it
      return Line;
    }
    Searched = File.Buffer.size() - File.Next;
    Compact(File.Buffer, File.Next);
    if (!Read_Block(File.Fd, File.Buffer, File.Host)) File.At_End = true;
  }
}

void Skip_Line(Text_File_Type& File) { Get_Line(File); }

void Put(Text_File_Type& File, const std::string& Text) {
  if (File.Fd < 0 || !File.Writing) throw Failure_Type(File.Host + ": INVALID_HANDLE");
  File.Buffer += Text;
  if (File.Buffer.size() >= Block_Size) Flush(File);
}

void Put_Line(Text_File_Type& File, const std::string& Text) { Put(File, Text + "\r\n"); }

void Close(Text_File_Type& File) {
  if (File.Fd < 0) return;
  if (File.Writing && !File.Buffer.empty()) Flush(File);
  int Result = close(File.Fd);
  int Error = errno;
  File.Fd = -1;
  File.Buffer.clear();
  File.Next = 0;
  if (Result != 0 && File.Writing) Fail(Dos_Error::From_Errno(Error), File.Host);
}

std::vector<std::uint8_t> Read_Prefix(const std::string& Dos_Name, std::size_t Size) {
  const std::string Host = Host_Path(Dos_Name);
  int Fd = Open_Existing(Host);
  std::vector<std::uint8_t> Bytes(Size);
  std::size_t Done = 0;
  while (Done < Size) {
    ssize_t Count = read(Fd, Bytes.data() + Done, Size - Done);
    if (Count < 0 && errno == EINTR) continue;
    if (Count < 0) {
      int Error = errno;
      close(Fd);
      Fail(Dos_Error::From_Errno(Error), Host);
    }
    if (Count == 0) {
      close(Fd);
      throw End_Error_Type(Host + ": end of file");
    }
    Done += static_cast<std::size_t>(Count);
  }
  close(Fd);
  return Bytes;
}

void Open_Records(Record_File_Type& File, const std::string& Dos_Name, std::size_t Record_Size) {
  if (Record_Size == 0) throw Range_Error_Type("record size 0");
  File = Record_File_Type{};
  File.Size = Record_Size;
  File.Host = Host_Path(Dos_Name);
  File.Fd = Open_Existing(File.Host);
}

bool End_Of_File(Record_File_Type& File) {
  if (File.Fd < 0) return true;
  while (File.Next >= File.Buffer.size() && !File.At_End) {
    Compact(File.Buffer, File.Next);
    if (!Read_Block(File.Fd, File.Buffer, File.Host)) File.At_End = true;
  }
  return File.Next >= File.Buffer.size();
}

std::vector<std::uint8_t> Read_Record(Record_File_Type& File) {
  while (File.Fd >= 0 && File.Buffer.size() - File.Next < File.Size && !File.At_End) {
    Compact(File.Buffer, File.Next);
    if (!Read_Block(File.Fd, File.Buffer, File.Host)) File.At_End = true;
  }
  if (File.Fd < 0 || File.Buffer.size() - File.Next < File.Size) {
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

void Close(Record_File_Type& File) {
  if (File.Fd >= 0) close(File.Fd);
  File.Fd = -1;
  File.Buffer.clear();
  File.Next = 0;
}

}  // namespace Files
