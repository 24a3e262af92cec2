// The DOS file services on Linux.
//
// Names are DOS names relative to the working directory: "\" separates
// directories ("FileUser\FOO.ZIP"), and each component is found without
// regard to case through its directory's index (Directory.h). A name that
// matches nothing is used as the program spells it, so created files get the
// program's spelling and an existing file of another case is reused. Only
// regular files are read: a FIFO or a device in a file's place is refused,
// and so is a symbolic link in a sub-directory (FileUser\: the records), which
// is never followed (Directory.h); the working directory's files may be links.
//
// Text files are written with CR LF and read with CR LF or LF. A Ctrl-Z ends
// a file only where nothing but Ctrl-Z follows it (the DOS end-of-file mark);
// elsewhere it is a character like any other. A line never includes its line
// end, and however long it is, it stays one line: a reader gets its first
// Head_Limit bytes and reads the rest in parts from the file when it needs
// them, so memory never grows with a line.
//
// A file written whole is a replacement: the bytes go to a work file
// ".Vantorix-<pid>-<n>.Wrk" beside the target, created exclusively and
// without following links, which takes the target's permission bits and is
// renamed over the target when it is closed. There is no moment at which the
// target is missing or cut short; a replacement not closed (a failure, a
// kill) leaves the old file and a work file that the next writer in that
// directory removes once its process is gone (Locks.h: the liveness lock).
//
// A job that replaces many files (the scan) trades instead of renaming: the
// work file and the target exchange names, and the old file, no longer named
// by any target, is the next work file there. Freeing a file's blocks and
// making a new one per record is what costs most on a disk that discards
// freed blocks. Only a file read under its lock while it is replaced is
// traded, and it is written again only while nobody else has it open (a
// write lease: a reader that opened the old file before the trade goes on
// reading its old bytes, and the file is then given up instead). A reader
// without the record's lock asks Still_Current at its end and reads again.
// One left as work file at the end is removed with its directory.
//
// A job may name its work files itself (".Vantorix-<Job>-<n>.Wrk"): no other
// process's sweep removes them, so that after a kill the job's next run can
// tell from them whether the last rename took place (see Close).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Dos_Error.h"
#include "platform/Handle.h"

struct Directory_Type;

namespace Files {

// The host path ("fileuser/foo.zip") that a DOS name stands for.
std::string Host_Path(const std::string& Dos_Name);

constexpr std::size_t Head_Limit = 4096;

// A line as read: its first bytes, its size, and where it lies in the file.
struct Line_Type {
  std::string Head;            // the first min(Length, Head_Limit) bytes
  std::uint64_t Length = 0;    // the whole line, its line end excluded
  std::uint64_t Trimmed = 0;   // Length less trailing blanks, TABs and NULs
  std::uint64_t Offset = 0;    // its first byte in the file
  std::uint64_t End = 0;       // the first byte after its line end
  bool Whole() const { return Head.size() == Length; }
};

// When a replacement is durable: at its close (synced before and after the
// rename), or at the next Sync_Pending.
enum class Durability_Type { AT_CLOSE, DEFERRED };

// A text file open for reading, for writing in place, or as a replacement.
struct Text_File_Type {
  enum class Kind_Type { CLOSED, READING, WRITING, REPLACING };
  Kind_Type Kind = Kind_Type::CLOSED;
  Fd_Type Fd;
  std::string Host;  // for messages
  mode_t Mode = 0;   // reading: the file's permission bits; replacing: those it gets (0: the target's)

  // Reading: Buffer[Next, size) are the bytes from file offset Buffer_Offset + Next on.
  std::string Buffer;
  std::size_t Next = 0;
  std::uint64_t Buffer_Offset = 0;
  std::uint64_t Size_At_Open = 0;
  bool At_End = false;   // nothing more to read from the descriptor
  bool Marked = false;   // the end-of-file mark was reached
  Line_Type Ahead;       // the line End_Of_File read to know there is one
  bool Has_Ahead = false;

  bool Tradable = false;  // reading: opened to replace, and may be traded
  dev_t Device = 0;       // reading: the file opened
  ino_t Inode = 0;

  // The directory and the real name of the file read, or of a replacement's target.
  Directory_Type* Dir = nullptr;
  std::string Target;

  // Replacing: the work file beside the target.
  std::string Work;
  std::string Job;        // names the work file; "" for one of this process
  bool Work_Noted = false;  // told to Before_Rename: left in place should the rename fail
  Durability_Type Durability = Durability_Type::AT_CLOSE;
  std::uint64_t Work_Size = 0;            // bytes a traded work file held before
  mode_t Work_Mode = 0;                   // and the permission bits it has
  std::uint64_t Written = 0;
  Text_File_Type* Traded = nullptr;       // the old file that becomes the next work file

  Text_File_Type() = default;
  Text_File_Type(Text_File_Type&& Other) { *this = std::move(Other); }
  Text_File_Type& operator=(Text_File_Type&& Other);
  ~Text_File_Type();  // a replacement not closed is abandoned: the old file stays
};

// Opens an existing text file for reading. Name_Error_Type when it does not
// exist (or a directory on the way does not); Failure_Type for any other
// failure, also when the name is not a regular file.
void Open(Text_File_Type& File, const std::string& Dos_Name);

// Creates (or truncates) a text file for writing in place, without following
// a link planted in its place.
void Create(Text_File_Type& File, const std::string& Dos_Name);

// Starts the replacement of Dos_Name (made when missing). Close finishes it.
// With a Job, the work files are the job's (see above).
void Create_Replacement(Text_File_Type& File, const std::string& Dos_Name, Durability_Type Durability,
                        const std::string& Job = "");

// Open, but false (File closed) when the file does not exist. With
// To_Replace it is opened for writing too when this process may rewrite it
// in place (owner, one link, no symbolic link): a replacement can then trade
// it (see above).
bool Open_If_There(Text_File_Type& File, const std::string& Dos_Name, bool To_Replace = false);

// The replacement File takes the place of the file Old reads: its permission
// bits, and, with Trade, its inode as the next work file once File is closed
// (when Old was opened to replace). Old is not to be read after that close.
void Takes_Place_Of(Text_File_Type& File, Text_File_Type& Old, bool Trade);

// True when no further line can be read.
bool End_Of_File(Text_File_Type& File);

// The next line; false at the end of the file.
bool Next_Line(Text_File_Type& File, Line_Type& Line);

// Calls Part with the bytes [From, To) of Line, in order, in pieces of at
// most 64 KiB; the file stays positioned after Line.
void Read_Part(Text_File_Type& File, const Line_Type& Line, std::uint64_t From, std::uint64_t To,
               const std::function<void(std::string_view)>& Part);

// Calls Part with the bytes [From, To) of the file as they are now, in pieces.
void Read_Range(Text_File_Type& File, std::uint64_t From, std::uint64_t To,
                const std::function<void(std::string_view)>& Part);

// Whether the name the file was opened by still names it. A reader of a record
// that holds no lock asks at its end: the scan of another node may have traded
// the file away (see above), and what was read is then read again. True while
// this process holds the directory's creation lock (no scan elsewhere).
bool Still_Current(const Text_File_Type& File);

// The next line whole. End_Error_Type at the end of the file. For files that
// the program wrote itself, whose lines are short.
std::string Get_Line(Text_File_Type& File);

// Skips the next line whole. End_Error_Type at the end of the file.
void Skip_Line(Text_File_Type& File);

void Put(Text_File_Type& File, std::string_view Text);
void Put_Line(Text_File_Type& File, std::string_view Text);  // Text, CR, LF

// Reading: closes. Writing: writes what is left and closes; a replacement is
// then renamed over its target. A write failure (a full disk) is a
// Failure_Type naming the DOS error, and a replacement then leaves the old
// file. Closing a closed file does nothing.
void Close(Text_File_Type& File);

// A replacement's work file once it holds the whole new file, just before it
// is renamed over its target: while it is there under this name with this
// inode, the rename has not taken place.
struct Work_File_Type {
  std::string Name;
  std::uint64_t Inode = 0;
};
using Before_Rename_Type = std::function<void(const Work_File_Type&)>;

// Close of a replacement that first tells Before_Rename where its work file
// is (a job notes it, so that its next run can tell, after a kill, whether the
// rename took place). Should Before_Rename raise, the old file stays and the
// work file goes; should the rename itself then fail, the work file stays
// where Before_Rename was told it is, for the job to remove.
void Close(Text_File_Type& File, const Before_Rename_Type& Before_Rename);

// Opens an existing text file to append to it, without following a link.
// Flush writes what was put so far (a failure raised), and a Sync_Pending
// then makes it durable.
void Open_Append(Text_File_Type& File, const std::string& Dos_Name);
void Flush(Text_File_Type& File);

// The inode of a file, without following a link; false when there is none.
// A failure raised when it cannot be told (the directory gone: a name error).
bool Inode_Of(const std::string& Dos_Name, std::uint64_t& Inode);

// Whether this process may write Dos_Name, found out without writing: for a
// directory ("FileUser\", "" the working directory) create, replace and
// remove files in it, for a file write it. 0, or the errno that says why not:
// EROFS on a read-only file system (root too), EACCES, ENOENT for no such
// file. A directory on the way that does not exist is the name error raised.
int Write_Access(const std::string& Dos_Name);

// Removes the work files of Job left in Dos_Directory ("FileUser\").
void Remove_Job_Files(const std::string& Dos_Directory, const std::string& Job);

// Writes Content as the whole of Dos_Name, as a replacement.
void Replace_Text(const std::string& Dos_Name, std::string_view Content, Durability_Type Durability);

// Replaces Dos_Name by Bytes, synced; with Keep_Tail, bytes of the old file
// after the first Bytes.size() follow them.
void Replace(const std::string& Dos_Name, const std::vector<std::uint8_t>& Bytes, bool Keep_Tail);

// Makes every DEFERRED replacement durable: one sync of each file system
// that holds one.
void Sync_Pending();

// Removes the old files kept to be the next work files (see above): the end
// of the job that traded them.
void Drop_Traded();

// The first Size bytes of a file. Name_Error_Type when it does not exist,
// End_Error_Type when it is shorter, Failure_Type for other failures.
std::vector<std::uint8_t> Read_Prefix(const std::string& Dos_Name, std::size_t Size);

// A file of fixed-size records, read in sequence or at given positions.
struct Record_File_Type {
  Fd_Type Fd;
  std::size_t Size = 0;
  std::string Buffer;
  std::size_t Next = 0;
  bool At_End = false;
  std::string Host;
};

void Open_Records(Record_File_Type& File, const std::string& Dos_Name, std::size_t Record_Size);
// True when no byte is left.
bool End_Of_File(Record_File_Type& File);
// The next record; End_Error_Type when fewer than Record_Size bytes are left.
std::vector<std::uint8_t> Read_Record(Record_File_Type& File);
// Up to Count bytes from Offset into Bytes (fewer only at the end of the file).
void Read_At(Record_File_Type& File, std::uint64_t Offset, std::size_t Count, std::vector<std::uint8_t>& Bytes);
void Close(Record_File_Type& File);

// One directory entry of a walk.
struct Entry_Type {
  std::string Name;  // as DOS gives it: upper case, NAME.EXT, not padded
  std::string Real;  // the host's spelling
  bool Read_Only = false;
  bool Archive = true;
  int Year = 1980, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
  std::int64_t Size = 0;
};

// The entries matching a DOS template ("FileUser\*.*"; * and ? matched as DOS
// matches 8.3 names, case ignored): regular files only (a link to one only in
// the working directory), names beginning with "." and names not of the 8.3
// form skipped, in the directory's own order.
// OK with at least one entry; NO_MORE_FILES when none matches; PATH_NOT_FOUND
// when the directory does not exist; another literal for other failures.
DOS_Error_Type List(const std::string& Dos_Template, std::vector<Entry_Type>& Entries);

// NAME or NAME.EXT with 1-8 and 1-3 characters valid in a DOS name.
bool Is_8_3(const std::string& Name);

DOS_Error_Type Delete(const std::string& Dos_Name);

// DOS rename: an existing New_Name is refused with ACCESS_DENIED.
DOS_Error_Type Rename(const std::string& Old_Name, const std::string& New_Name);

}  // namespace Files
