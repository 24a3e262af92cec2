/*
 * Keeps a one-line checkpoint of a running scan, rewritten whole at each step. Left_Behind must
 * read an earlier checkpoint before Begin replaces it. Begin sets the time and the flag that Mark
 * relies on, so Mark writes nothing until Begin has run. End clears the flag and deletes the
 * checkpoint.
 */
#include "door/Scan_Journal.h"

#include <cinttypes>
#include <cstdio>

#include "platform/Failures.h"
#include "platform/Files.h"

namespace Scan_Journal {

namespace {

const char Journal_Name[] = ".Vantorix-Scan.Jnl";
constexpr std::size_t Time_Length = 22;
constexpr std::size_t Text_Length = Time_Length + 1 + 10 + 1 + 20 + 1 + 16;

std::string Previous;
bool Active = false;

void Write(const Left_Type& Done, Files::Durability_Type Durability) {
  // 71 characters of text, then CR, LF and the closing NUL: 74.
  char Text[Text_Length + 3];
  std::snprintf(Text, sizeof Text, "%s %010ld %020" PRIu64 " %016" PRIx64 "\r\n", Previous.c_str(),
                Done.Lines_Done, Done.Bytes_Done, Done.Hash);
  try {
    Files::Replace_Text(Journal_Name, Text, Durability);
  } catch (const Failure_Type&) {
    // One failed write silences Mark until the next Begin.
    Active = false;
  }
}

}  // namespace

std::uint64_t Hash_More(std::uint64_t Hash, const char* Bytes, std::size_t Count) {
  // The cast keeps bytes above 127 from sign-extending into the hash's high bits.
  for (std::size_t I = 0; I < Count; ++I)
    Hash = (Hash ^ static_cast<unsigned char>(Bytes[I])) * 1099511628211ull;
  return Hash;
}

Left_Type Left_Behind() {
  Left_Type Left;
  std::string Text;
  try {
    Files::Text_File_Type File;
    Files::Open(File, Journal_Name);
    Files::Line_Type Line;
    if (!Files::Next_Line(File, Line) || Line.Length != Text_Length) return Left;
    Text = Line.Head;
  } catch (const Failure_Type&) {
    return Left;
  }
  long Lines = 0;
  unsigned long long Bytes = 0, Hash = 0;
  int Used = 0;
  const std::string Numbers = Text.substr(Time_Length);
  // Used must reach all 49 characters after the time, so trailing junk is rejected; the format's
  // blank also matches nothing, hence the separate test.
  if (std::sscanf(Numbers.c_str(), " %10ld %20llu %16llx%n", &Lines, &Bytes, &Hash, &Used) != 3 ||
      Used != static_cast<int>(Numbers.size()) || Text[Time_Length] != ' ')
    return Left;
  Left.Found = true;
  Left.Previous_Time = Text.substr(0, Time_Length);
  Left.Lines_Done = Lines;
  Left.Bytes_Done = Bytes;
  Left.Hash = Hash;
  return Left;
}

void Begin(const std::string& Previous_Time, const Left_Type& Done) {
  // Write takes the time from here, not from Done.
  Previous = Previous_Time;
  Active = Previous_Time.size() == Time_Length;
  if (Active) Write(Done, Files::Durability_Type::AT_CLOSE);
}

void Mark(const Left_Type& Done) {
  if (Active) Write(Done, Files::Durability_Type::DEFERRED);
}

void End() {
  Active = false;
  Files::Delete(Journal_Name);
}

}  // namespace Scan_Journal
