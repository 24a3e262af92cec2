// The listing report: AllFiles.Txt from the sorted work files All<nnnnn>.Txt
// of every area, each area headed by its name from FileArea.Dat (its layout
// in bbsdata/WC_File_Database.h).
//
//   heading: the time of creation (to the minute), the BBS (a control byte
//            of its name or telephone written as a blank), the banner
//   per area: a framed "File Area <nnnnn>:  <name>", the column heading, and
//             each work-file line as two lines: five blanks and its columns
//             1-70, then four blanks and its columns 71 on
#pragma once

#include <string>

namespace AllFiles {

inline const std::string Report_Name = "AllFiles.Txt";

// Writes AllFiles.Txt for areas 1..Area_Count and deletes each area's work
// file once copied. Range_Error_Type, before anything is written, for an
// Area_Count outside 1..32767. Without FileArea.Dat the area headings carry no
// names; a missing name record or work file fails the report, which is left
// as far as it got.
void Write_Report(int Area_Count, const std::string& BBS_Name, const std::string& Telephone);

}  // namespace AllFiles
