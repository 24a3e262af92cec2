// The board's file database as the listing reads it: AllFiles.Dat, one
// File_Entry_Type record per file, and FileArea.Dat, one record per file area
// (record k names area k); both files of fixed-size records without a header.
// The listing reads the few fields it needs in place, by offset, rather than
// loading each record into a typed one: it reads all of AllFiles.Dat every
// night. Every other byte is the board's and is never read.
//
// Integers are little-endian (Coding.h); a text field of width W holds its
// length in byte 0 and up to W - 1 characters after it (WC_Type.h).
//
// AllFiles.Dat, 316 bytes a record:
//   offset width field        encoding
//      0     4                not read
//      4     4   Size         signed 32-bit: the file's size in bytes
//      8    13   Filename     text, 12 characters
//     21    27                not read
//     48    26   Uploader     text, 25 characters
//     74     4                not read
//     78    76   Description  text, 75 characters
//    154     6                not read
//    160     2   Cost         signed 16-bit: the file's cost in hundredths
//    162     2   Area         WC_Natural: the number of the file's area
//    164   146                not read
//    310     1   Status       the file is listed when it is "6"
//    311     5                not read
//
// FileArea.Dat, 119 bytes a record:
//      0    31   Area_Name    text, 30 characters
//     31    88                not read
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace WC_Type {

// Where a field lies in its record.
struct Field_Place_Type {
  std::size_t Offset;
  std::size_t Width;
};

// Whether Places follow one another without overlap inside a record of Size bytes.
constexpr bool Places_In_Order(std::initializer_list<Field_Place_Type> Places, std::size_t Size) {
  std::size_t At = 0;
  for (const Field_Place_Type& Place : Places) {
    if (Place.Offset < At || Place.Width == 0) return false;
    At = Place.Offset + Place.Width;
  }
  return At <= Size;
}

// ---- AllFiles.Dat ----

inline const std::string All_Files_Name = "AllFiles.Dat";
inline constexpr std::size_t File_Entry_Record_Size = 316;

namespace Entry_Field {
inline constexpr Field_Place_Type Size{4, 4};
inline constexpr Field_Place_Type Filename{8, 13};
inline constexpr Field_Place_Type Uploader{48, 26};
inline constexpr Field_Place_Type Description{78, 76};
inline constexpr Field_Place_Type Cost{160, 2};
inline constexpr Field_Place_Type Area{162, 2};
inline constexpr Field_Place_Type Status{310, 1};
static_assert(Places_In_Order({Size, Filename, Uploader, Description, Cost, Area, Status},
                              File_Entry_Record_Size));
}  // namespace Entry_Field

// The Status of a file that the listing lists.
inline constexpr std::uint8_t Listed_Status = '6';

// ---- FileArea.Dat ----

inline const std::string File_Area_Name = "FileArea.Dat";
inline constexpr std::size_t File_Area_Record_Size = 119;

namespace Area_Field {
inline constexpr Field_Place_Type Area_Name{0, 31};
static_assert(Places_In_Order({Area_Name}, File_Area_Record_Size));
}  // namespace Area_Field

}  // namespace WC_Type
