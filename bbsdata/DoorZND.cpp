#include "bbsdata/DoorZND.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/Failures.h"
#include "lib/StriZN.h"
#include "lib/TextZND.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

namespace DoorZND {

namespace {

constexpr int Buffer_Size = 60;   // a line's text fields hold 60 characters; the rest is skipped
constexpr int Max_Line = 32767;   // lines are counted in a 16-bit integer

// The integer written in the first Last characters of the buffer, within Lo..Hi.
std::int64_t Number(const std::string& Buffer, int Last, std::int64_t Lo, std::int64_t Hi) {
  // Only the first Last characters are converted, so the NUL padding behind a short line never
  // reaches the number parser. The range test runs on 64 bits, before the callers narrow the
  // value: "70000" read through Count is refused instead of wrapping.
  std::int64_t Value = 0;
  if (!Numbers::Integer_Value(Buffer.substr(0, static_cast<std::size_t>(Last)), Value)) {
    throw Data_Error_Type("Door.Sys: not an integer");
  }
  if (Value < Lo || Value > Hi) {
    throw Range_Error_Type("Door.Sys: " + std::to_string(Value) + " outside its range");
  }
  return Value;
}

std::int32_t Long_Number(const std::string& Buffer, int Last) {
  return static_cast<std::int32_t>(Number(Buffer, Last, INT32_MIN, INT32_MAX));
}

std::int16_t Count(const std::string& Buffer, int Last, std::int64_t Lo = 0) {
  return static_cast<std::int16_t>(Number(Buffer, Last, Lo, 32767));
}

// Line 1: "COM" in any case, then the port's number, of any length; what
// follows the digits (a colon, the speed) is not the port's. The door never
// uses the port: its console is its standard input and output.
void Store_Port(Door_Sys_Type& Door, const std::string& Buffer) {
  const std::size_t End = std::min(Buffer.find_first_not_of("0123456789", 3), Buffer.size());
  if (StriZN::Upper_Case(Buffer.substr(0, 3)) != "COM" || End == 3) {
    throw Range_Error_Type("Door.Sys: no such port");
  }
  const std::string Digits = Buffer.substr(3, End - 3);
  const std::size_t Lead = std::min(Digits.find_first_not_of('0'), Digits.size() - 1);
  const std::string Number = Digits.substr(Lead);
  Door.Com = Number.size() == 1 && Number[0] <= '4'
                 ? static_cast<Com_Port_Type>(Number[0] - '0')
                 : Com_Port_Type::COM_OTHER;
  Door.Com_Name = "COM" + Digits;
}

void Store(Door_Sys_Type& Door, int Line, const std::string& Buffer, int Last) {
  switch (Line) {
    case 1: Store_Port(Door, Buffer); break;
    case 2: Door.BAUD = Long_Number(Buffer, Last); break;
    case 3: Door.Data_Bits = Count(Buffer, Last, 1); break;
    case 4: Door.Stop_Bits = Count(Buffer, Last); break;
    case 10: Door.Name_Full = Buffer; break;
    case 11: Door.From = Buffer; break;
    case 12: Door.Phone_V = Buffer.substr(0, 12); break;
    case 13: Door.Phone_D = Buffer.substr(0, 12); break;
    case 14: Door.Password = Buffer; break;
    case 19: Door.Time_Left = Count(Buffer, Last); break;
    case 21: Door.Lines_Page = Count(Buffer, Last); break;
    // Boards in one common tradition leave it blank: no last conference.
    case 24: Door.Last_Conf = Last == 0 ? 0 : Count(Buffer, Last); break;
    case 25: Door.Exp_Date = Buffer.substr(0, 8); break;
    case 27: Door.Protocol = Buffer[0]; break;
    case 28: Door.Uploads = Long_Number(Buffer, Last); break;
    case 29: Door.Downloads = Long_Number(Buffer, Last); break;
    case 30: Door.DayKTotal = Long_Number(Buffer, Last); break;
    case 31: Door.DayKMax = Long_Number(Buffer, Last); break;
    case 32: Door.Birthday = Buffer.substr(0, 8); break;
    case 35: Door.Name_1st = Buffer; break;
    case 36: Door.Alias = Buffer; break;
    case 43: Door.User_Since = Buffer.substr(0, 8); break;
    case 48: Door.Upld_Kb = Long_Number(Buffer, Last); break;
    case 50: Door.Comment_1 = Buffer; break;
    case 52: Door.Msgs_Writ = Count(Buffer, Last); break;
    default: break;
  }
}

}  // namespace

// The assignment leaves the text fields empty; the loops then give them the widths that Store also
// produces.
void Initialize(Door_Sys_Type& Door) {
  Door = Door_Sys_Type{};
  for (std::string* Field : {&Door.Name_Full, &Door.From, &Door.Password, &Door.Name_1st,
                             &Door.Alias, &Door.Comment_1}) {
    Field->assign(60, '\0');
  }
  Door.Phone_V.assign(12, '\0');
  Door.Phone_D.assign(12, '\0');
  for (std::string* Field : {&Door.Exp_Date, &Door.Birthday, &Door.User_Since}) {
    Field->assign(8, '\0');
  }
}

void Load(Door_Sys_Type& Door) {
  int Line = 0;
  Files::Reader_Type File;
  try {
    Files::Open(File, "Door.Sys");
    while (!Files::End_Of_File(File)) {
      if (Line == Max_Line) throw Range_Error_Type("Door.Sys: more than 32767 lines");
      ++Line;
      std::string Buffer(Buffer_Size, '\0');
      int Last = 0;
      if (Line == 23) {
        Files::Skip_Line(File);
        TextZND::Put_Line("Door.Sys line 23 (conferences) ignored.");
      } else {
        // The rest of a longer line is dropped with it, never read as the next line.
        Files::Line_Type Read;
        Files::Next_Line(File, Read);
        const std::string& Text = Read.Head;
        Last = static_cast<int>(std::min<std::size_t>(Text.size(), Buffer_Size));
        Buffer.replace(0, static_cast<std::size_t>(Last), Text, 0,
                       static_cast<std::size_t>(Last));
      }
      Store(Door, Line, Buffer, Last);
    }
  } catch (...) {
    TextZND::Put_Line("Error in Door_Sys, Line" + Numbers::Img(Line) + ".");
    throw;
  }
}

}  // namespace DoorZND
