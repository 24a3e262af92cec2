// Builders of the listing's input files from typed values: AllFiles.Dat
// (File_Entry_Type records) and FileArea.Dat, in the layouts of
// bbsdata/WC_File_Database.h. Every byte is settable: the fields the program
// reads are typed (a text field's length byte and filler through
// Text_Value_Type), the bytes between them are raw bytes of their width, and
// Patch overwrites anything after the build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/WC_File_Database.h"
#include "tools/Board_Fixtures.h"

namespace Board_Fixtures {

// Zero bytes from the end of field Before, or from the record's start without
// one, up to offset To: the unread bytes there.
inline Bytes_Type Gap_Before(std::size_t To, const WC_Type::Field_Place_Type* Before = nullptr) {
  return Bytes_Type(To - (Before ? Before->Offset + Before->Width : 0), 0);
}

struct File_Entry_Values_Type {
  Bytes_Type Unknown1 = Gap_Before(WC_Type::Entry_Field::Size.Offset);
  std::int32_t Size = 0;  // signed
  Text_Value_Type Filename{"FILE.ZIP", {}, -1};
  Bytes_Type Unknown2 = Gap_Before(WC_Type::Entry_Field::Uploader.Offset, &WC_Type::Entry_Field::Filename);
  Text_Value_Type Uploader{"JOHN SMITH", {}, -1};
  Bytes_Type Unknown3 = Gap_Before(WC_Type::Entry_Field::Description.Offset, &WC_Type::Entry_Field::Uploader);
  Text_Value_Type Description{};
  Bytes_Type Unknown4 = Gap_Before(WC_Type::Entry_Field::Cost.Offset, &WC_Type::Entry_Field::Description);
  std::int16_t Cost = 0;  // signed, hundredths
  std::uint16_t Area = 1;  // any two bytes (high byte >= 128 too)
  Bytes_Type Unknown5 = Gap_Before(WC_Type::Entry_Field::Status.Offset, &WC_Type::Entry_Field::Area);
  std::uint8_t Status = WC_Type::Listed_Status;
  Bytes_Type Unknown6 = Gap_Before(WC_Type::File_Entry_Record_Size, &WC_Type::Entry_Field::Status);
};

// The entry of the file Name in Area; every field not given at its default above.
inline File_Entry_Values_Type File_Entry(const std::string& Name, int Area, const std::string& Description = "",
                                         std::int32_t Size = 1000, std::int16_t Cost = 0,
                                         const std::string& Uploader = "JOHN SMITH") {
  File_Entry_Values_Type Entry;
  Entry.Filename.Text = Name;
  Entry.Area = static_cast<std::uint16_t>(Area);
  Entry.Description.Text = Description;
  Entry.Size = Size;
  Entry.Cost = Cost;
  Entry.Uploader.Text = Uploader;
  return Entry;
}

// The bytes of one record; std::logic_error when a value does not fit.
std::string File_Entry_Bytes(const File_Entry_Values_Type& Values);
// The records one after another.
std::string All_Files_Bytes(const std::vector<File_Entry_Values_Type>& Entries);

struct File_Area_Values_Type {
  Text_Value_Type Area_Name{};
  Bytes_Type Rest = Gap_Before(WC_Type::File_Area_Record_Size, &WC_Type::Area_Field::Area_Name);  // not read
};

std::string File_Area_Bytes(const File_Area_Values_Type& Values);
std::string File_Areas_Bytes(const std::vector<File_Area_Values_Type>& Areas);

// A File_Area record named Name (the shorthand the tests use most).
File_Area_Values_Type Named_Area(const std::string& Name);

}  // namespace Board_Fixtures
