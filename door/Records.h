// Evaluation records: FileUser\<file name>, a text file with one line per user
// who uploaded, downloaded or rated the file.
//
// Line layout (columns from 1; a column beyond the end of a line is a blank):
//   1-25  the user's name as the activity log writes it, blank-filled
//   26    "U" when his last scanned event for the file was an upload
//   27    "D" when it was a download
//   28    his vote: "Y", "N", "A" (abstained) or blank (not yet evaluated)
//   29-   not ours; carried over by every rewrite
// The scan writes entries of exactly 28 characters; a vote rewrite drops the
// trailing blanks of every line. Flags and votes are read case-insensitively.
#pragma once

#include <string>

namespace Vantorix {

constexpr int Entry_Width = 28;
constexpr int Name_Width = 25;

// A name from outside that may name a record: not empty, at most 12
// characters, no "\", "/", ":" or control character, no leading "." (so
// neither "." nor "..", nor a lock or work file beside the records).
bool Is_Plain_Name(const std::string& Name);

// Column Column (from 1) of Line, a blank beyond its end.
char Column(const std::string& Line, int Column);

// The line is the caller's: its name field, trailing blanks removed, equals
// Caller (trimmed) whatever the case. A caller longer than 25 never matches.
bool Is_Callers_Line(const std::string& Line, const std::string& Caller);

// Record_Found is False when the record cannot be opened; otherwise Downloaded
// and Vote come from the caller's first line (Vote is meaningful only when
// Downloaded).
void Find_User(const std::string& File_Name, const std::string& User_Name, bool& Record_Found,
               bool& Downloaded, char& Vote);

// Sets column 28 of every line of User_Name to Vote and rewrites the record,
// every line without trailing blanks. The record is replaced atomically and is
// durable when this returns.
void Set_Vote(const std::string& Record_Path, const std::string& User_Name, char Vote);

// The share of Yes among the Yes and No votes, every vote missing below the
// bias count counting as a Yes; Count is the number of Yes and No votes.
void Rating(const std::string& Record_Path, double& Rating_Value, int& Count);

// Merges a scanned 28-character entry into the file's record (creating it):
// the entry's user's lines get the entry's columns 1-28, or the entry is
// appended. Shows the file name and each written entry on the console.
void Update_FileUser(const std::string& File_Name, const std::string& Entry);

}  // namespace Vantorix
