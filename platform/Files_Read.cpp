// Reading text and record files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/Directory.h"
#include "platform/Failures.h"
#include "platform/Files.h"
#include "platform/Files_Read.h"

namespace Files {

namespace {

// Turns a file into lines: blocks are read into the reader's buffer, and Read_Next cuts it at the
// line ends. End_Of_File has to read a line ahead to answer, and Next_Line hands that one out
// first. A line keeps only its first Head_Limit characters in memory; Read_Part fetches the others
// from the file by offset, so the reader must still be open then.
constexpr char Ctrl_Z = 26;

// Bytes whose meaning depends on what follows: a CR (part of the line end
// before an LF or the end of the file) and a run of Ctrl-Z (the end-of-file
// mark when nothing else follows). Once something else follows, they are
// characters of the line.
struct Held_Type {
  bool CR = false;
  std::uint64_t Ctrl_Zs = 0;
};

// Count bytes of one character (not blank, TAB or NUL) to Line.
void Add_Run(Line_Type& Line, char Byte, std::uint64_t Count) {
  if (Line.Head.size() < Head_Limit)
    Line.Head.append(static_cast<std::size_t>(std::min<std::uint64_t>(Count, Head_Limit - Line.Head.size())), Byte);
  Line.Length += Count;
  // The run ends in a character that counts, so nothing of the line so far is a trailing blank.
  Line.Trimmed = Line.Length;
}

void Add(Line_Type& Line, std::string_view Bytes) {
  if (Line.Head.size() < Head_Limit) Line.Head.append(Bytes.substr(0, Head_Limit - Line.Head.size()));
  const std::size_t Kept = Bytes.find_last_not_of(std::string_view(" \t\0", 3));
  // Trimmed is the length without trailing blanks, TABs and NULs: at Length 4, "ab" and two blanks
  // have Kept 1, so Trimmed becomes 6 and Length 8. Blanks alone leave it as it was.
  if (Kept != std::string_view::npos) Line.Trimmed = Line.Length + Kept + 1;
  Line.Length += Bytes.size();
}

void Release(Line_Type& Line, Held_Type& Held) {
  // The CR goes first, as in the file: Read_Next releases held Ctrl-Zs before it holds a CR, so
  // those held along with one came after it.
  if (Held.CR) Add_Run(Line, '\r', 1);
  if (Held.Ctrl_Zs > 0) Add_Run(Line, Ctrl_Z, Held.Ctrl_Zs);
  Held = Held_Type{};
}

// Appends the next block of the file to the buffer, dropping what was
// delivered; false at the end. The file ends where it ended when it was
// opened: a short read there needs no second read to be sure.
bool Fill(Reader_Type& File) {
  if (File.At_End) return false;
  File.Buffer.erase(0, File.Next);
  // Buffer_Offset plus Next stays the file position of the next byte; the offsets of lines are
  // taken from it.
  File.Buffer_Offset += File.Next;
  File.Next = 0;
  const std::size_t Count = Read_Block(File.Fd.Fd, File.Host, File.Block, File.Buffer);
  const std::uint64_t Read_So_Far = File.Buffer_Offset + File.Buffer.size();
  if (Count == 0 || (Count < Block_Size && Read_So_Far >= File.Size_At_Open)) File.At_End = true;
  // A reader kept open for the long lines of what it read needs no block.
  if (File.At_End) File.Block.reset();
  // At_End may be set by now with bytes still to deliver: a 100-byte file gives true at the first
  // call, false at the second.
  return Count > 0;
}

// The first byte from Rest on that a line's end, or a Ctrl-Z, may be.
std::size_t Special_In(std::string_view Rest) {
  std::size_t Special = 0;
  while (Special < Rest.size() && Rest[Special] != '\n' && Rest[Special] != '\r' && Rest[Special] != Ctrl_Z)
    ++Special;
  return Special;
}

bool Read_Next(Reader_Type& File, Line_Type& Line) {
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
    const std::size_t Plain = Special_In(Rest);
    if (Plain > 0) {
      // Something follows what was held, so it belongs to the line: "a", CR, "b" has Length 3.
      Release(Line, Held);
      Add(Line, Rest.substr(0, Plain));
      Only_Ctrl_Z = false;
      File.Next += Plain;
    }
    if (Plain == Rest.size()) continue;
    const char Byte = Rest[Plain];
    ++File.Next;
    if (Byte == Ctrl_Z) {
      ++Held.Ctrl_Zs;
      continue;
    }
    Only_Ctrl_Z = false;
    if (Byte == '\r') {
      // Only the last CR can be part of the line end: "a", CR, CR, LF has Length 2 and End 4.
      Release(Line, Held);
      Held.CR = true;
      continue;
    }
    if (Held.Ctrl_Zs > 0) Release(Line, Held);  // a CR right before the LF is its line end
    Line.End = File.Buffer_Offset + File.Next;
    return true;
  }
  if (!Started) return false;
  // What is still held stays out of the line: "ab" and a Ctrl-Z at the end of the file give Length
  // 2 and End 3.
  if (Held.Ctrl_Zs > 0) File.Marked = true;
  Line.End = File.Buffer_Offset + File.Next;
  // A Ctrl-Z mark with nothing before it is no line, while a lone CR is an empty one.
  return !Only_Ctrl_Z;
}

bool Open_Reading(Reader_Type& File, const std::string& Dos_Name, bool To_Replace, bool Missing_Is_None) {
  File = Reader_Type{};
  struct stat Info {};
  bool Writable = false;
  Fd_Type Fd = Open_Existing(Dos_Name, File.Host, Info, To_Replace ? &Writable : nullptr, Missing_Is_None,
                             &File.Dir, &File.Target);
  // Closed means missing, as other failures are raised. Host, Dir and Target are filled in by
  // then, so they are wiped again.
  if (!Fd.Open()) {
    File = Reader_Type{};
    return false;
  }
  File.Fd = std::move(Fd);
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

DOS_Error_Type Read_Error_Of(int Errno) {
  const DOS_Error_Type Literal = Dos_Error::From_Errno(Errno);
  return Literal == DOS_Error_Type::UNKNOWN_ERROR ? DOS_Error_Type::READ_ERROR : Literal;
}

Fd_Type Open_Existing(const std::string& Dos_Name, std::string& Host, struct stat& Info, bool* Writable,
                      bool Missing_Is_None, Directory_Type** Where, std::string* Named) {
  std::string Dos_Directory, Leaf, Real;
  Directory::Split(Dos_Name, Dos_Directory, Leaf);
  Directory_Type& Dir = Directory::Of(Dos_Directory);
  if (Where) *Where = &Dir;
  Fd_Type Fd;
  if (Writable) {
    // O_NOFOLLOW refuses a symbolic link here, and the read-only open below takes it: such a file
    // can be read, but Writable is false.
    Fd = Fd_Type(Directory::Open(Dir, Leaf, O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, Real));
    *Writable = Fd.Open();
  }
  if (!Fd.Open()) Fd = Fd_Type(Directory::Open(Dir, Leaf, O_RDONLY | O_CLOEXEC | O_NONBLOCK, Real));
  Host = Directory::Host_Of(Dir, Real);
  if (Named) *Named = Real;
  if (!Fd.Open()) {
    const int Error = errno;
    if (Error == ENOENT && Missing_Is_None) return Fd;
    Failures::Raise(Host, Directory::Error_Of(Dir, Error), Error);
  }
  // Asked of the descriptor, so that the checks are on the file opened, whatever has its name by
  // now.
  if (fstat(Fd.Fd, &Info) != 0) Failures::Raise_Errno(Host, errno);
  if (S_ISDIR(Info.st_mode)) throw Name_Error_Type(Host, DOS_Error_Type::ACCESS_DENIED, EISDIR);
  if (!S_ISREG(Info.st_mode)) throw Failure_Type(Host, DOS_Error_Type::ACCESS_DENIED, 0);
  return Fd;
}

std::size_t Read_Block(int Fd, const std::string& Host, std::unique_ptr<char[]>& Block, std::string& Buffer) {
  if (!Block) Block = std::make_unique_for_overwrite<char[]>(Block_Size);
  ssize_t Count;
  do Count = read(Fd, Block.get(), Block_Size);
  while (Count < 0 && errno == EINTR);
  if (Count < 0) Failures::Raise(Host, Read_Error_Of(errno), errno);
  Buffer.append(Block.get(), static_cast<std::size_t>(Count));
  return static_cast<std::size_t>(Count);
}

void Open(Reader_Type& File, const std::string& Dos_Name) { Open_Reading(File, Dos_Name, false, false); }

bool Open_If_There(Reader_Type& File, const std::string& Dos_Name, bool To_Replace) {
  return Open_Reading(File, Dos_Name, To_Replace, true);
}

// Whether the name still leads to the file that was opened. A file renamed over it has another
// inode; one rewritten in place keeps its own and counts as current. The device is compared too,
// as inode numbers are unique only within a file system.
bool Still_Current(const Reader_Type& File) {
  if (!File.Fd.Open() || !File.Dir || File.Dir->Sole_Creator) return true;
  struct stat Named {};
  return Directory::Stat(*File.Dir, File.Target, Named) == 0 && Named.st_dev == File.Device &&
         Named.st_ino == File.Inode;
}

bool End_Of_File(Reader_Type& File) {
  if (!File.Fd.Open()) return true;
  // Asking again costs no read while the line waits in Ahead.
  if (!File.Has_Ahead) File.Has_Ahead = Read_Next(File, File.Ahead);
  return !File.Has_Ahead;
}

bool Next_Line(Reader_Type& File, Line_Type& Line) {
  if (!File.Fd.Open()) return false;
  if (!File.Has_Ahead) return Read_Next(File, Line);
  File.Has_Ahead = false;
  Line = std::move(File.Ahead);
  return true;
}

// From and To count characters of the line, To excluded. With 100 characters in Head and a Length
// of 300, 50 to 200 gives 50 to 99 from Head, then the file's bytes from Offset + 100 up to Offset
// + 200.
void Read_Part(Reader_Type& File, const Line_Type& Line, std::uint64_t From, std::uint64_t To,
               const std::function<void(std::string_view)>& Part) {
  To = std::min(To, Line.Length);
  if (From < Line.Head.size()) {
    const std::size_t End = static_cast<std::size_t>(std::min<std::uint64_t>(To, Line.Head.size()));
    if (End > From) Part(std::string_view(Line.Head).substr(From, End - From));
    From = std::max<std::uint64_t>(From, End);
  }
  if (From < To) Read_Range(File, Line.Offset + From, Line.Offset + To, Part);
}

// Part may be called several times, in file order, and its view holds only during the call, as
// Block is used again. pread leaves the descriptor's position alone, from which Fill reads on.
void Read_Range(Reader_Type& File, std::uint64_t From, std::uint64_t To,
                const std::function<void(std::string_view)>& Part) {
  if (From >= To) return;
  const auto Block = std::make_unique_for_overwrite<char[]>(Block_Size);
  while (From < To) {
    const std::size_t Count = static_cast<std::size_t>(std::min<std::uint64_t>(To - From, Block_Size));
    const ssize_t Got = pread(File.Fd.Fd, Block.get(), Count, static_cast<off_t>(From));
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) Failures::Raise(File.Host, Read_Error_Of(errno), errno);
    if (Got == 0) throw End_Error_Type(File.Host, DOS_Error_Type::READ_ERROR, 0);  // cut short meanwhile
    Part(std::string_view(Block.get(), static_cast<std::size_t>(Got)));
    From += static_cast<std::uint64_t>(Got);
  }
}

std::string Get_Line(Reader_Type& File) {
  Line_Type Line;
  if (!Next_Line(File, Line)) throw End_Error_Type(File.Host);
  if (Line.Whole()) return std::move(Line.Head);
  std::string Text;
  // Read_Part starts with Head again, so Text is built from nothing.
  Read_Part(File, Line, 0, Line.Length, [&Text](std::string_view Part) { Text += Part; });
  return Text;
}

void Skip_Line(Reader_Type& File) {
  Line_Type Line;
  if (!Next_Line(File, Line)) throw End_Error_Type(File.Host);
}

// Afterwards End_Of_File is true and Next_Line false; the rest of a long line can no longer be
// fetched.
void Close(Reader_Type& File) {
  File.Fd.Reset();
  File.Buffer.clear();
  File.Next = 0;
  File.Has_Ahead = false;
  File.Block.reset();
}

// Gives exactly Size bytes or raises: a read may bring fewer than asked, so it goes on until all
// are there or the file ends.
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
    if (Count == 0) throw End_Error_Type(Host);
    Done += static_cast<std::size_t>(Count);
  }
  return Bytes;
}

}  // namespace Files
