// The DOS file system and file services on Linux.
//
// Names are DOS names relative to the working directory: "\" separates
// directories ("FileUser\FOO.ZIP") and each component is matched without regard
// to case: the exact spelling first, then a case-insensitive match from a cached
// listing of the directory (kept current by our own creates, deletes and renames,
// re-read when the directory's modification time changes; never a scan per open).
// A name that matches nothing is used as the program spells it, so created files
// get the program's spelling and an existing file of another case is reused.
//
// Text files are written with CR LF and read with CR LF or LF; a Ctrl-Z ends the
// file, a last line without a line end is still a line, a line never includes its
// line end and is read whole, however long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Dos_Error.h"

namespace Files {

// The host path ("FileUser/foo.zip") that a DOS name stands for.
std::string Host_Path(const std::string& Dos_Name);

// A text file open for reading or for writing. Reading is buffered in blocks,
// writing is collected and written at Close (or when the buffer grows large).
struct Text_File_Type {
  int Fd = -1;
  bool Writing = false;
  bool At_End = false;           // reading: the end of the file (or a Ctrl-Z) was reached
  std::string Buffer;            // reading: bytes not yet delivered; writing: bytes not yet written
  std::size_t Next = 0;          // reading: first undelivered byte of Buffer
  std::string Host;              // host path, for messages
};

// Opens an existing text file for reading. Name_Error_Type when it does not exist
// (or a directory on the way does not); Failure_Type for any other failure,
// also when the name is not a regular file (a FIFO, a device).
void Open(Text_File_Type& File, const std::string& Dos_Name);

// Creates (or truncates) a text file for writing. Name_Error_Type when a
// directory on the way does not exist; Failure_Type otherwise.
void Create(Text_File_Type& File, const std::string& Dos_Name);

// True when no further line can be read.
bool End_Of_File(Text_File_Type& File);

// The next line, without its line end. End_Error_Type at the end of the file.
std::string Get_Line(Text_File_Type& File);

// Skips the next line whole. End_Error_Type at the end of the file.
void Skip_Line(Text_File_Type& File);

void Put(Text_File_Type& File, const std::string& Text);
void Put_Line(Text_File_Type& File, const std::string& Text);  // Text, CR, LF

// Writes what is left and closes. A write failure (a full disk) is a
// Failure_Type naming the DOS error; the descriptor is closed in any case.
// Closing a closed file does nothing.
void Close(Text_File_Type& File);

// The first Size bytes of a file. Name_Error_Type when it does not exist,
// End_Error_Type when it is shorter, Failure_Type for other failures.
std::vector<std::uint8_t> Read_Prefix(const std::string& Dos_Name, std::size_t Size);

// A file of fixed-size records, read in sequence.
struct Record_File_Type {
  int Fd = -1;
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
void Close(Record_File_Type& File);

// Replaces (or creates) a file atomically: Bytes go to a temporary file in the
// same directory, which is synced and renamed over the old file, then the
// directory is synced. With Keep_Tail, bytes of the old file after the first
// Bytes.size() are kept after them. The old file stays whole on any failure
// (Failure_Type naming the DOS error).
void Replace(const std::string& Dos_Name, const std::vector<std::uint8_t>& Bytes, bool Keep_Tail);

// One directory entry of a walk.
struct Entry_Type {
  std::string Name;  // as DOS gives it: upper case, NAME.EXT, not padded
  bool Read_Only = false;
  bool Archive = true;
  int Year = 1980, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
  std::int64_t Size = 0;
};

// The entries matching a DOS template ("FileUser\*.*"; * and ? matched as DOS
// matches 8.3 names, case ignored): regular files only, names beginning with
// "." and names not of the 8.3 form skipped, in the directory's own order.
// OK with at least one entry; NO_MORE_FILES when none matches; PATH_NOT_FOUND
// when the directory does not exist; another literal for other failures.
DOS_Error_Type List(const std::string& Dos_Template, std::vector<Entry_Type>& Entries);

DOS_Error_Type Delete(const std::string& Dos_Name);

// DOS rename: an existing New_Name is refused with ACCESS_DENIED.
DOS_Error_Type Rename(const std::string& Old_Name, const std::string& New_Name);

}  // namespace Files
