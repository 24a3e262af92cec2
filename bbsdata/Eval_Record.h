// Evaluation records: FileUser\<file name>, a text file with one line per user
// who uploaded, downloaded or rated the file. The door writes them; the door
// and the listing rate them.
//
// Line layout (columns from 1; a column beyond the end of a line is a blank):
//   1-25  the user's name as the activity log writes it, blank-filled
//   26    "U" when his last scanned event for the file was an upload
//   27    "D" when it was a download
//   28    his vote: "Y", "N", "A" (abstained) or blank (not yet evaluated)
//   29-   not ours; carried over by every rewrite, however long
// The scan writes entries of exactly 28 characters; a vote rewrite drops the
// trailing blanks of every line. Flags and votes are read case-insensitively.
#pragma once

#include <string>

namespace Vantorix {

inline const std::string FileUser_Dir = "FileUser\\";

constexpr int Entry_Width = 28;
constexpr int Name_Width = 25;

// Votes a file needs before its rating is the plain share of Yes votes: the
// setting of Vantorix.Cfg, 30 (its default) until that is read.
inline int Bias_Count = 30;

// A name from outside that may name a record: one of the 8.3 form that the
// directory walks list (1-8 characters, optionally a dot and 1-3 more, only
// characters valid in a DOS name).
bool Is_Plain_Name(const std::string& Name);

// Column Column (from 1) of Line, a blank beyond its end.
char Column(const std::string& Line, int Column);

// The line is the caller's: its name field, trailing blanks removed, equals
// Caller (trimmed) whatever the case. A caller longer than 25 never matches.
bool Is_Callers_Line(const std::string& Line, const std::string& Caller);

// Unlocked readers read a record again when another node replaced it meanwhile
// (Files::Still_Current), this many times at most: each replacement is a
// rewrite by another node (a vote, a batch of its scan), so four readings
// overtaken in a row do not happen on a real board; the last one then stands.
constexpr int Reading_Attempts = 4;

// The share of Yes among the Yes and No votes, every vote missing below the
// bias count counting as a Yes; Count is the number of Yes and No votes.
void Rating(const std::string& Record_Path, double& Rating_Value, int& Count);

// Rating of a record that may not exist: false, and nothing set, when there is none.
bool Rating_If_Record(const std::string& Record_Path, double& Rating_Value, int& Count);

}  // namespace Vantorix
