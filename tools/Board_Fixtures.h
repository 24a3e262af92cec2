// Builders of the BBS's files for tests and the sample board: Door.Sys,
// UserRec.Bin and MakeWild.Dat. They are laid out from the BBS's record
// tables (each field is checked against its offset), never from the readers,
// so a reader that cuts a field at the wrong place is caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/WC_Type.h"

namespace Board_Fixtures {

// A file's bytes written whole (created or truncated), and read back whole;
// failures are runtime errors.
void Write_File(const std::string& Path, const std::string& Bytes);
std::string Read_File(const std::string& Path);


using Bytes_Type = std::vector<std::uint8_t>;

// ---- Door.Sys: one string per line, defaults that load without failure ----

struct Door_Sys_Fields_Type {
  std::string Com = "COM1:";                      // 1
  std::string BAUD = "38400";                     // 2
  std::string Data_Bits = "8";                    // 3
  std::string Stop_Bits = "1";                    // 4
  std::string Line_5 = "N";
  std::string Line_6 = "Y";
  std::string Line_7 = "Y";
  std::string Line_8 = "Y";
  std::string Line_9 = "1";
  std::string Name_Full = "JOHN SMITH";           // 10
  std::string From = "SPRINGFIELD, USA";          // 11
  std::string Phone_V = "555-555-0100";           // 12
  std::string Phone_D = "555-555-0199";           // 13
  std::string Password = "SECRET";                // 14
  std::string Line_15 = "50";
  std::string Line_16 = "12";
  std::string Line_17 = "01/31/94";
  std::string Line_18 = "5400";
  std::string Time_Left = "90";                   // 19
  std::string Line_20 = "GR";
  std::string Lines_Page = "24";                  // 21
  std::string Line_22 = "N";
  std::string Line_23 = "1,2,3,4,5";              // conferences, skipped
  std::string Last_Conf = "1";                    // 24
  std::string Exp_Date = "12/31/99";              // 25
  std::string Line_26 = "7";
  std::string Protocol = "Z";                     // 27
  std::string Uploads = "3";                      // 28
  std::string Downloads = "17";                   // 29
  std::string DayKTotal = "120";                  // 30
  std::string DayKMax = "2048";                   // 31
  std::string Birthday = "05/06/60";              // 32
  std::string Line_33 = "C:\\BBS\\";
  std::string Line_34 = "C:\\BBS\\";
  std::string Name_1st = "JOHN";                  // 35
  std::string Alias = "JOHNNY";                   // 36
  std::string Line_37 = "00:05";
  std::string Line_38 = "Y";
  std::string Line_39 = "Y";
  std::string Line_40 = "Y";
  std::string Line_41 = "14";
  std::string Line_42 = "0";
  std::string User_Since = "01/02/93";            // 43
  std::string Line_44 = "00:05";
  std::string Line_45 = "00:10";
  std::string Line_46 = "9999";
  std::string Line_47 = "0";
  std::string Upld_Kb = "1024";                   // 48
  std::string Line_49 = "0";
  std::string Comment_1 = "A FRIENDLY CALLER";    // 50
  std::string Line_51 = "0";
  std::string Msgs_Writ = "5";                    // 52
};

// The string of line 1..52.
std::string& Door_Sys_Line(Door_Sys_Fields_Type& Fields, int Line);
const std::string& Door_Sys_Line(const Door_Sys_Fields_Type& Fields, int Line);

// Lines 1..Line_Count, each followed by Line_End; lines after 52 are empty.
std::string Door_Sys_Text(const Door_Sys_Fields_Type& Fields,
                          const std::string& Line_End = "\r\n", int Line_Count = 52);

// ---- Length-prefixed text fields ----

struct Text_Value_Type {
  std::string Text;   // the characters after the length byte
  Bytes_Type Filler;  // the bytes after the characters, as many as fit; 0 after them
  int Length = -1;    // the length byte; -1 for Text.size()
};

// A field holding Text, its filler all 0.
inline Text_Value_Type Text_Field(const std::string& Text) {
  Text_Value_Type Value;
  Value.Text = Text;
  return Value;
}

// Overwrites bytes of a built record from Offset.
void Patch(std::string& Record, std::size_t Offset, const Bytes_Type& Bytes);

// ---- UserRec.Bin: 733 bytes ----

struct User_Record_Values_Type {
  Bytes_Type Unknown1 = Bytes_Type(4, 0);
  Text_Value_Type Name = Text_Field("JOHN SMITH");
  Text_Value_Type From = Text_Field("SPRINGFIELD, USA");
  Text_Value_Type Password = Text_Field("SECRET");
  WC_Type::Long_Integer UserID = 42;
  Text_Value_Type PhoneNumber = Text_Field("555-555-0100");
  Text_Value_Type DataNumber = Text_Field("555-555-0199");
  Text_Value_Type FaxNumber;
  Text_Value_Type ComputerType = Text_Field("IBM PC");
  Text_Value_Type SecLevel = Text_Field("NORMAL");
  Text_Value_Type Secondary1, Secondary2, Secondary3, Secondary4, Secondary5;
  Text_Value_Type Company;
  Text_Value_Type Address1 = Text_Field("1 MAIN STREET");
  Text_Value_Type Address2;
  Text_Value_Type City = Text_Field("SPRINGFIELD");
  Text_Value_Type State = Text_Field("ST");
  Text_Value_Type Zip = Text_Field("12345");
  Text_Value_Type Country = Text_Field("USA");
  Text_Value_Type Title;
  Text_Value_Type Alias = Text_Field("JOHNNY");
  Text_Value_Type NovellName;
  Text_Value_Type Language = Text_Field("ENGLISH");
  Text_Value_Type Comment1, Comment2, Comment3, Comment4, Comment5;
  WC_Type::Byte Sex = 1, Editor = 0, MorePrompt = 1, Xpert = 0, TransferMethod = 0;
  WC_Type::Byte ScreenDisplay = 0, FileDisplay = 0, MsgDisplay = 0;
  WC_Type::Byte LinesPerPage = 24;
  WC_Type::WC_Date_Time_Type LastCall{5000, 43200};
  WC_Type::WC_Date_Time_Type LastNewFiles{4990, 3600};
  WC_Type::WC_Date_Type ExpireDate = 6000, MemoDate = 0, UserSince = 4000, BirthDate = 100;
  WC_Type::Byte Unknown2 = 0, Unknown3 = 0;
  WC_Type::WC_Integer_Type MsgsWritten = 5, Uploads = 3, Downloads = 17, TimesOn = 40;
  WC_Type::WC_Integer_Type TimeLeft = 90;
  WC_Type::Long_Integer UFlags = 0, DailyDL = 2, DailyDK = 120, TotalUK = 1024;
  WC_Type::Long_Integer TotalDK = 4096, MinutesLogged = 600, SubscriptionBalance = 0;
  WC_Type::Long_Integer NetmailBalance = 0;
  WC_Type::Byte TCPacket = 0;
  Bytes_Type TCPacker = Bytes_Type(2, 0);
  WC_Type::WC_Integer_Type TCMaxPerConf = 0, TCMaxPerPacket = 0, TCMaxAttachSize = 0;
  Bytes_Type Reserved = Bytes_Type(54, 0);
};

// The 733 bytes of the record. Throws std::logic_error when a value does not
// fit its field (a text longer than its capacity, a raw field of another width).
std::string User_Record_Bytes(const User_Record_Values_Type& Values);

// Fills every byte the reader does not check with arbitrary bytes: the filler
// of every text field, the raw fields, the Byte fields and the dates.
void Random_Filler(User_Record_Values_Type& Values, unsigned Seed);

// ---- MakeWild.Dat: 4561 bytes ----

struct MakeWild_Values_Type {
  Bytes_Type Version = Bytes_Type(6, 0);
  Text_Value_Type SysopName = Text_Field("SAM SYSOP");
  Bytes_Type Unknown1 = Bytes_Type(6, 0);
  Text_Value_Type FirstCall = Text_Field("NEW USER");
  Text_Value_Type Id = Text_Field("TESTBBS");
  Text_Value_Type Phone = Text_Field("555-555-0123");
  Text_Value_Type BBSName = Text_Field("THE TEST BOARD");
  Text_Value_Type FileDatabasePath = Text_Field("C:\\BBS\\FILES\\");
  Text_Value_Type UserDatabasePath = Text_Field("C:\\BBS\\USERS\\");
  Text_Value_Type NodeInfoPath = Text_Field("C:\\BBS\\NODES\\");
  Text_Value_Type MsgAttachPath = Text_Field("C:\\BBS\\ATTACH\\");
  Text_Value_Type DoorFilePath = Text_Field("C:\\BBS\\DOORS\\");
  Text_Value_Type ModemFilePath = Text_Field("C:\\BBS\\");
  Text_Value_Type ChatFilePath = Text_Field("C:\\BBS\\");
  Text_Value_Type LanguagePath = Text_Field("C:\\BBS\\LANG\\");
  Text_Value_Type NewUserSec = Text_Field("NEWUSER");
  WC_Type::Byte MonitorType = 0, CloseOption = 0, Network = 0, DatabaseMode = 0;
  WC_Type::Byte ScreenBlankMode = 0;
  WC_Type::WC_Integer_Type ScrollBackBuffer = 100;
  std::string ExtLTR = "ABCDEFGHIJ";  // ExtLTR_01..ExtLTR_10, one byte each
  Bytes_Type ExtupBatch = Bytes_Type(130, 0);   // not read
  Bytes_Type ExtdnBatch = Bytes_Type(130, 0);   // not read
  Bytes_Type ExtName = Bytes_Type(130, 0);      // not read
  Bytes_Type ExtBatchDriven = Bytes_Type(10, 0);  // not read
  WC_Type::Byte ExtraMemForOverlay = 0, NodeId = 1, SecTries = 3;
  WC_Type::WC_Integer_Type MaxFileAreas = 3, MaxConfAreas = 10, FirstCallLimit = 30;
  WC_Type::Long_Integer MWFlags = 0;
  Text_Value_Type DateFormat = Text_Field("MM/DD/YY");
  Text_Value_Type TimeFormat = Text_Field("HH:MM");
  Bytes_Type RegString = Bytes_Type(8, 0);
  WC_Type::WC_Integer_Type FlexEventInactivity = 5;
  WC_Type::WC_Time_Type FlexEventForceTime = 3600;
  Bytes_Type LockDriveTable = Bytes_Type(26, 0);  // not read
  Text_Value_Type DefaultExt = Text_Field("ZIP");
  Text_Value_Type ThumbNailFile = Text_Field("THUMB.GIF");
  Text_Value_Type ConsolePassword = Text_Field("CONSOLE");
  WC_Type::Byte ConsoleSec = 0, ChangePhone = 1, ChangeAlias = 1, ChangeBDate = 0;
  WC_Type::Byte SwapMethod = 0;
  Bytes_Type ModemProfile = Bytes_Type(3286, 0);  // not read
};

// The 4561 bytes of the record; std::logic_error as User_Record_Bytes.
std::string MakeWild_Bytes(const MakeWild_Values_Type& Values);

// Arbitrary bytes in every text filler, raw field, Byte field and field not read.
void Random_Filler(MakeWild_Values_Type& Values, unsigned Seed);

}  // namespace Board_Fixtures
