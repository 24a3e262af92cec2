#include "door/Scan_Journal.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bbsdata/Eval_Record.h"
#include "lib/DiskZND.h"
#include "platform/Failures.h"
#include "platform/Sysop_Log.h"

namespace Scan_Journal {

namespace {

const char Journal_Name[] = ".Vantorix-Scan.Jnl";
constexpr std::size_t Time_Length = 22;   // "YYYY/MM/DD HH:MM:SS.CC"
constexpr std::size_t Token_Length = 16;  // a 64-bit random number in hexadecimal
// Three times and the token, each but the last followed by a blank.
constexpr std::size_t Header_Length = 3 * (Time_Length + 1) + Token_Length;
// The letter and a blank, 10 digits of lines, a blank, 20 of bytes, a blank, 16 of hash.
constexpr std::size_t Point_Length = 2 + 10 + 1 + 20 + 1 + 16;
constexpr std::uint64_t Hash_Prime = 1099511628211ull;  // the 64-bit FNV prime
// No line of a journal is longer: a longer one is no journal's.
constexpr std::size_t Longest_Line = 128;
const std::string No_Time(Time_Length, '-');

std::string Point_Line(char Kind, const Point_Type& Point) {
  char Text[Point_Length + 3];
  std::snprintf(Text, sizeof Text, "%c %010ld %020" PRIu64 " %016" PRIx64 "\r\n", Kind, Point.Lines, Point.Bytes,
                Point.Hash);
  return Text;
}

bool Is_Digits(const std::string& Text, std::size_t From, std::size_t Count, const char* Digits) {
  if (From + Count > Text.size()) return false;
  for (std::size_t I = From; I < From + Count; ++I)
    if (!std::strchr(Digits, Text[I]) || Text[I] == '\0') return false;
  return true;
}

bool Read_Point(const std::string& Line, Point_Type& Point) {
  if (Line.size() != Point_Length || Line[1] != ' ' || Line[12] != ' ' || Line[33] != ' ' ||
      !Is_Digits(Line, 2, 10, "0123456789") || !Is_Digits(Line, 13, 20, "0123456789") ||
      !Is_Digits(Line, 34, 16, "0123456789abcdef"))
    return false;
  Point.Lines = std::stol(Line.substr(2, 10));
  Point.Bytes = std::stoull(Line.substr(13, 20));
  Point.Hash = std::stoull(Line.substr(34, 16), nullptr, 16);
  return true;
}

// The fields of a line, split at single blanks.
std::vector<std::string> Fields(const std::string& Line) {
  std::vector<std::string> Parts(1);
  for (char Letter : Line) {
    if (Letter == ' ')
      Parts.emplace_back();
    else
      Parts.back() += Letter;
  }
  return Parts;
}

// "YYYY/MM/DD HH:MM:SS.CC" as far as its form goes (the calendar judges the rest).
bool Is_Time_Text(const std::string& Text) {
  static const std::string Form = "9999/99/99 99:99:99.99";
  if (Text.size() != Form.size()) return false;
  for (std::size_t I = 0; I < Form.size(); ++I)
    if (Form[I] == '9' ? Text[I] < '0' || Text[I] > '9' : Text[I] != Form[I]) return false;
  return true;
}

// The work file of a new record, which has no name until it is the record.
const std::string Unnamed_Work = "-";

std::string Work_Prefix(const std::string& Token) { return ".Vantorix-Scan-" + Token + "-"; }

bool Is_Record_Name(const std::string& Name) { return Vantorix::Is_Plain_Name(Name); }

// Applies one line after the header; false when it is not a journal's.
bool Apply(Left_Type& Left, const std::string& Line) {
  const auto Settle_Pending = [&Left] {
    if (!Left.Pending_Name.empty()) Left.Recorded.insert(Left.Pending_Name);
    Left.Pending_Name.clear();
    Left.Pending_Work.clear();
    Left.Pending_Inode = 0;
  };
  if (Line.empty()) return false;
  if (Line[0] == 'B') {
    Point_Type Batch;
    if (!Read_Point(Line, Batch) || Batch.Lines < (Left.In_Batch ? Left.Batch : Left.Done).Lines) return false;
    // A new batch begins only once the one before is recorded.
    if (Left.In_Batch) Left.Done = Left.Batch;
    Settle_Pending();
    Left.Recorded.clear();
    Left.In_Batch = true;
    Left.Batch = Batch;
    return true;
  }
  const std::vector<std::string> Parts = Fields(Line);
  if (!Left.In_Batch) return false;
  if (Parts[0] == "R" && Parts.size() == 2 && Is_Record_Name(Parts[1])) {
    Left.Recorded.insert(Parts[1]);
    return true;
  }
  if (Parts[0] == "W" && Parts.size() == 4 && Parts[1].size() == 20 && Is_Digits(Parts[1], 0, 20, "0123456789") &&
      (Parts[2] == Unnamed_Work || (Parts[2].starts_with(Work_Prefix(Left.Token)) && Parts[2].ends_with(".Wrk"))) &&
      Is_Record_Name(Parts[3])) {
    Settle_Pending();
    Left.Pending_Inode = std::stoull(Parts[1]);
    Left.Pending_Work = Parts[2];
    Left.Pending_Name = Parts[3];
    return true;
  }
  if (Line == "X" && !Left.Pending_Name.empty()) {
    Left.Pending_Name.clear();
    Left.Pending_Work.clear();
    Left.Pending_Inode = 0;
    return true;
  }
  return false;
}

Left_Type Damaged(const std::string& Why) {
  Sysop_Log::Note("scan: the journal " + std::string(Journal_Name) + " is damaged (" + Why + "); set aside");
  Left_Type Left;
  Left.State = Left_Type::State_Type::DAMAGED;
  return Left;
}

void Append(Journal_Type& Journal, const std::string& Line) {
  Files::Put(Journal.File, Line);
  Files::Flush(Journal.File);
}

}  // namespace

std::uint64_t Hash_More(std::uint64_t Hash, const char* Bytes, std::size_t Count) {
  for (std::size_t I = 0; I < Count; ++I)
    Hash = (Hash ^ static_cast<unsigned char>(Bytes[I])) * Hash_Prime;
  return Hash;
}

void Hash_Up_To(Files::Reader_Type& Log, Point_Type& Point, std::uint64_t End) {
  Files::Read_Range(Log, Point.Bytes, End, [&Point](std::string_view Part) {
    Point.Hash = Hash_More(Point.Hash, Part.data(), Part.size());
  });
  Point.Bytes = End;
}

bool Same_Log(const std::string& Dos_Name, const Point_Type& Point) {
  try {
    Files::Reader_Type Log;
    Files::Open(Log, Dos_Name);
    if (Point.Bytes > Log.Size_At_Open) return false;
    Point_Type Read;
    Hash_Up_To(Log, Read, Point.Bytes);
    return Read.Hash == Point.Hash;
  } catch (const Failure_Type&) {
    return false;
  }
}

Left_Type Left_Behind(const std::string& Log_Time) {
  Files::Reader_Type File;
  try {
    Files::Open(File, Journal_Name);
  } catch (const Name_Error_Type& Failure) {
    if (Failure.Error == DOS_Error_Type::FILE_NOT_FOUND) return Left_Type{};
    throw;
  }
  Left_Type Left;
  Files::Line_Type Line;
  // The header and the D line are written whole, in one rename; a line after
  // them without its line end was cut by the end of the scan's writing.
  if (!Files::Next_Line(File, Line) || Line.Length != Header_Length || Line.End == Line.Offset + Line.Length)
    return Damaged("its first line");
  const std::string Header = Line.Head;
  if (Header[Time_Length] != ' ' || Header[2 * Time_Length + 1] != ' ' || Header[3 * Time_Length + 2] != ' ' ||
      !Is_Digits(Header, 3 * Time_Length + 3, Token_Length, "0123456789abcdef"))
    return Damaged("its first line");
  Left.Previous_Time = Header.substr(0, Time_Length);
  const std::string Before = Header.substr(Time_Length + 1, Time_Length);
  const std::string New = Header.substr(2 * Time_Length + 2, Time_Length);
  if (!Is_Time_Text(Left.Previous_Time) || !(Is_Time_Text(Before) || Before == No_Time) || !Is_Time_Text(New))
    return Damaged("its first line");
  Left.Token = Header.substr(3 * Time_Length + 3, Token_Length);
  // Written before Vantorix.Log is replaced, it belongs to the old text or the new.
  const std::string Current = Before_Field(Log_Time);
  if (Current != Before && Current != New) {
    Sysop_Log::Note("scan: the journal " + std::string(Journal_Name) + " of the scan begun " + New +
                    " is not of the night Vantorix.Log holds (" + (Log_Time.empty() ? "none" : Log_Time) +
                    "); set aside, the log is scanned by time");
    Left.State = Left_Type::State_Type::OTHER_NIGHT;
    return Left;
  }
  if (!Files::Next_Line(File, Line) || Line.Head[0] != 'D' || !Read_Point(Line.Head, Left.Done) ||
      Line.End == Line.Offset + Line.Length)
    return Damaged("its second line");
  while (Files::Next_Line(File, Line)) {
    if (Line.End == Line.Offset + Line.Length) break;  // the last line, cut short by the end of the scan
    if (Line.Length > Longest_Line || !Apply(Left, Line.Head)) return Damaged("a line of it");
  }
  Left.State = Left_Type::State_Type::FOUND;
  return Left;
}

void Settle(Left_Type& Left, const std::string& Dos_Directory) {
  if (Left.Pending_Name.empty()) return;
  std::uint64_t Inode = 0;
  // A new record's events are in it once it is there (only the scan makes
  // records); an old one's unless the work file is still there as it was.
  const bool Recorded = Left.Pending_Work == Unnamed_Work
                            ? Files::Inode_Of(Dos_Directory + Left.Pending_Name, Inode)
                            : !(Files::Inode_Of(Dos_Directory + Left.Pending_Work, Inode) && Inode == Left.Pending_Inode);
  if (Recorded) Left.Recorded.insert(Left.Pending_Name);
  Left.Pending_Name.clear();
  Left.Pending_Work.clear();
  Left.Pending_Inode = 0;
}

std::string New_Token() {
  std::random_device Source;
  const std::uint64_t Value = (static_cast<std::uint64_t>(Source()) << 32) ^ Source();
  char Text[Token_Length + 1];
  std::snprintf(Text, sizeof Text, "%016" PRIx64, Value);
  return Text;
}

std::string Before_Field(const std::string& Log_Time) {
  return Log_Time.size() == Time_Length ? Log_Time : No_Time;
}

void Begin(Journal_Type& Journal, const std::string& Previous_Time, const std::string& Before,
           const std::string& New_Time, const Point_Type& Done, const Left_Type* Carried) {
  Journal.Token = New_Token();
  Journal.Job = "Scan-" + Journal.Token;
  std::string Text = Previous_Time + " " + Before + " " + New_Time + " " + Journal.Token + "\r\n";
  Text += Point_Line('D', Done);
  if (Carried && Carried->In_Batch) {
    Text += Point_Line('B', Carried->Batch);
    for (const std::string& Name : Carried->Recorded) Text += "R " + Name + "\r\n";
  }
  Files::Replace_Text(Journal_Name, Text, Files::Durability_Type::AT_CLOSE);
  Files::Open_Append(Journal.File, Journal_Name);
}

void Mark_Batch(Journal_Type& Journal, const Point_Type& Batch) { Append(Journal, Point_Line('B', Batch)); }

void Mark_Writing(Journal_Type& Journal, const Files::Work_File_Type& Work, const std::string& Name) {
  char Inode[24];  // 20 digits and the NUL
  std::snprintf(Inode, sizeof Inode, "%020" PRIu64, Work.Inode);
  Append(Journal, "W " + std::string(Inode) + " " + (Work.Name.empty() ? Unnamed_Work : Work.Name) + " " + Name +
                      "\r\n");
}

void Mark_Not_Written(Journal_Type& Journal) { Append(Journal, "X\r\n"); }

void End(Journal_Type& Journal) {
  Files::Close(Journal.File);
  DOS_Error_Type Ignored = DOS_Error_Type::OK;
  DiskZND::Delete(Journal_Name, Ignored);
}

}  // namespace Scan_Journal
