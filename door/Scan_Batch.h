// Private to the scan (Scan.cpp, Scan_Batch.cpp): the night's events grouped
// by record, so that each record is rewritten once for all of its events.
//
// A batch is a stretch of the activity log read ahead of the work it
// reports: its console lines (header lines, notes) are kept as text, its
// events in a few bytes each, and each record it names once. Its records are
// then written in the order in which the log first names them, and its lines
// shown in the log's order as far as the records written allow: after each
// record, up to the first event of the next. A batch ends where the log ends,
// or where it would take more memory than Batch_Bytes: on every board we know
// of, a whole night is one batch.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "door/Records.h"
#include "door/Scan_Journal.h"
#include "platform/Files.h"
#include "platform/Scratch.h"

namespace Vantorix {

// The memory a batch may take, estimated as it is read. A night of the bench
// board at four times its size (240,000 events on 160,000 records) takes
// about 40 MiB; within this, peak memory stays under 64 MiB whatever the log
// holds.
constexpr std::size_t Batch_Bytes = 48u << 20;

// The night as the scan goes through it: what the journal says is recorded.
struct Night_Type {
  Scan_Journal::Journal_Type Journal;
  Scan_Journal::Point_Type Done;    // the events of these lines are in their records
  Scan_Journal::Point_Type Marked;  // the last point the journal names (a batch's end)
  // A batch that the scan this one goes on with had begun: which of its
  // records hold their events of it.
  Scan_Journal::Point_Type Carried_Batch;
  std::unordered_set<std::string> Carried;
  bool Carried_Over = false;  // a journal of this night was taken over
  std::string Left_Token;     // the work files of the scan that left a journal
  bool Unsettled = false;     // a rename in doubt that the journal could not settle
  Scratch_Type Kept;          // the long carried columns still to be shown
  long Events = 0;
  std::size_t Rewrites = 0;
  long Headers = 0;
};

constexpr std::uint32_t No_Event = UINT32_MAX;

// One event, small: a night holds hundreds of thousands.
struct Batch_Event_Type {
  std::uint32_t Record = 0;        // in Batch_Type::Records
  std::uint32_t User = 0;          // in Batch_Type::Users
  std::uint32_t Next = No_Event;   // the record's next event
  std::uint32_t Shown_At = 0;      // where its lines stand in the batch's console text
  std::uint32_t Shown = 0;         // 0: its entry alone; else 1 + its lines in Batch_Type::Lines
  std::uint32_t Spelling = 0;      // 0: its record's name; else 1 + its own in Batch_Type::Spellings
  char Up = ' ', Down = ' ';       // columns 26 and 27 of its entry
};

struct Batch_Record_Type {
  const std::string* Key = nullptr;  // its upper-cased name, held by Batch_Type::Record_Of
  std::uint32_t Spelling = 0;        // 0: as Key; else 1 + the log's first spelling in Spellings
  std::uint32_t First = No_Event, Last = No_Event;
};

struct Batch_Type {
  std::string Console;  // the stretch's console lines, the events' own left out
  std::vector<Batch_Event_Type> Events;
  std::vector<Batch_Record_Type> Records;  // in the order the log first names them
  std::unordered_map<std::string, std::uint32_t> Record_Of;  // upper-cased name
  std::vector<std::string> Spellings;  // names spelt otherwise than upper-cased
  std::vector<std::string> Users;  // 25-column names
  std::unordered_map<std::string, std::uint32_t> User_Of;
  std::vector<std::vector<Shown_Line_Type>> Lines;  // what events show beyond their entry
  long Last_Line = 0;
  std::uint64_t Last_End = 0;
  std::exception_ptr Failure;  // reading the log failed after the stretch
  std::size_t Records_Written = 0;
  long Events_Written = 0;
  long Headers = 0;  // lines of the header form, accepted or not
  // How far its lines are shown.
  std::uint32_t Events_Shown = 0;
  std::size_t Text_Shown = 0;
};

// Reads the next stretch of the log; false when nothing was left. The batch
// that a scan ended early had begun is read again as it was, so that what
// its journal says of its records holds for it.
bool Read_Batch(Files::Reader_Type& Log, Batch_Type& Batch, const Night_Type& Night, std::string& Current_User,
                long& Line_Number);

// Writes the batch's records, each once, and shows its lines. Before each
// rename the journal notes the record, so that after a kill the next run
// merges no event twice. A record that cannot be written ends the scan after
// the lines of the events before its first one, that event's file name and
// what it showed; a board ending the run (SIGTERM) ends it between records
// (Stopped_Type raised).
void Record_Batch(Files::Reader_Type& Log, Night_Type& Night, Batch_Type& Batch);

}  // namespace Vantorix
