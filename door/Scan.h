// The activity-log scan of the maintenance run: every upload and download that
// Activity.Log holds since the previous scan goes into the file's evaluation
// record, and Vantorix.Log keeps the time at which each scan began.
//
// Activity.Log lines the scan reads (columns from 1, a blank beyond the end):
//   header  "HH:MM <user name> [<anything> ... MM/DD/YY"  (column 3 is ":")
//           the name ends at the first " [" within columns 7-31; the date is
//           the last 8 characters once trailing blanks are removed
//   file    "      * File [<name>] <event>"  the name ends at the first "]"
//           within columns 15-26 (else it is all 12 of them); the event word
//           starts with "U" for an upload, "d" for a download
// Every other line is ignored, and so are file lines under a header that was
// not accepted (no time, older than the last scan, no " [").
#pragma once

#include <string>

#include "lib/TimeZN.h"

namespace Vantorix {

// The time at which the previous scan began; until Vantorix.Log says otherwise
// every dated event is new.
inline TimeZN::Date_Time_Type Last_Scan_Time = TimeZN::Value("1980/01/01 00:00:00.00");

// Records the uploads and downloads logged since the previous scan; true
// when it completed (a missing Activity.Log is nothing to scan). A missing
// Activity.Log, and any name error during the scan (a missing FileUser\), end
// the scan with one console line and a normal return; other failures are
// reported and passed on. A scan that ends early leaves its journal, so that
// the next one records the events it did not.
bool Update_Activity();


// The event time of a trimmed header line: its date (the last 8 characters,
// month/day/year whenever its fields allow, otherwise as the calendar reads it;
// a two-digit year below 80 lies in the 2000s) and the HH:MM of columns 1-5.
// When it can be read, its "YYYY/MM/DD HH:MM" and a blank go to the console.
void Time_Read(const std::string& Header_Line, TimeZN::Date_Time_Type& Event_Time,
               bool& Time_Was_Read);

}  // namespace Vantorix
