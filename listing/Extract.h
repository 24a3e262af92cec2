// Area extraction and sorting: each area's listed files of AllFiles.Dat, one
// fixed-column line per file, into All<nnnnn>.Pre, sorted by rating into
// All<nnnnn>.Txt.
//
// AllFiles.Dat (its layout in bbsdata/WC_File_Database.h) is read from disk
// once per job: Index_Files passes over it and notes, per area, the positions
// of the records that the area's own pass over the file would handle, up to and
// including the one it would fail on, so that Extract_Area reads back only
// those records and fails exactly where, and with exactly the files and
// messages that, a full pass per area would.
//
// Work-file line (columns from 1):
//   1-12  file name, blank-filled          13-20  rating, Fore 2 Aft 5
//   21-26 vote count, width 6              27-37  size, width 11
//   38-44 cost / 100, Fore 4 Aft 2         45     blank
//   46-70 uploader, blank-filled           71     blank
//   72-   description, not padded
// Bytes of 128 and above and control characters in the text columns are
// written as blanks.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "listing/AllFiles.h"

namespace AllFiles {

// "All", the area as five digits with leading zeros, then Extension (".Pre").
std::string Work_File_Name(int Area, const std::string& Extension);

struct File_Index_Type {
  int Area_Count = 0;
  // Per area (index Area - 1): offsets of the records that its pass handles,
  // in file order; a list ends early at the record its pass fails on.
  std::vector<std::vector<std::uint64_t>> Records;
  // The read that area 1's pass fails on after its listed records (a
  // truncated last record, an I/O error); null when the file reads whole.
  std::exception_ptr Read_Failure;
  // The first area whose pass fails on a record; Area_Count + 1 when none does.
  int Failed_Area = 0;
};

// One pass over AllFiles.Dat for areas 1..Area_Count (at least 1). Fails, as
// area 1's pass would before creating its work file, when AllFiles.Dat cannot
// be opened.
void Index_Files(int Area_Count, File_Index_Type& Index);

// Writes All<nnnnn>.Pre from the indexed records of Area and forgets them,
// counting each file written in Tally. The failure of a bad record (or of area
// 1's failed read) is raised after the lines of the records before it, which
// Tally counts; the work file keeps what was written.
void Extract_Area(int Area, File_Index_Type& Index, Tally_Type& Tally);

// Sorts All<nnnnn>.Pre into All<nnnnn>.Txt by the text from column 13,
// descending, and deletes the .Pre file, reporting both statuses.
void Sort_Area(int Area);

}  // namespace AllFiles
