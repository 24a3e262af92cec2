// The BBS's own files and the settings: Door.Sys, UserRec.Bin, MakeWild.Dat,
// Vantorix.Cfg. Each reader must accept exactly what the layout allows, keep
// what it carries byte for byte, and refuse the rest by a declared failure.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "bbsdata/Coding.h"
#include "bbsdata/DoorZND.h"
#include "bbsdata/WC_Type.h"
#include "door/Compensation.h"
#include "door/Information.h"
#include "door/Purge.h"
#include "door/Records.h"
#include "door/Settings.h"
#include "fuzz/Fuzz_Support.h"
#include "fuzz/Targets.h"
#include "platform/Failures.h"
#include "lib/StriZN.h"
#include "platform/Numbers.h"

namespace Fuzz_Targets {

using Fuzz_Support::Check;
using Bytes_Type = std::vector<std::uint8_t>;

namespace {

// The conversion to unsigned bytes lets the range checks compare with 128; a plain char may be
// negative there.
Bytes_Type Bytes_Of(const std::string& Text) { return Bytes_Type(Text.begin(), Text.end()); }

std::string Text_Of(const Bytes_Type& Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

// ---- Door.Sys ----

constexpr std::size_t Door_Buffer = 60;

// Line N of the file through the 60-character buffer: NUL after its end.
std::string Buffer_Of(const std::vector<std::string>& Lines, std::size_t N) {
  // N counts from 1. A line the file does not have gives 60 NULs, and a line of 70 characters
  // gives its first 60 with no NUL. As many characters are replaced as are put in, so the size
  // stays 60.
  std::string Buffer(Door_Buffer, '\0');
  if (N <= Lines.size())
    Buffer.replace(0, std::min(Lines[N - 1].size(), Door_Buffer), Lines[N - 1], 0, Door_Buffer);
  return Buffer;
}

// Both limits are included. Only the first 60 characters count, as the program reads the line
// through the same buffer.
bool Number_In(const std::string& Line, std::int64_t Lo, std::int64_t Hi, std::int64_t& Value) {
  return Numbers::Integer_Value(Line.substr(0, Door_Buffer), Value) && Value >= Lo && Value <= Hi;
}

// Whether the drop file's lines are all acceptable, the numbers they give and
// the port line 1 names.
bool Door_Sys_Valid(const std::vector<std::string>& Lines, std::int64_t (&Numbers_Of)[53],
                    std::string& Port_Name) {
  // Returns false at the first bad line, so Numbers_Of is complete only after true. Index N
  // belongs to line N, which is why the array has 53 places and index 0 stays unused. Lines the
  // file lacks are not an error and leave their numbers as the caller set them.
  if (Lines.size() > 32767) return false;
  for (std::size_t N = 1; N <= Lines.size() && N <= 52; ++N) {
    const std::string& Line = Lines[N - 1];
    std::int64_t& Value = Numbers_Of[N];
    switch (N) {
      case 1: {
        // "COM", any case, and a number of any length: COM0..COM4 by its
        // value, every other port COM_OTHER.
        const std::string Buffer = Buffer_Of(Lines, 1);
        std::size_t End = 3;
        while (End < Buffer.size() && std::isdigit(static_cast<unsigned char>(Buffer[End]))) ++End;
        // End still at 3 means that no digit follows "COM". The port name keeps its digits as
        // written and drops what comes after them, so "com3:" gives "COM3" and "COM007" stays
        // "COM007".
        if (StriZN::Upper_Case(Buffer.substr(0, 3)) != "COM" || End == 3) return false;
        Port_Name = "COM" + Buffer.substr(3, End - 3);
        std::int64_t Number = 0;
        // The loop stops as soon as the number passes 4, so a long row of digits cannot overflow:
        // for "COM12" it goes 1, 12 and ends, and Value becomes 5.
        for (std::size_t I = 3; I < End && Number <= 4; ++I)
          Number = Number * 10 + (Buffer[I] - '0');
        Value = Number <= 4 ? Number : 5;
        break;
      }
      case 2:
      case 28:
      case 29:
      case 30:
      case 31:
      case 48:
        if (!Number_In(Line, INT32_MIN, INT32_MAX, Value)) return false;
        break;
      case 3:
        // Unlike the other 16-bit numbers, this line may not be 0.
        if (!Number_In(Line, 1, 32767, Value)) return false;
        break;
      case 24:  // may be empty: no last conference
        if (!Line.empty() && !Number_In(Line, 0, 32767, Value)) return false;
        break;
      case 4:
      case 19:
      case 21:
      case 52:
        if (!Number_In(Line, 0, 32767, Value)) return false;
        break;
      // The other lines are text or are not used, so their content cannot make the file bad.
      default:
        break;
    }
  }
  return true;
}

// ---- UserRec.Bin and MakeWild.Dat: the fields a reader checks ----

struct Checked_Fields_Type {
  std::vector<std::size_t> Integers;  // WC_Integer_Type: high byte below 128
  std::vector<std::size_t> Longs;     // long integers: top byte below 128
  std::vector<std::size_t> Times;     // WC_Time_Type: a long of at most 86399
  std::vector<std::size_t> Chars;     // characters: below 128
};

// The size is tested first because the loops index the record without further checks; each offset
// in the lists, with the bytes that follow it, must therefore lie below Size. Numbers are stored
// low byte first, so the sign bit is in the last byte. A record longer than Size is accepted.
bool Fields_Valid(const Bytes_Type& Record, std::size_t Size, const Checked_Fields_Type& Fields) {
  if (Record.size() < Size) return false;
  for (std::size_t At : Fields.Integers)
    if (Record[At + 1] >= 128) return false;
  for (std::size_t At : Fields.Longs)
    if (Record[At + 3] >= 128) return false;
  // 86399 is the last second of a day, 24 * 3600 - 1.
  for (std::size_t At : Fields.Times)
    if (Coding::Get_32(Record, At) > 86399) return false;
  for (std::size_t At : Fields.Chars)
    if (Record[At] >= 128) return false;
  return true;
}

// Only Downloads, the count the door changes; the board's own fields load
// whatever they hold.
const Checked_Fields_Type User_Fields{{632}, {}, {}, {}};

// The text fields are left out on purpose: a bad length or character in them does not stop the
// load, and MakeWild checks them through the conversion instead.
const Checked_Fields_Type MakeWild_Fields{{690, 1105, 1107, 1109, 1205},
                                          {1111},
                                          {1207},
                                          {692, 693, 694, 695, 696, 697, 698, 699, 700, 701}};

// The text of a length-prefixed field as the conversion must give it: its
// characters then NULs; false when it does not convert.
bool Text_Field(const Bytes_Type& Record, std::size_t At, std::size_t Width, std::string& Text) {
  // Width includes the length byte, so a field of 31 holds at most 30 characters and a length of
  // 40 fails. Bytes behind the given length are ignored, whatever they hold. The record must reach
  // to the end of the field, and Text is of use only after true.
  const std::size_t Length = Record[At];
  if (Length > Width - 1) return false;
  Text.assign(Width - 1, '\0');
  for (std::size_t I = 1; I <= Length; ++I) {
    if (Record[At + I] >= 128) return false;
    Text[I - 1] = static_cast<char>(Record[At + I]);
  }
  return true;
}

}  // namespace

// The model decides from the raw lines whether the file is sound before the program loads it. The
// verdicts are compared first, then the fields.
void Door_Sys(const std::string& Input) {
  Fuzz_Support::Fresh_Start();
  Fuzz_Support::Write("Door.Sys", Input);
  const std::vector<std::string> Lines = Fuzz_Support::Text_Lines(Input);
  std::int64_t Numbers_Of[53] = {};
  std::string Port_Name = "COM0";
  const bool Valid = Door_Sys_Valid(Lines, Numbers_Of, Port_Name);

  DoorZND::Door_Sys_Type Door;
  DoorZND::Initialize(Door);
  bool Loaded = true;
  {
    Fuzz_Support::Console_Feed_Type Console;
    try {
      // Only Failure_Type counts as a refusal. Another kind of exception passes through and fails
      // the run.
      DoorZND::Load(Door);
    } catch (const Failure_Type&) {
      Loaded = false;
    }
  }
  // The comparison works both ways: accepting a bad file is as much an error as refusing a sound
  // one.
  Check(Loaded == Valid,
        Loaded ? "Door.Sys with a bad line was accepted" : "a sound Door.Sys was refused");
  if (!Loaded) return;

  // Gives the fixed-width field expected for line N, padded with NULs. For example, "555" at width
  // 12 is three digits and nine NULs.
  auto Text = [&](std::size_t N, std::size_t Width) {
    return Buffer_Of(Lines, N).substr(0, Width);
  };
  Check(Door.Name_Full == Text(10, 60) && Door.From == Text(11, 60) &&
            Door.Password == Text(14, 60) && Door.Name_1st == Text(35, 60) &&
            Door.Alias == Text(36, 60) && Door.Comment_1 == Text(50, 60),
        "a 60-character field of Door.Sys is not its line");
  Check(Door.Phone_V == Text(12, 12) && Door.Phone_D == Text(13, 12) &&
            Door.Exp_Date == Text(25, 8) && Door.Birthday == Text(32, 8) &&
            Door.User_Since == Text(43, 8),
        "a short field of Door.Sys is not the start of its line");
  Check(Door.Protocol == Text(27, 1)[0], "Protocol is not the first character of line 27");
  Check(Door.Com_Name == Port_Name, "Com_Name is not the port that line 1 names");
  Check(static_cast<int>(Door.Com) == Numbers_Of[1] && Door.BAUD == Numbers_Of[2] &&
            Door.Data_Bits == Numbers_Of[3] && Door.Stop_Bits == Numbers_Of[4] &&
            Door.Time_Left == Numbers_Of[19] && Door.Lines_Page == Numbers_Of[21] &&
            Door.Last_Conf == Numbers_Of[24] && Door.Uploads == Numbers_Of[28] &&
            Door.Downloads == Numbers_Of[29] && Door.DayKTotal == Numbers_Of[30] &&
            Door.DayKMax == Numbers_Of[31] && Door.Upld_Kb == Numbers_Of[48] &&
            Door.Msgs_Writ == Numbers_Of[52],
        "a number of Door.Sys is not the value of its line");
}

void User_Rec(const std::string& Input) {
  Fuzz_Support::Fresh_Start();
  Fuzz_Support::Write("UserRec.Bin", Input);
  const Bytes_Type Record = Bytes_Of(Input);
  // A file longer than the record is valid. The extra bytes are a tail that the checks below
  // expect to survive.
  const bool Valid = Fields_Valid(Record, WC_Type::User_Record_Size, User_Fields);

  WC_Type::WC_User_Type User;
  WC_Type::Initialize_User(User);
  bool Loaded = true;
  {
    Fuzz_Support::Console_Feed_Type Console;
    try {
      WC_Type::Load_User(User);
    } catch (const Failure_Type&) {
      Loaded = false;
    }
  }
  Check(Loaded == Valid, Loaded ? "UserRec.Bin with a field out of range was accepted"
                                : "a sound UserRec.Bin was refused");
  // This is tested before the return, so it holds for refused files too.
  Check(Fuzz_Support::Read("UserRec.Bin") == Input, "loading changed UserRec.Bin");
  if (!Loaded) return;
  Check(User.Downloads == static_cast<std::int16_t>(Coding::Get_16(Record, 632)) &&
            User.LinesPerPage == Record[605],
        "Downloads or LinesPerPage is not the value of its bytes");

  // Saved unchanged, the BBS gets its file back byte for byte, its tail too.
  WC_Type::Save_User("UserRec.Bin", User);
  Check(Fuzz_Support::Read("UserRec.Bin") == Input,
        "saving the account unchanged changed its file");
  // No file of this name exists after the fresh start, so there is no tail to keep and only the
  // record itself may be written.
  WC_Type::Save_User("UserNew.Bin", User);
  Check(Fuzz_Support::Read("UserNew.Bin") == Input.substr(0, WC_Type::User_Record_Size),
        "a new account file is not the 733 bytes that were read");

  // A credit changes the two bytes of Downloads and nothing else.
  const std::uint16_t Downloads = Coding::Get_16(Record, 0) % 32768;
  // The new count comes from the first two bytes of the input, so the fuzzer can vary it. The
  // remainder keeps it within 0 to 32767: bytes FF FF give 65535, then 32767, stored as FF 7F.
  User.Downloads = static_cast<WC_Type::WC_Integer_Type>(Downloads);
  WC_Type::Save_User("UserRec.Bin", User);
  // The copy includes the tail, so the comparison also shows that the tail survived the change.
  Bytes_Type Expected = Record;
  Expected[632] = static_cast<std::uint8_t>(Downloads & 0xFF);
  Expected[633] = static_cast<std::uint8_t>(Downloads >> 8);
  Check(Fuzz_Support::Read("UserRec.Bin") == Text_Of(Expected),
        "saving a new Downloads changed other bytes of the account");
  Fuzz_Support::Check_No_Work_Files("UserRec.Bin");
}

void MakeWild(const std::string& Input) {
  Fuzz_Support::Fresh_Start();
  Fuzz_Support::Write("MakeWild.Dat", Input);
  const Bytes_Type Record = Bytes_Of(Input);
  const bool Valid = Fields_Valid(Record, 4561, MakeWild_Fields);

  WC_Type::WC_MakeWild_Type Config;
  bool Loaded = true;
  // The console stays in place to the end of the function, as the SysOp tests below run under it
  // too.
  Fuzz_Support::Console_Feed_Type Console;
  try {
    WC_Type::Load_MakeWild(Config);
  } catch (const Failure_Type&) {
    Loaded = false;
  }
  Check(Loaded == Valid, Loaded ? "MakeWild.Dat with a field out of range was accepted"
                                : "a sound MakeWild.Dat was refused");

  // The SysOp's name is read from the raw bytes at offset 6, up to 25 characters. Has_Sysop is
  // false when the file was refused, the field does not convert, or nothing is left after
  // trimming; in those cases nobody may pass as SysOp.
  std::string Sysop;
  const bool Has_Sysop =
      Loaded && Text_Field(Record, 6, 26, Sysop) && !StriZN::Trim_Right(Sysop).empty();
  DoorZND::Door_Sys_Type Door;
  DoorZND::Initialize(Door);
  // Without a SysOp the name stays as initialized, so the next check also shows that an unset
  // caller does not match an empty SysOp name.
  if (Has_Sysop) Door.Name_Full = StriZN::Trim_Right(Sysop) + std::string(35, '\0');
  Check(Vantorix::Caller_Is_Sysop(Door) == Has_Sysop,
        Has_Sysop ? "the SysOp was refused option 6" : "option 6 was granted without a SysOp");
  // The 20 letters and 40 NULs fill the 60-character field.
  Door.Name_Full = "NOT THE SYSOP AT ALL" + std::string(40, '\0');
  // The input may happen to name exactly this SysOp, so the grant is then expected instead of
  // being reported.
  Check(Vantorix::Caller_Is_Sysop(Door) ==
            (Has_Sysop && StriZN::Upper_Case(StriZN::Trim_Right(Sysop)) == "NOT THE SYSOP AT ALL"),
        "option 6 was granted to a caller who is not the SysOp");
  // The return comes only here because the SysOp tests must also hold when the configuration was
  // refused.
  if (!Loaded) return;

  Check(Config.MaxFileAreas == static_cast<std::int16_t>(Coding::Get_16(Record, 1105)),
        "MaxFileAreas is not the value of its bytes");
  // The offsets and widths are those of the length-prefixed fields in the file, length byte
  // included.
  for (const auto& [Field, At, Width] :
       {std::tuple{&Config.BBSName, 99, 31}, std::tuple{&Config.Phone, 73, 26}}) {
    std::string Expected;
    const bool Converts =
        Text_Field(Record, static_cast<std::size_t>(At), static_cast<std::size_t>(Width), Expected);
    std::string Converted;
    try {
      Converted = WC_Type::Convert_Text(*Field);
    } catch (const Range_Error_Type&) {
      // A range error is right only where the model finds the field bad. The loop then goes on
      // with the next field.
      Check(!Converts, "a sound text field of MakeWild.Dat did not convert");
      continue;
    }
    Check(Converts && Converted == Expected, "a text field of MakeWild.Dat converted wrongly");
  }
}

// Settings have no refusal: Read_Settings is called without a handler, so whatever the file holds
// it must end with usable values.
void Cfg(const std::string& Input) {
  Fuzz_Support::Fresh_Start();
  Fuzz_Support::Write("Vantorix.Cfg", Input);
  const std::vector<std::string> Lines = Fuzz_Support::Text_Lines(Input);
  Vantorix::Read_Settings();
  const double Compensation = Vantorix::Evaluation_Compensation;
  const int Bias = Vantorix::Bias_Count;
  // Bias_Count must be in range even when its line says 0 or is not a number.
  Check(Bias >= 1 && Bias <= 32767, "Bias_Count outside 1..32767");
  if (Lines.size() < 3) Check(Bias == 30, "Bias_Count without its line is not 30");
  if (Lines.size() < 2) Check(Compensation == 1.1, "the compensation without its line is not 1.1");
  Check(std::isfinite(Compensation), "the compensation is not a finite number");

  // Everything that shows or uses the settings.
  Fuzz_Support::Console_Feed_Type Console;
  Vantorix::Product_Information();
  Fuzz_Support::Write("Rated", "JOHN SMITH                DY\r\nJANE DOE                  Dn\r\n");
  // Both results start at -1, outside what the check accepts, so a rating that leaves them unset
  // is noticed.
  double Rating_Value = -1.0;
  int Count = -1;
  Vantorix::Rating("Rated", Rating_Value, Count);
  Check(Count == 2 && Rating_Value >= 0.0 && Rating_Value <= 1.0, "a rating outside 0..1");

  // The accounts are both ends of the allowed range and a value near the bottom, where a credit
  // could take the count below 0.
  for (std::int16_t Account : {std::int16_t{0}, std::int16_t{17}, std::int16_t{32767}}) {
    WC_Type::WC_User_Type User;
    WC_Type::Initialize_User(User);
    User.Downloads = Account;
    DoorZND::Door_Sys_Type Door;
    DoorZND::Initialize(Door);
    Door.Downloads = Account;
    Door.Uploads = 3;
    // Taken from the input's length, not from a generator, so a replayed input gives the same
    // result: 230 bytes give 30.
    const int Random = static_cast<int>(Input.size() % 100);
    try {
      Vantorix::Compensate(User, Door, Random);
    } catch (const Failure_Type&) {
      // The whole part of the compensation is a 16-bit number.
      Check(!(std::fabs(Compensation) < 32767.0), "a credit of a 16-bit compensation failed");
      // The compensation is the same for the remaining accounts, so they are not tried.
      return;
    }
    Check(User.Downloads >= 0, "a credit made the account's Downloads negative");
    // A compensation of zero or less, such as -3.7, is left out of this check; only the limit at 0
    // above applies to it.
    if (Compensation > 0.0)
      Check(User.Downloads <= Account, "a credit raised the account's Downloads");
  }
}

}  // namespace Fuzz_Targets
