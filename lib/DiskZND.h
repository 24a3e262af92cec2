// The DOS directory search, delete, rename and sort services, errors as
// values: the platform raises its failures, and these give them as the DOS
// literal that the program shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Dos_Error.h"
#include "platform/Files.h"

namespace DiskZND {

using DOS_Error_Type = ::DOS_Error_Type;

// The attribute byte, bit by bit. As a search filter all False (the only one
// the program passes) selects ordinary files; the platform lists nothing else.
struct File_Attributes_Type {
  bool Read_Only = false;
  bool Hidden = false;
  bool System = false;
  bool Volume_Label = false;
  bool Directory = false;
  bool Archive = false;
};

// One directory entry. Name is NAME.EXT in upper case, blank-padded to 12.
// The time is the last write's, in the DOS packed form's units (Second even).
struct File_Info_Type {
  std::string Name = std::string(12, ' ');
  File_Attributes_Type Attributes;
  std::int16_t Hour = 0;
  std::int16_t Minute = 0;
  std::int16_t Second = 0;
  std::int16_t Hundredths = 0;
  std::int16_t Year = 1980;
  std::int16_t Month = 1;
  std::int16_t Day = 1;
  std::int32_t Size = 0;
};

// A walk: the listing taken at Find_First and the next position in it.
struct Find_State_Type {
  std::vector<Files::Entry_Type> Entries;
  std::size_t Position = 0;
};

// The first entry matching Template ("FileUser\*.*"); Error OK, or
// NO_MORE_FILES when nothing matches, PATH_NOT_FOUND when the directory is
// missing. Info is meaningful only when Error is OK.
void Find_First(const std::string& Template, Find_State_Type& State, File_Info_Type& Info,
                DOS_Error_Type& Error, const File_Attributes_Type& Attributes = {});

// The next entry of the walk, or NO_MORE_FILES.
void Find_Next(Find_State_Type& State, File_Info_Type& Info, DOS_Error_Type& Error);

// The N-th matching entry (N = 1 is the first); NO_MORE_FILES when there are
// fewer. Range_Error_Type for N < 1. An unexpected failure is reported
// ("Unknown exception raised in DiskZND.Find_Nth!") and raised again.
void Find_Nth(const std::string& Template, int N, File_Info_Type& Info, DOS_Error_Type& Error,
              const File_Attributes_Type& Attributes = {});

// True when an ordinary file matches Name. Name_Error_Type on an error other
// than NO_MORE_FILES (a missing directory).
bool File_Exists(const std::string& Name);

void Delete(const std::string& Name, DOS_Error_Type& Error);

// An existing New_Name is refused with ACCESS_DENIED.
DOS_Error_Type Rename(const std::string& Old_Name, const std::string& New_Name);

// Sorts the lines of the text file In into the text file Out (Sort.h): OK
// when Out was written; otherwise the literal of the failure (an unreadable
// In, a failed write), recorded in the SysOp's log, and Out left as it was.
DOS_Error_Type Sort_File(const std::string& In, const std::string& Out, int Key_Column);

// The literal's name ("NO_MORE_FILES").
std::string Image(DOS_Error_Type Error);

}  // namespace DiskZND
