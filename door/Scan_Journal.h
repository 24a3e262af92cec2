// What a scan in progress leaves for the run after it, should it end early.
//
// The scan stores its own start time in Vantorix.Log before it reads the
// activity log. Ended halfway, it would leave the events it had not reached
// counted as previously scanned; scanned again from the old time, the events
// it had recorded would clear every vote cast since. So while it runs, the
// journal ".Vantorix-Scan.Jnl" in the working directory holds the time of the
// scan before it and how far into the activity log every event is recorded,
// with what identifies the log up to there:
//
//   "YYYY/MM/DD HH:MM:SS.CC LLLLLLLLLL BBBBBBBBBBBBBBBBBBBB HHHHHHHHHHHHHHHH" CR LF
//
// the time as Vantorix.Log holds one; L the lines done, B the bytes they take
// (both decimal with leading zeros) and H the 64-bit FNV-1a hash of those
// bytes (hexadecimal). The next scan that finds it, and finds the same bytes
// at the start of Activity.Log, starts from that time and records only the
// events after those lines; a log rotated or rewritten since is scanned from
// that time as a whole. A dot-name: no walk and no listing shows it. It is
// replaced whole at each step, so a kill leaves the old step or the new.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Scan_Journal {

// The hash of a log's bytes, fed in pieces from Hash_Start on.
constexpr std::uint64_t Hash_Start = 14695981039346656037ull;
std::uint64_t Hash_More(std::uint64_t Hash, const char* Bytes, std::size_t Count);

struct Left_Type {
  bool Found = false;         // a well-formed journal was there
  std::string Previous_Time;  // 22 characters
  long Lines_Done = 0;
  std::uint64_t Bytes_Done = 0;
  std::uint64_t Hash = Hash_Start;
};

// The journal a scan that ended early left in the working directory, if any.
Left_Type Left_Behind();

// Writes the journal (replacing any) with what is recorded so far, synced,
// before the scan's new time is stored. Failures are not reported: without a
// journal an early end loses what it would have lost anyway.
void Begin(const std::string& Previous_Time, const Left_Type& Done);

// Every event up to Done is recorded. Synced with the records it counts.
void Mark(const Left_Type& Done);

// The scan has completed (its records synced): the journal goes.
void End();

}  // namespace Scan_Journal
