// How the scan reads a line of Activity.Log and the first line of
// Vantorix.Log (the forms are stated in Scan.h), apart from what it does with
// them: the scan and `vantorix --check` read the same lines the same way.
#pragma once

#include <string>

#include "lib/TimeZN.h"
#include "platform/Files.h"

namespace Vantorix {

// Column 3 is ":".
bool Is_Header_Line(const std::string& Head);

// Columns 1-14 are "      * File [".
bool Is_File_Line(const std::string& Head);

// The line without its trailing blanks, TABs and NULs, as far as a header's
// reading needs it: a long line gives its first columns and its last eight.
std::string Trimmed_Form(Files::Reader_Type& Log, const Files::Line_Type& Line);

// The event time of a trimmed header line, and its "YYYY/MM/DD HH:MM:00.00";
// false when it cannot be read (no date of either reading, no time of day, a
// day its month does not have). Other failures are raised.
bool Header_Time(const std::string& Trimmed, TimeZN::Date_Time_Type& Event_Time, std::string& Stamp);

// The user of a header line: the name before the first " [" beginning in
// columns 7-30, blank-filled to 25; false when there is none.
bool Header_User(const std::string& Line, std::string& User);

// The file name of a file line (trailing blanks removed; not yet checked to
// be a plain name) and the first letter of its event word.
std::string File_Line_Name(const std::string& Line, char& Event);

// What Vantorix.Log holds: its first line when that is one whole time
// ("YYYY/MM/DD HH:MM:SS.CC" and trailing blanks), else "". Closes the file.
std::string Read_Log_Time(Files::Reader_Type& File);

}  // namespace Vantorix
