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
// One left as work file at the end is removed by Drop_Traded, or when the
// process ends.
//
// A job may name its work files itself (".Vantorix-<Job>-<n>.Wrk"): no other
// process's sweep removes them, so that after a kill the job's next run can
// tell from them whether the last rename took place (see Close).
//
// A file is read through a Reader_Type, written in place or appended to
// through a Writer_Type, and written whole through a Replacement_Type. Each
// is made by the call that opens it (a closed one first, should it be open)
// and holds nothing of an earlier use: a moved-from one is closed, and every
// call on a closed one does nothing or raises INVALID_HANDLE.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Handle.h"

struct Directory_Type;

namespace Files {

// A line's first bytes kept in memory: a record's fields and the activity
// log's lines are far shorter, and a longer line is read on in parts
// (Read_Part), so that memory never grows with a line.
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

// A text file open for reading.
struct Reader_Type {
  Fd_Type Fd;
  std::string Host;  // for messages
  mode_t Mode = 0;   // the file's permission bits

  // Buffer[Next, size) are the bytes from file offset Buffer_Offset + Next on.
  std::string Buffer;
  std::size_t Next = 0;
  std::uint64_t Buffer_Offset = 0;
  std::uint64_t Size_At_Open = 0;
  std::unique_ptr<char[]> Block;  // what a read takes in, until the end is reached
  bool At_End = false;   // nothing more to read from the descriptor
  bool Marked = false;   // the end-of-file mark was reached
  Line_Type Ahead;       // the line End_Of_File read to know there is one
  bool Has_Ahead = false;

  bool Tradable = false;  // opened to replace, and may be traded
  dev_t Device = 0;       // the file opened
  ino_t Inode = 0;
  Directory_Type* Dir = nullptr;  // and the directory and real name it was opened by
  std::string Target;
};

// A work file of a replacement: removed when it is given up, unless it was
// renamed or noted (told to Before_Rename: the job then removes it itself).
struct Work_Name_Type {
  Directory_Type* Dir = nullptr;
  std::string Name;
  bool Noted = false;

  Work_Name_Type() = default;
  Work_Name_Type(Directory_Type& Dir, std::string Name) : Dir(&Dir), Name(std::move(Name)) {}
  Work_Name_Type(Work_Name_Type&& Other) noexcept;
  Work_Name_Type& operator=(Work_Name_Type&& Other) noexcept;
  ~Work_Name_Type() { Give_Up(); }
  void Give_Up();  // removes the work file, unless renamed or noted
};

// The bytes put to a file being written, gathered into writes of 64 KiB, and,
// for a replacement, its work file's name, given up should a write fail.
struct Output_Type {
  Fd_Type Fd;
  std::string Host;  // for messages
  std::string Buffer;
  std::uint64_t Written = 0;  // bytes written to Fd so far
  Work_Name_Type Work;
};

// A text file written in place (made, or truncated) or appended to.
struct Writer_Type {
  Output_Type Out;
  Directory_Type* Dir = nullptr;
};

// A file being written whole: the work file and the target it replaces.
struct Replacement_Type {
  Output_Type Out;             // the work file's bytes and name
  std::string Target;          // the real name it replaces
  std::string Job;             // names the work file; "" for one of this process
  Durability_Type Durability = Durability_Type::AT_CLOSE;
  mode_t Mode = 0;             // the permission bits it gets (0: the target's)
  mode_t Work_Mode = 0;        // and those the work file has
  std::uint64_t Work_Size = 0; // bytes a traded work file held before
  Reader_Type* Traded = nullptr;  // the old file that becomes the next work file
  bool Unnamed = false;        // a job's new file: named (linked) at its close, not renamed
};

// Opens an existing text file for reading. Name_Error_Type when it does not
// exist (or a directory on the way does not); Failure_Type for any other
// failure, also when the name is not a regular file.
void Open(Reader_Type& File, const std::string& Dos_Name);

// Open, but false (File closed) when the file does not exist. With
// To_Replace it is opened for writing too when this process may rewrite it
// in place (owner, one link, no symbolic link): a replacement can then trade
// it (see above).
bool Open_If_There(Reader_Type& File, const std::string& Dos_Name, bool To_Replace = false);

// True when no further line can be read.
bool End_Of_File(Reader_Type& File);

// The next line; false at the end of the file.
bool Next_Line(Reader_Type& File, Line_Type& Line);

// Calls Part with the bytes [From, To) of Line, in order, in pieces of at
// most 64 KiB; the file stays positioned after Line.
void Read_Part(Reader_Type& File, const Line_Type& Line, std::uint64_t From, std::uint64_t To,
               const std::function<void(std::string_view)>& Part);

// Calls Part with the bytes [From, To) of the file as they are now, in pieces.
void Read_Range(Reader_Type& File, std::uint64_t From, std::uint64_t To,
                const std::function<void(std::string_view)>& Part);

// Whether the name the file was opened by still names it. A reader of a record
// that holds no lock asks at its end: the scan of another node may have traded
// the file away (see above), and what was read is then read again. True while
// this process holds the directory's creation lock (no scan elsewhere).
bool Still_Current(const Reader_Type& File);

// The next line whole. End_Error_Type at the end of the file. For files that
// the program wrote itself, whose lines are short.
std::string Get_Line(Reader_Type& File);

// Skips the next line whole. End_Error_Type at the end of the file.
void Skip_Line(Reader_Type& File);

void Close(Reader_Type& File);

// Creates (or truncates) a text file for writing in place, without following
// a link planted in its place.
void Create(Writer_Type& File, const std::string& Dos_Name);

// Opens an existing text file to append to it, without following a link.
// Flush writes what was put so far (a failure raised), and a Sync_Pending
// then makes it durable.
void Open_Append(Writer_Type& File, const std::string& Dos_Name);
void Flush(Writer_Type& File);

// Starts the replacement of Dos_Name (made when missing). Close finishes it.
// With a Job, the work files are the job's (see above).
void Create_Replacement(Replacement_Type& File, const std::string& Dos_Name, Durability_Type Durability,
                        const std::string& Job = "");

// The replacement File takes the place of the file Old reads: its permission
// bits, and, with Trade, its inode as the next work file once File is closed
// (when Old was opened to replace). Old is not to be read after that close.
void Takes_Place_Of(Replacement_Type& File, Reader_Type& Old, bool Trade);

// Text as it is, or Text, CR, LF. A write that fails (a full disk) gives the
// file up (a replacement leaves the old file) and raises the failure.
void Put(Output_Type& File, std::string_view Text);
void Put_Line(Output_Type& File, std::string_view Text);
inline void Put(Writer_Type& File, std::string_view Text) { Put(File.Out, Text); }
inline void Put_Line(Writer_Type& File, std::string_view Text) { Put_Line(File.Out, Text); }
inline void Put(Replacement_Type& File, std::string_view Text) { Put(File.Out, Text); }
inline void Put_Line(Replacement_Type& File, std::string_view Text) { Put_Line(File.Out, Text); }

// Writes what is left and closes. A write failure (a full disk) is a
// Failure_Type naming the DOS error. Closing a closed file does nothing.
void Close(Writer_Type& File);

// Closes the replacement and renames it over its target; on a failure, raised,
// the old file stays. Closing a closed replacement does nothing.
void Close(Replacement_Type& File);

// A replacement's work file once it holds the whole new file, just before it
// is renamed over its target: while it is there under this name with this
// inode, the rename has not taken place. A job's unnamed new file has no
// Name: it is named by the target's name or not at all, so that the target
// is there once the naming has taken place.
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
void Close(Replacement_Type& File, const Before_Rename_Type& Before_Rename);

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

// Makes every DEFERRED replacement, and what Flush wrote, durable: one sync
// of each file system that holds one.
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
  std::unique_ptr<char[]> Block;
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
// form skipped, in the directory's own order; none when none matches. A
// directory that is missing (PATH_NOT_FOUND) or cannot be read is a failure,
// raised, and recorded in the SysOp's log.
std::vector<Entry_Type> List(const std::string& Dos_Template);

// NAME or NAME.EXT with 1-8 and 1-3 characters valid in a DOS name.
bool Is_8_3(const std::string& Name);

// DOS delete. A failure is raised: FILE_NOT_FOUND, PATH_NOT_FOUND, or
// ACCESS_DENIED for a directory; one of the file itself is also logged.
void Delete(const std::string& Dos_Name);

// DOS rename, a failure raised: an existing New_Name is refused with
// ACCESS_DENIED, a missing Old_Name with FILE_NOT_FOUND.
void Rename(const std::string& Old_Name, const std::string& New_Name);

}  // namespace Files
