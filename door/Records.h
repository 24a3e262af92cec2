// The operations on evaluation records (layout in bbsdata/Eval_Record.h):
// a caller's line looked up and voted, and scanned events merged in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bbsdata/Eval_Record.h"
#include "platform/Files.h"
#include "platform/Scratch.h"

namespace Vantorix {

// Record_Found is False when the record cannot be opened; otherwise Downloaded
// and Vote come from the caller's first line (Vote is meaningful only when
// Downloaded).
void Find_User(const std::string& File_Name, const std::string& User_Name, bool& Record_Found,
               bool& Downloaded, char& Vote);

// Sets column 28 of every line of User_Name to Vote and rewrites the record,
// every line without trailing blanks. The record is replaced atomically and is
// durable when this returns.
void Set_Vote(const std::string& Record_Path, const std::string& User_Name, char Vote);

// Merges a scanned 28-character entry into the file's record (creating it):
// the entry's user's lines get the entry's columns 1-28, or the entry is
// appended. Shows the file name and each written entry on the console.
void Update_FileUser(const std::string& File_Name, const std::string& Entry);

// One line the console shows for a merged entry: the entry and the line's
// columns from 29 on. A carried part too long to hold is read, when the line
// is shown, from the old record kept open for it, or from the job's scratch
// file, where it was put.
struct Shown_Line_Type {
  std::string Text;
  std::shared_ptr<Files::Reader_Type> Old;
  Files::Line_Type Line;
  const Scratch_Type* Kept = nullptr;
  std::uint64_t Kept_At = 0;
  std::uint64_t Kept_Length = 0;
};

// One scanned event for a record.
struct Merge_Event_Type {
  std::string Entry;                    // 28 characters
  std::vector<Shown_Line_Type> Shown;   // set by Merge_Entries
};

// What a job that merges many records (the scan) asks of each merge: its work
// files are the job's and it is told of each before its rename
// (Files::Close); long carried parts to be shown go to its scratch file, so
// that no old record stays open for them.
struct Merge_Job_Type {
  std::string Job;
  Files::Before_Rename_Type Before_Rename;
  Scratch_Type* Kept = nullptr;
};

// Merges the entries of Events, in order, into the record File_Name with one
// rewrite under the record's lock: the record ends as Update_FileUser of each
// in turn would leave it, and each event's Shown holds what that would have
// shown for it. True when an old record was kept open for a long line.
bool Merge_Entries(const std::string& File_Name, const std::vector<Merge_Event_Type*>& Events,
                   const Merge_Job_Type& Job = {});

// Puts one shown line on the console, with its line end.
void Show(const Shown_Line_Type& Line);

}  // namespace Vantorix
