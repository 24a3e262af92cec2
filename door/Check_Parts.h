// The parts of `vantorix --check` (Check.h): each looks at its files with the
// door's own readers, writes nothing, and tells one line per file.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "door/Scan_Journal.h"
#include "lib/TimeZN.h"

struct Failure_Type;

namespace Vantorix::Check_Parts {

enum class Verdict_Type { GOOD, WARNING, FAILURE };

// What the parts found out, for the parts after them, and whether any file
// keeps a run from working.
struct Findings_Type {
  bool Failed = false;
  // Vantorix.Log: its time when it holds one, and the time from which the
  // scan takes events as new (the journal's, when a scan is carried on).
  std::string Log_Time;
  TimeZN::Date_Time_Type Since = TimeZN::Value("1980/01/01 00:00:00.00");
  std::string Since_Text = "1980/01/01 00:00:00.00";
  // A scan carried on: its events up to Done are recorded, and so are those
  // of the records in Carried of the batch up to Carried_Batch.
  Scan_Journal::Point_Type Done;
  Scan_Journal::Point_Type Carried_Batch;
  std::unordered_set<std::string> Carried;
  bool Have_Records = false;
  std::vector<std::string> Record_Names;  // as the walks give them, 12 wide
  int Area_Count = 0;                     // 0: MakeWild.Dat gave none
};

// One line on standard output: "<File>: <Text>", with "warning: " or
// "error: " before the text as Verdict says; an error fails the check.
void Tell(Findings_Type& Findings, const std::string& File, Verdict_Type Verdict, const std::string& Text);

// The failure says that the file does not exist.
bool Is_Missing(const Failure_Type& Failure);

// The system's words for a failure, else its own text.
std::string Why(const Failure_Type& Failure);

// Count and a noun, singular or plural: "1 record", "26 records".
std::string Count_Of(long Count, const std::string& One, const std::string& Many);

// The size of a file, opened for reading; false when it does not exist.
// Other failures are raised.
bool Size_Of(const std::string& Dos_Name, std::uint64_t& Size);

// The scan's files: Vantorix.Log, the journal, Activity.Log, FileUser\ .
// Notes is where the SysOp's log lines go meanwhile.
void Check_Night(Findings_Type& Findings, std::vector<std::string>& Notes);

// The listing's files: MakeWild.Dat, AllFiles.Dat, FileArea.Dat.
void Check_Listing(Findings_Type& Findings);

}  // namespace Vantorix::Check_Parts
