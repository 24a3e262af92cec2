/*
 * Turns structs of field values into the exact bytes of a BBS's files and writes or reads such
 * bytes whole. A binary record grows in one vector, in offset order: each helper first checks that
 * the vector's size equals the field's offset, then appends, and Finish checks the total. A
 * skipped, swapped or wrongly sized field thus throws std::logic_error at the next check instead
 * of shifting everything after it. Random_Filler changes the values before a record is built,
 * Patch the bytes afterwards.
 */
#include "tools/Board_Fixtures.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace Board_Fixtures {

void Write_File(const std::string& Path, const std::string& Bytes) {
  // Binary mode keeps line ends and record bytes of value 10 or 13 as given; a text stream on
  // Windows would translate them.
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  Out.close();
  // close() flushes, so one check after it covers a failed open, write or flush; before it, a full
  // disk could go unnoticed.
  if (!Out) throw std::runtime_error("cannot write " + Path);
}

std::string Read_File(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + Path);
  // These iterators skip no whitespace and stop at no zero byte; an empty file gives an empty
  // string, not an error.
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}


namespace {

using WC_Type::Byte_Array;

// A record under construction; each field is placed only at its table offset.
struct Builder_Type {
  Byte_Array Bytes;
};

// The size of Bytes is the offset of the next byte. Were Name (offset 4, width 26) written one
// byte short, the check for From would report 29 instead of 30.
void At(const Builder_Type& B, std::size_t Offset) {
  if (B.Bytes.size() != Offset) {
    throw std::logic_error("fixture field at " + std::to_string(B.Bytes.size()) +
                           " instead of " + std::to_string(Offset));
  }
}

void Text(Builder_Type& B, std::size_t Offset, std::size_t Width, const Text_Value_Type& V) {
  At(B, Offset);
  // Width counts the length byte too, so a field of 26 holds at most 25 characters. Only Text is
  // held to this, not Length.
  if (V.Text.size() > Width - 1) throw std::logic_error("fixture text too long: " + V.Text);
  // A Length of 0 or more overrides the real size, so a record can carry a length byte that
  // disagrees with its characters; it is cut to 8 bits, 300 becoming 44.
  std::size_t Length = V.Length < 0 ? V.Text.size() : static_cast<std::size_t>(V.Length);
  WC_Type::Write_Byte(B.Bytes, static_cast<WC_Type::Byte>(Length));
  for (char C : V.Text) WC_Type::Write_Byte(B.Bytes, static_cast<WC_Type::Byte>(C));
  // The loop is bound by the field's end, not by Filler: surplus filler is ignored, missing filler
  // becomes 0, and a text at full capacity gets none. "JOHN SMITH" at offset 4 puts 10 in byte 4,
  // its characters in 5 to 14 and filler in 15 to 29.
  for (std::size_t I = 0; B.Bytes.size() < Offset + Width; ++I) {
    WC_Type::Write_Byte(B.Bytes, I < V.Filler.size() ? V.Filler[I] : 0);
  }
}

// Unlike Text, this pads and cuts nothing: a vector resized by a test must still have exactly
// Width bytes.
void Raw(Builder_Type& B, std::size_t Offset, std::size_t Width, const Bytes_Type& V) {
  At(B, Offset);
  if (V.size() != Width) throw std::logic_error("fixture raw field of wrong width");
  WC_Type::Write_Bytes(B.Bytes, V);
}

void Byte(Builder_Type& B, std::size_t Offset, WC_Type::Byte V) {
  At(B, Offset);
  WC_Type::Write_Byte(B.Bytes, V);
}

void Integer(Builder_Type& B, std::size_t Offset, WC_Type::WC_Integer_Type V) {
  At(B, Offset);
  WC_Type::Write_Integer(B.Bytes, V);
}

void Long(Builder_Type& B, std::size_t Offset, WC_Type::Long_Integer V) {
  At(B, Offset);
  WC_Type::Write_Long(B.Bytes, V);
}

void Date(Builder_Type& B, std::size_t Offset, WC_Type::WC_Date_Type V) {
  At(B, Offset);
  WC_Type::Write_Date(B.Bytes, V);
}

void Date_Time(Builder_Type& B, std::size_t Offset, const WC_Type::WC_Date_Time_Type& V) {
  At(B, Offset);
  WC_Type::Write_Date_Time(B.Bytes, V);
}

std::string Finish(const Builder_Type& B, std::size_t Size) {
  // No later field follows to check the last one's width, so the total size does it here.
  At(B, Size);
  return std::string(B.Bytes.begin(), B.Bytes.end());
}

Bytes_Type Random_Bytes(std::mt19937& Random, std::size_t Count) {
  Bytes_Type Bytes(Count);
  // One draw for each byte, of which the low 8 bits are kept.
  for (auto& Item : Bytes) Item = static_cast<std::uint8_t>(Random() & 0xFF);
  return Bytes;
}

WC_Type::Byte Random_Byte(std::mt19937& Random) {
  return static_cast<WC_Type::Byte>(Random() & 0xFF);
}

}  // namespace

std::string& Door_Sys_Line(Door_Sys_Fields_Type& F, int Line) {
  // The null pointer in slot 0 makes the index equal the line number, so the order here is the
  // file's order. Slot 0 must never be dereferenced; the range check below sees to that.
  std::string* Lines[] = {
      nullptr,        &F.Com,        &F.BAUD,       &F.Data_Bits,  &F.Stop_Bits,
      &F.Line_5,      &F.Line_6,     &F.Line_7,     &F.Line_8,     &F.Line_9,
      &F.Name_Full,   &F.From,       &F.Phone_V,    &F.Phone_D,    &F.Password,
      &F.Line_15,     &F.Line_16,    &F.Line_17,    &F.Line_18,    &F.Time_Left,
      &F.Line_20,     &F.Lines_Page, &F.Line_22,    &F.Line_23,    &F.Last_Conf,
      &F.Exp_Date,    &F.Line_26,    &F.Protocol,   &F.Uploads,    &F.Downloads,
      &F.DayKTotal,   &F.DayKMax,    &F.Birthday,   &F.Line_33,    &F.Line_34,
      &F.Name_1st,    &F.Alias,      &F.Line_37,    &F.Line_38,    &F.Line_39,
      &F.Line_40,     &F.Line_41,    &F.Line_42,    &F.User_Since, &F.Line_44,
      &F.Line_45,     &F.Line_46,    &F.Line_47,    &F.Upld_Kb,    &F.Line_49,
      &F.Comment_1,   &F.Line_51,    &F.Msgs_Writ};
  if (Line < 1 || Line > 52) throw std::logic_error("Door.Sys has lines 1..52");
  return *Lines[Line];
}

const std::string& Door_Sys_Line(const Door_Sys_Fields_Type& Fields, int Line) {
  // Casting const away selects the overload above, so the table exists once; nothing is written
  // through it, and the result is const again.
  return Door_Sys_Line(const_cast<Door_Sys_Fields_Type&>(Fields), Line);
}

std::string Door_Sys_Text(const Door_Sys_Fields_Type& Fields, const std::string& Line_End,
                          int Line_Count) {
  std::string Text;
  for (int Line = 1; Line <= Line_Count; ++Line) {
    // Door_Sys_Line throws beyond 52, so later lines get only their Line_End: a Line_Count of 54
    // ends in two empty lines, and a smaller count gives a file cut short.
    if (Line <= 52) Text += Door_Sys_Line(Fields, Line);
    Text += Line_End;
  }
  return Text;
}

void Patch(std::string& Record, std::size_t Offset, const Bytes_Type& Bytes) {
  // The record never grows. In 733 bytes, one byte at offset 732 fits (733 is not above 733), two
  // throw before anything is changed.
  if (Offset + Bytes.size() > Record.size()) throw std::logic_error("patch past the record");
  for (std::size_t I = 0; I < Bytes.size(); ++I) Record[Offset + I] = static_cast<char>(Bytes[I]);
}

// The literal offsets are the layout, and the calls must stay in ascending order. Changing a width
// means moving every later offset and the final size as well.
std::string User_Record_Bytes(const User_Record_Values_Type& V) {
  Builder_Type B;
  Raw(B, 0, 4, V.Unknown1);
  Text(B, 4, 26, V.Name);
  Text(B, 30, 31, V.From);
  Text(B, 61, 15, V.Password);
  Long(B, 76, V.UserID);
  Text(B, 80, 16, V.PhoneNumber);
  Text(B, 96, 16, V.DataNumber);
  Text(B, 112, 16, V.FaxNumber);
  Text(B, 128, 16, V.ComputerType);
  Text(B, 144, 11, V.SecLevel);
  Text(B, 155, 11, V.Secondary1);
  Text(B, 166, 11, V.Secondary2);
  Text(B, 177, 11, V.Secondary3);
  Text(B, 188, 11, V.Secondary4);
  Text(B, 199, 11, V.Secondary5);
  Text(B, 210, 31, V.Company);
  Text(B, 241, 31, V.Address1);
  Text(B, 272, 31, V.Address2);
  Text(B, 303, 31, V.City);
  Text(B, 334, 16, V.State);
  Text(B, 350, 11, V.Zip);
  Text(B, 361, 26, V.Country);
  Text(B, 387, 11, V.Title);
  Text(B, 398, 26, V.Alias);
  Text(B, 424, 9, V.NovellName);
  Text(B, 433, 9, V.Language);
  Text(B, 442, 31, V.Comment1);
  Text(B, 473, 31, V.Comment2);
  Text(B, 504, 31, V.Comment3);
  Text(B, 535, 31, V.Comment4);
  Text(B, 566, 31, V.Comment5);
  Byte(B, 597, V.Sex);
  Byte(B, 598, V.Editor);
  Byte(B, 599, V.MorePrompt);
  Byte(B, 600, V.Xpert);
  Byte(B, 601, V.TransferMethod);
  Byte(B, 602, V.ScreenDisplay);
  Byte(B, 603, V.FileDisplay);
  Byte(B, 604, V.MsgDisplay);
  Byte(B, 605, V.LinesPerPage);
  // A date and time takes six bytes (606 to 612), a bare date two (618 to 620).
  Date_Time(B, 606, V.LastCall);
  Date_Time(B, 612, V.LastNewFiles);
  Date(B, 618, V.ExpireDate);
  Date(B, 620, V.MemoDate);
  Date(B, 622, V.UserSince);
  Date(B, 624, V.BirthDate);
  Byte(B, 626, V.Unknown2);
  Byte(B, 627, V.Unknown3);
  Integer(B, 628, V.MsgsWritten);
  Integer(B, 630, V.Uploads);
  Integer(B, 632, V.Downloads);
  Integer(B, 634, V.TimesOn);
  Integer(B, 636, V.TimeLeft);
  Long(B, 638, V.UFlags);
  Long(B, 642, V.DailyDL);
  Long(B, 646, V.DailyDK);
  Long(B, 650, V.TotalUK);
  Long(B, 654, V.TotalDK);
  Long(B, 658, V.MinutesLogged);
  Long(B, 662, V.SubscriptionBalance);
  Long(B, 666, V.NetmailBalance);
  Byte(B, 670, V.TCPacket);
  Raw(B, 671, 2, V.TCPacker);
  Integer(B, 673, V.TCMaxPerConf);
  Integer(B, 675, V.TCMaxPerPacket);
  Integer(B, 677, V.TCMaxAttachSize);
  Raw(B, 679, 54, V.Reserved);
  return Finish(B, 733);
}

// The seed fixes every byte, but through the order of draws: reordering or extending these lists
// changes what a given seed yields. Characters and length bytes stay as they were.
void Random_Filler(User_Record_Values_Type& V, unsigned Seed) {
  std::mt19937 Random(Seed);
  for (Text_Value_Type* T :
       {&V.Name, &V.From, &V.Password, &V.PhoneNumber, &V.DataNumber, &V.FaxNumber,
        &V.ComputerType, &V.SecLevel, &V.Secondary1, &V.Secondary2, &V.Secondary3,
        &V.Secondary4, &V.Secondary5, &V.Company, &V.Address1, &V.Address2, &V.City,
        &V.State, &V.Zip, &V.Country, &V.Title, &V.Alias, &V.NovellName, &V.Language,
        &V.Comment1, &V.Comment2, &V.Comment3, &V.Comment4, &V.Comment5}) {
    // The widest text here has 31 bytes, 30 of them after the length byte, so 31 filler bytes
    // reach the end of every field and no zero padding remains.
    T->Filler = Random_Bytes(Random, 31);
  }
  // Each vector keeps its size, which Raw insists on.
  for (Bytes_Type* Raw_Field : {&V.Unknown1, &V.TCPacker, &V.Reserved}) {
    *Raw_Field = Random_Bytes(Random, Raw_Field->size());
  }
  // LinesPerPage is among them, so its default of 24 does not survive this call.
  for (WC_Type::Byte* B :
       {&V.Sex, &V.Editor, &V.MorePrompt, &V.Xpert, &V.TransferMethod, &V.ScreenDisplay,
        &V.FileDisplay, &V.MsgDisplay, &V.LinesPerPage, &V.Unknown2, &V.Unknown3,
        &V.TCPacket}) {
    *B = Random_Byte(Random);
  }
  // Only the date halves of LastCall and LastNewFiles change; their times keep their values, as do
  // the Integer and Long fields.
  for (WC_Type::WC_Date_Type* D : {&V.LastCall.Date, &V.LastNewFiles.Date, &V.ExpireDate,
                                   &V.MemoDate, &V.UserSince, &V.BirthDate}) {
    *D = static_cast<WC_Type::WC_Date_Type>(Random() & 0xFFFF);
  }
}

std::string MakeWild_Bytes(const MakeWild_Values_Type& V) {
  Builder_Type B;
  Raw(B, 0, 6, V.Version);
  Text(B, 6, 26, V.SysopName);
  Raw(B, 32, 6, V.Unknown1);
  Text(B, 38, 26, V.FirstCall);
  Text(B, 64, 9, V.Id);
  Text(B, 73, 26, V.Phone);
  Text(B, 99, 31, V.BBSName);
  Text(B, 130, 68, V.FileDatabasePath);
  Text(B, 198, 68, V.UserDatabasePath);
  Text(B, 266, 68, V.NodeInfoPath);
  Text(B, 334, 68, V.MsgAttachPath);
  Text(B, 402, 68, V.DoorFilePath);
  Text(B, 470, 68, V.ModemFilePath);
  Text(B, 538, 68, V.ChatFilePath);
  Text(B, 606, 68, V.LanguagePath);
  Text(B, 674, 11, V.NewUserSec);
  Byte(B, 685, V.MonitorType);
  Byte(B, 686, V.CloseOption);
  Byte(B, 687, V.Network);
  Byte(B, 688, V.DatabaseMode);
  Byte(B, 689, V.ScreenBlankMode);
  Integer(B, 690, V.ScrollBackBuffer);
  // The loop below reads exactly 10 characters: a shorter string would be read past its end, a
  // longer one silently cut.
  if (V.ExtLTR.size() != 10) throw std::logic_error("fixture ExtLTR needs 10 characters");
  for (std::size_t I = 0; I < 10; ++I) {
    // One byte each at 692 to 701, which leaves the next field at 702.
    Byte(B, 692 + I, static_cast<WC_Type::Byte>(V.ExtLTR[I]));
  }
  Raw(B, 702, 130, V.ExtupBatch);
  Raw(B, 832, 130, V.ExtdnBatch);
  Raw(B, 962, 130, V.ExtName);
  Raw(B, 1092, 10, V.ExtBatchDriven);
  Byte(B, 1102, V.ExtraMemForOverlay);
  Byte(B, 1103, V.NodeId);
  Byte(B, 1104, V.SecTries);
  Integer(B, 1105, V.MaxFileAreas);
  Integer(B, 1107, V.MaxConfAreas);
  Integer(B, 1109, V.FirstCallLimit);
  Long(B, 1111, V.MWFlags);
  Text(B, 1115, 41, V.DateFormat);
  Text(B, 1156, 41, V.TimeFormat);
  Raw(B, 1197, 8, V.RegString);
  Integer(B, 1205, V.FlexEventInactivity);
  // A time of day is written as a four-byte Long, 1207 to 1211.
  Long(B, 1207, V.FlexEventForceTime);
  Raw(B, 1211, 26, V.LockDriveTable);
  Text(B, 1237, 5, V.DefaultExt);
  Text(B, 1242, 13, V.ThumbNailFile);
  Text(B, 1255, 15, V.ConsolePassword);
  Byte(B, 1270, V.ConsoleSec);
  Byte(B, 1271, V.ChangePhone);
  Byte(B, 1272, V.ChangeAlias);
  Byte(B, 1273, V.ChangeBDate);
  Byte(B, 1274, V.SwapMethod);
  // 1275 + 3286 = 4561, the size checked next.
  Raw(B, 1275, 3286, V.ModemProfile);
  return Finish(B, 4561);
}

void Random_Filler(MakeWild_Values_Type& V, unsigned Seed) {
  std::mt19937 Random(Seed);
  for (Text_Value_Type* T :
       {&V.SysopName, &V.FirstCall, &V.Id, &V.Phone, &V.BBSName, &V.FileDatabasePath,
        &V.UserDatabasePath, &V.NodeInfoPath, &V.MsgAttachPath, &V.DoorFilePath,
        &V.ModemFilePath, &V.ChatFilePath, &V.LanguagePath, &V.NewUserSec, &V.DateFormat,
        &V.TimeFormat, &V.DefaultExt, &V.ThumbNailFile, &V.ConsolePassword}) {
    // The path fields are 68 wide with 67 bytes after the length byte, so 68 filler bytes are
    // enough for every text.
    T->Filler = Random_Bytes(Random, 68);
  }
  for (Bytes_Type* Raw_Field :
       {&V.Version, &V.Unknown1, &V.ExtupBatch, &V.ExtdnBatch, &V.ExtName, &V.ExtBatchDriven,
        &V.RegString, &V.LockDriveTable, &V.ModemProfile}) {
    *Raw_Field = Random_Bytes(Random, Raw_Field->size());
  }
  // ExtLTR and the Integer and Long fields are left alone.
  for (WC_Type::Byte* B :
       {&V.MonitorType, &V.CloseOption, &V.Network, &V.DatabaseMode, &V.ScreenBlankMode,
        &V.ExtraMemForOverlay, &V.NodeId, &V.SecTries, &V.ConsoleSec, &V.ChangePhone,
        &V.ChangeAlias, &V.ChangeBDate, &V.SwapMethod}) {
    *B = Random_Byte(Random);
  }
}

}  // namespace Board_Fixtures
