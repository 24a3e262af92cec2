// Activity.Log texts for the scan's tests, built from the log's layout:
//   header  "HH:MM <user> [<rest> <MM/DD/YY>"   (a blank before the date)
//   file    "      * File [<name>] <event word>"
// plus any other line as noise, each line ended by CR LF or LF.
#pragma once

#include <string>
#include <vector>

namespace Board_Fixtures {

// "13:07 JOHN SMITH [1200] Logon 05/06/94" from ("13:07", "JOHN SMITH",
// "1200] Logon", "05/06/94"): Rest follows the " [" that ends the name.
std::string Header_Line(const std::string& Time, const std::string& User, const std::string& Rest,
                        const std::string& Date);

// "      * File [FOO.ZIP] downloaded" from ("FOO.ZIP", "downloaded").
std::string File_Line(const std::string& Name, const std::string& Event_Word);

// A header's date: "05/06/94" from (5, 6, 1994); the year's last two digits.
std::string Log_Date(unsigned Month, unsigned Day, unsigned Year);

// The log's own event words: "Uploaded" records an upload, "downloaded" a
// download; anything else (such as "Deleted") neither.
inline const std::string Upload_Word = "Uploaded";
inline const std::string Download_Word = "downloaded";

struct Log_Type {
  std::vector<std::string> Lines;
  std::string Line_End = "\r\n";
  bool Last_Line_End = true;  // false: the last line has no line end
};

void Add_Header(Log_Type& Log, const std::string& Time, const std::string& User,
                const std::string& Date, const std::string& Rest = "1] Logon");
void Add_File(Log_Type& Log, const std::string& Name, const std::string& Event_Word);
// A line that is neither kind, taken as it is.
void Add_Noise(Log_Type& Log, const std::string& Text);

// The file's bytes.
std::string Log_Text(const Log_Type& Log);

}  // namespace Board_Fixtures
