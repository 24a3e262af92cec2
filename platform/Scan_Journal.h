// What a scan in progress leaves for the run after it, should it be killed.
//
// The scan stores its own start time in Vantorix.Log before it reads the
// activity log. Killed halfway, it would leave the events it had not reached
// counted as previously scanned; scanned again from the old time, the events
// it had recorded would clear every vote cast since. So while it runs, the
// journal ".Vantorix-Scan.Jnl" in the working directory holds the time of the
// scan before it and how many lines of the activity log it has recorded:
//
//   "YYYY/MM/DD HH:MM:SS.CC NNNNNNNNNN" CR LF    (35 bytes)
//
// the time as Vantorix.Log holds one, the count in ten digits with leading
// zeros. The next scan that finds it starts from that time and records only
// the lines after that count. A dot-name: no walk and no listing shows it.
#pragma once

#include <string>

namespace Scan_Journal {

struct Left_Type {
  bool Found = false;        // a well-formed journal was there
  std::string Previous_Time; // 22 characters
  long Lines_Done = 0;
};

// The journal a killed scan left in the working directory, if any.
Left_Type Left_Behind();

// Writes the journal (replacing any), synced with its directory before the
// scan's new time is stored, and keeps it open for Mark. Failures are not
// reported: without a journal a kill loses what it would have lost anyway.
void Begin(const std::string& Previous_Time, long Lines_Done);

// Every line up to Lines_Done is recorded. Not synced: the records it counts
// are not synced either until the scan's end.
void Mark(long Lines_Done);

// The scan has ended (its records synced) or taken its failure path: the
// journal goes, whoever left it.
void End();

}  // namespace Scan_Journal
