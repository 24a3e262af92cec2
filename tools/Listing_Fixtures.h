// Builders of the listing's input files from typed values: AllFiles.Dat
// (316-byte File_Entry_Type records) and FileArea.Dat (119-byte records).
// Every byte is settable: the fields the program reads are typed (a text
// field's length byte and filler through Text_Value_Type), the others are raw
// bytes of their width, and Patch overwrites anything after the build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/Board_Fixtures.h"

namespace Board_Fixtures {

inline constexpr std::size_t File_Entry_Bytes_Size = 316;
inline constexpr std::size_t File_Area_Bytes_Size = 119;

struct File_Entry_Values_Type {
  Bytes_Type Unknown1 = Bytes_Type(4, 0);          // 0
  std::int32_t Size = 0;                           // 4, signed
  Text_Value_Type Filename{"FILE.ZIP", {}, -1};    // 8, width 13
  Bytes_Type Unknown2 = Bytes_Type(27, 0);         // 21
  Text_Value_Type Uploader{"JOHN SMITH", {}, -1};  // 48, width 26
  Bytes_Type Unknown3 = Bytes_Type(4, 0);          // 74
  Text_Value_Type Description{};                   // 78, width 76
  Bytes_Type Unknown4 = Bytes_Type(6, 0);          // 154
  std::int16_t Cost = 0;                           // 160, signed, hundredths
  std::uint16_t Area = 1;                          // 162, any two bytes (high byte >= 128 too)
  Bytes_Type Unknown5 = Bytes_Type(146, 0);        // 164
  std::uint8_t Status = '6';                       // 310
  Bytes_Type Unknown6 = Bytes_Type(5, 0);          // 311
};

// The 316 bytes of one record; std::logic_error when a value does not fit.
std::string File_Entry_Bytes(const File_Entry_Values_Type& Values);
// The records one after another.
std::string All_Files_Bytes(const std::vector<File_Entry_Values_Type>& Entries);

struct File_Area_Values_Type {
  Text_Value_Type Area_Name{};          // 0, width 31
  Bytes_Type Rest = Bytes_Type(88, 0);  // 31, not read
};

std::string File_Area_Bytes(const File_Area_Values_Type& Values);
std::string File_Areas_Bytes(const std::vector<File_Area_Values_Type>& Areas);

// A File_Area record named Name (the shorthand the tests use most).
File_Area_Values_Type Named_Area(const std::string& Name);

}  // namespace Board_Fixtures
