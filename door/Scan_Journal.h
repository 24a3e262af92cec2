// What a scan in progress leaves for the run after it, should it end early.
//
// The scan stores its own start time in Vantorix.Log before it reads the
// activity log. Ended halfway, it would leave the events it had not reached
// counted as previously scanned; scanned again from the old time, the events
// it had recorded would be merged a second time, which clears every vote cast
// since and pays the caller again. So while it runs, the journal
// ".Vantorix-Scan.Jnl" in the working directory says exactly which events are
// in their records. Its lines (each ended by CR LF):
//
//   <prev> <before> <new> <token>   the night: the time of the scan before
//                          (events from then on are new), what Vantorix.Log
//                          held when this scan began (22 "-" for nothing
//                          valid) and the time it stores there; the token
//                          names this scan's work files in FileUser\ .
//   D <lines> <bytes> <hash>  every event of the log's first <lines> lines is
//                          recorded; they take <bytes> bytes, whose 64-bit
//                          FNV-1a hash is <hash> (what identifies the log)
//   B <lines> <bytes> <hash>  a batch of events up to there is being written;
//                          the batch before it (or the D line) is recorded
//   R <NAME>               the record holds its events of the batch
//   W <inode> <work> <NAME>   the record's events of the batch are written to
//                          the work file <work> (that inode), about to be
//                          renamed over the record, or, for a new record
//                          (<work> "-"), to an unnamed file about to be named
//                          so; a following line says it took place, "X" that
//                          it did not
//   X
//
// (lines and bytes decimal with leading zeros, 10 and 20 digits; hash 16
// hexadecimal digits; inode 20 digits). Only the last W can be in doubt after
// a kill: its rename took place unless the work file is still there with that
// inode (no other process removes a scan's work files); a new record's naming
// took place when the record is there (only the scan makes records). The first lines are
// written whole as a replacement; the rest are appended as the scan goes,
// and made durable with the records (before a B line moves past them).
//
// The journal belongs to the Vantorix.Log it continues: one whose <before> and
// <new> are both other than what Vantorix.Log holds (another night's, restored
// from a backup) is set aside. A dot-name: no walk and no listing shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "platform/Files.h"

namespace Scan_Journal {

// The hash of a log's bytes, fed in pieces from Hash_Start on (64-bit FNV-1a,
// whose offset basis it is).
constexpr std::uint64_t Hash_Start = 14695981039346656037ull;
std::uint64_t Hash_More(std::uint64_t Hash, const char* Bytes, std::size_t Count);

// A point in the activity log: its first Lines lines, which take Bytes bytes.
struct Point_Type {
  long Lines = 0;
  std::uint64_t Bytes = 0;
  std::uint64_t Hash = Hash_Start;
};

// The hash of the log's bytes up to End, going on from where Point is.
void Hash_Up_To(Files::Reader_Type& Log, Point_Type& Point, std::uint64_t End);

// The log Dos_Name still starts with the bytes up to Point that the journal's
// scan read (false too when it cannot be read).
bool Same_Log(const std::string& Dos_Name, const Point_Type& Point);

// What the journal a scan left behind says.
struct Left_Type {
  enum class State_Type { NONE, DAMAGED, OTHER_NIGHT, FOUND };
  State_Type State = State_Type::NONE;
  std::string Previous_Time;  // 22 characters
  std::string Token;
  Point_Type Done;
  bool In_Batch = false;      // a batch was being written
  Point_Type Batch;
  std::unordered_set<std::string> Recorded;  // upper-cased names holding their events of the batch
  std::string Pending_Work;   // the W in doubt, if any
  std::uint64_t Pending_Inode = 0;
  std::string Pending_Name;
};

// The journal in the working directory. Log_Time is what Vantorix.Log holds
// (its first line, trailing blanks removed; "" when missing). A journal that
// is there but cannot be read is a failure raised, so that nothing is skipped.
Left_Type Left_Behind(const std::string& Log_Time);

// Decides the W in doubt by the work file in Dos_Directory ("FileUser\\"); a
// missing directory is the name error raised.
void Settle(Left_Type& Left, const std::string& Dos_Directory);

// The journal of a scan in progress.
struct Journal_Type {
  std::string Token;
  std::string Job;  // "Scan-<token>": the job name of this scan's work files
  Files::Writer_Type File;
};

// A new token for this scan.
std::string New_Token();

// The value of Vantorix.Log's text as the journal's <before> field.
std::string Before_Field(const std::string& Log_Time);

// Writes the journal whole (replacing any), durable, before the scan's new
// time is stored: the night, what is recorded (Done), and, going on with a
// batch an earlier scan had begun, that batch and its records recorded.
void Begin(Journal_Type& Journal, const std::string& Previous_Time, const std::string& Before,
           const std::string& New_Time, const Point_Type& Done, const Left_Type* Carried);

// Appends a line. A failure is raised: the step it would record is not taken.
void Mark_Batch(Journal_Type& Journal, const Point_Type& Batch);
void Mark_Writing(Journal_Type& Journal, const Files::Work_File_Type& Work, const std::string& Name);
void Mark_Not_Written(Journal_Type& Journal);

// The scan has completed (its records synced): the journal goes.
void End(Journal_Type& Journal);

}  // namespace Scan_Journal
