/*
 * Builds the bytes of file entry and file area records, and of whole files of them, from structs
 * of values. Offsets and widths come from the field tables in WC_Type, and each record is appended
 * front to back with its position checked, so a gap or overlap throws std::logic_error. The plural
 * functions simply join single records.
 */
#include "tools/Listing_Fixtures.h"

#include <stdexcept>

#include "bbsdata/Coding.h"

namespace Board_Fixtures {

namespace {

using WC_Type::Field_Place_Type;
namespace Entry = WC_Type::Entry_Field;

// Each field is appended only at its table offset.
void At(const Bytes_Type& Bytes, std::size_t Offset) {
  if (Bytes.size() != Offset) {
    throw std::logic_error("listing fixture field at " + std::to_string(Bytes.size()) +
                           " instead of " + std::to_string(Offset));
  }
}

// The unread bytes up to offset To.
void Raw(Bytes_Type& Bytes, std::size_t To, const Bytes_Type& Value) {
  // To is where the raw bytes end, not where they start; a Value of the wrong size throws before
  // anything is appended.
  if (Bytes.size() + Value.size() != To) throw std::logic_error("listing fixture raw field of wrong width");
  Bytes.insert(Bytes.end(), Value.begin(), Value.end());
}

void Text(Bytes_Type& Bytes, const Field_Place_Type& Place, const Text_Value_Type& Value) {
  At(Bytes, Place.Offset);
  // One byte of Width is the length byte. A Length set by the caller is not checked against the
  // text.
  if (Value.Text.size() > Place.Width - 1) throw std::logic_error("fixture text too long: " + Value.Text);
  Bytes.push_back(static_cast<std::uint8_t>(Value.Length < 0 ? Value.Text.size() : Value.Length));
  for (char C : Value.Text) Bytes.push_back(static_cast<std::uint8_t>(C));
  for (std::size_t I = 0; Bytes.size() < Place.Offset + Place.Width; ++I)
    Bytes.push_back(I < Value.Filler.size() ? Value.Filler[I] : 0);
}

std::string Finish(const Bytes_Type& Bytes, std::size_t Size) {
  At(Bytes, Size);
  return std::string(Bytes.begin(), Bytes.end());
}

}  // namespace

std::string File_Entry_Bytes(const File_Entry_Values_Type& V) {
  // Put_32, Put_16 and push_back write fixed widths, so a change of these table widths must stop
  // the build here.
  static_assert(Entry::Size.Width == 4 && Entry::Cost.Width == 2 && Entry::Area.Width == 2 &&
                Entry::Status.Width == 1);
  Bytes_Type B;
  Raw(B, Entry::Size.Offset, V.Unknown1);
  // No At is needed: the Raw before it ended exactly at this field's offset.
  Coding::Put_32(B, static_cast<std::uint32_t>(V.Size));
  Text(B, Entry::Filename, V.Filename);
  Raw(B, Entry::Uploader.Offset, V.Unknown2);
  Text(B, Entry::Uploader, V.Uploader);
  Raw(B, Entry::Description.Offset, V.Unknown3);
  Text(B, Entry::Description, V.Description);
  Raw(B, Entry::Cost.Offset, V.Unknown4);
  Coding::Put_16(B, static_cast<std::uint16_t>(V.Cost));
  // Area follows Cost with no raw bytes between to check the position, hence this explicit check.
  At(B, Entry::Area.Offset);
  Coding::Put_16(B, V.Area);
  Raw(B, Entry::Status.Offset, V.Unknown5);
  B.push_back(V.Status);
  Raw(B, WC_Type::File_Entry_Record_Size, V.Unknown6);
  return Finish(B, WC_Type::File_Entry_Record_Size);
}

std::string All_Files_Bytes(const std::vector<File_Entry_Values_Type>& Entries) {
  std::string Bytes;
  // No header or separator: entry N starts at N times the record size, and no entries give an
  // empty string. Inside the loop, Entry hides the namespace alias.
  for (const File_Entry_Values_Type& Entry : Entries) Bytes += File_Entry_Bytes(Entry);
  return Bytes;
}

std::string File_Area_Bytes(const File_Area_Values_Type& V) {
  Bytes_Type B;
  Text(B, WC_Type::Area_Field::Area_Name, V.Area_Name);
  // Rest must fill the record exactly from the end of the name.
  Raw(B, WC_Type::File_Area_Record_Size, V.Rest);
  return Finish(B, WC_Type::File_Area_Record_Size);
}

std::string File_Areas_Bytes(const std::vector<File_Area_Values_Type>& Areas) {
  std::string Bytes;
  for (const File_Area_Values_Type& Area : Areas) Bytes += File_Area_Bytes(Area);
  return Bytes;
}

File_Area_Values_Type Named_Area(const std::string& Name) {
  File_Area_Values_Type Area;
  // A name too long is accepted here and throws only in File_Area_Bytes.
  Area.Area_Name.Text = Name;
  return Area;
}

}  // namespace Board_Fixtures
