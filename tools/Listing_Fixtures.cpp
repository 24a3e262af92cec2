/*
 * Builds each record by appending its fields to a byte vector in table order, so a field's place
 * follows from what was appended before it. Raw and Text check the running length first, the
 * numeric fields rely on a separate At call, and Finish checks the total before the bytes become a
 * string. A field of the wrong width thus throws std::logic_error at the next check instead of
 * shifting later fields.
 */
#include "tools/Listing_Fixtures.h"

#include <stdexcept>

#include "bbsdata/Coding.h"

namespace Board_Fixtures {

namespace {

// Each field is appended only at its table offset.
void At(const Bytes_Type& Bytes, std::size_t Offset) {
  if (Bytes.size() != Offset) {
    throw std::logic_error("listing fixture field at " + std::to_string(Bytes.size()) +
                           " instead of " + std::to_string(Offset));
  }
}

void Raw(Bytes_Type& Bytes, std::size_t Offset, std::size_t Width, const Bytes_Type& Value) {
  At(Bytes, Offset);
  if (Value.size() != Width) throw std::logic_error("listing fixture raw field of wrong width");
  Bytes.insert(Bytes.end(), Value.begin(), Value.end());
}

void Text(Bytes_Type& Bytes, std::size_t Offset, std::size_t Width, const Text_Value_Type& Value) {
  At(Bytes, Offset);
  // The length byte takes one byte of the width, so a 13-byte Filename holds at most 12
  // characters.
  if (Value.Text.size() > Width - 1) throw std::logic_error("fixture text too long: " + Value.Text);
  // Length changes only the stored count, not the characters, so a record can claim more or fewer
  // than it holds.
  Bytes.push_back(static_cast<std::uint8_t>(Value.Length < 0 ? Value.Text.size() : Value.Length));
  for (char C : Value.Text) Bytes.push_back(static_cast<std::uint8_t>(C));
  // "FILE.ZIP" in width 13 leaves 13 - 1 - 8 = 4 bytes here; surplus Filler is dropped.
  for (std::size_t I = 0; Bytes.size() < Offset + Width; ++I)
    Bytes.push_back(I < Value.Filler.size() ? Value.Filler[I] : 0);
}

std::string Finish(const Bytes_Type& Bytes, std::size_t Size) {
  At(Bytes, Size);
  return std::string(Bytes.begin(), Bytes.end());
}

}  // namespace

std::string File_Entry_Bytes(const File_Entry_Values_Type& V) {
  Bytes_Type B;
  Raw(B, 0, 4, V.Unknown1);
  At(B, 4);
  // The cast keeps a negative Size's bit pattern: -1 becomes 0xFFFFFFFF.
  Coding::Put_32(B, static_cast<std::uint32_t>(V.Size));
  Text(B, 8, 13, V.Filename);
  Raw(B, 21, 27, V.Unknown2);
  Text(B, 48, 26, V.Uploader);
  Raw(B, 74, 4, V.Unknown3);
  Text(B, 78, 76, V.Description);
  Raw(B, 154, 6, V.Unknown4);
  At(B, 160);
  Coding::Put_16(B, static_cast<std::uint16_t>(V.Cost));
  At(B, 162);
  Coding::Put_16(B, V.Area);
  Raw(B, 164, 146, V.Unknown5);
  At(B, 310);
  B.push_back(V.Status);
  Raw(B, 311, 5, V.Unknown6);
  return Finish(B, File_Entry_Bytes_Size);
}

std::string All_Files_Bytes(const std::vector<File_Entry_Values_Type>& Entries) {
  std::string Bytes;
  for (const File_Entry_Values_Type& Entry : Entries) Bytes += File_Entry_Bytes(Entry);
  return Bytes;
}

std::string File_Area_Bytes(const File_Area_Values_Type& V) {
  Bytes_Type B;
  Text(B, 0, 31, V.Area_Name);
  Raw(B, 31, 88, V.Rest);
  return Finish(B, File_Area_Bytes_Size);
}

std::string File_Areas_Bytes(const std::vector<File_Area_Values_Type>& Areas) {
  std::string Bytes;
  for (const File_Area_Values_Type& Area : Areas) Bytes += File_Area_Bytes(Area);
  return Bytes;
}

File_Area_Values_Type Named_Area(const std::string& Name) {
  File_Area_Values_Type Area;
  Area.Area_Name.Text = Name;
  return Area;
}

}  // namespace Board_Fixtures
