// The BBS's packed binary fields and the two records the program reads in the
// BBS's own layout: the caller's account (UserRec.Bin) and the BBS
// configuration (MakeWild.Dat).
//
// Integers are little-endian; a text field of width W holds its length in byte
// 0 and up to W - 1 characters after it, the rest being filler. Every
// conversion is strict: a value its result cannot hold is refused, never
// clamped. C++ cannot overload on the result type, so the conversions from
// bytes are named after their result (Convert_Integer, Convert_Date, ...), and
// the writers after what they write (Write_Integer, Write_Long, ...), so that
// an int expression can never pick a writer of another width.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace WC_Type {

using Byte = std::uint8_t;
// Indexed from 0; a field cut out of a record always starts at 0.
using Byte_Array = std::vector<Byte>;
// 16-bit signed; the BBS's files hold 0..32767.
using WC_Integer_Type = std::int16_t;
// A two-byte little-endian count 0..32767.
using WC_Natural = std::array<Byte, 2>;
// A day number, carried from file to file, never interpreted.
using WC_Date_Type = std::uint16_t;
// Seconds after midnight, 0..86399.
using WC_Time_Type = std::int32_t;
// 32-bit signed; the BBS's files hold 0..2147483647.
using Long_Integer = std::int32_t;

struct WC_Date_Time_Type {
  WC_Date_Type Date = 0;
  WC_Time_Type Time = 0;
};

// ---- From bytes to values (only the bytes named are read) ----

// b0 + 256 b1. Range_Error_Type when fewer than 2 bytes.
WC_Date_Type Convert_Date(const Byte_Array& Item);

// b0 + 256 b1, 0..32767. Overflow_Error_Type when b1 >= 128, Range_Error_Type
// when fewer than 2 bytes; either after the line
// "Error in WC_Type.Convert ( Byte_Array ) return WC_Integer_Type." on the
// standard text output.
WC_Integer_Type Convert_Integer(const Byte_Array& Item);

// b0..b3, 0..2147483647. Overflow_Error_Type when b3 >= 128,
// Range_Error_Type when fewer than 4 bytes.
Long_Integer Convert_Long(const Byte_Array& Item);

// As Convert_Long, then Range_Error_Type above 86399.
WC_Time_Type Convert_Time(const Byte_Array& Item);

// Date from bytes 0..1, Time from bytes 2..5.
WC_Date_Time_Type Convert_Date_Time(const Byte_Array& Item);

// b0 + 256 b1, 0..32767. Overflow_Error_Type when b1 >= 128, after the line
// "Error in WC_Type.Convert ( WC_Natural )" on the standard text output.
int Convert_Natural(const WC_Natural& Item);

// The character of that code; Range_Error_Type for 128 and above.
char Convert_Char(Byte Item);

// A text field of width W as exactly W - 1 characters: the L characters after
// the length byte, then NULs whatever the filler holds. Range_Error_Type when
// W < 2, L > W - 1 or a character code is 128 or above.
std::string Convert_Text(const Byte_Array& Item);

// The Width bytes of Record from Offset, re-indexed from 0.
// Range_Error_Type when they lie outside Record.
Byte_Array Slice(const Byte_Array& Record, std::size_t Offset, std::size_t Width);

// Cuts the fields of a raw record in order, each re-indexed from 0.
struct Record_Reader_Type {
  const Byte_Array& Record;
  std::size_t At = 0;  // offset of the next field
};

// The next Width bytes; Range_Error_Type past the end of the record.
Byte_Array Next(Record_Reader_Type& Reader, std::size_t Width);
Byte Next_Byte(Record_Reader_Type& Reader);
// Passes over Width bytes unread.
void Skip(Record_Reader_Type& Reader, std::size_t Width);

// ---- From values to bytes, appended to File (a byte file kept in memory) ----

void Write_Bytes(Byte_Array& File, const Byte_Array& Item);
void Write_Byte(Byte_Array& File, Byte Item);
void Write_Date(Byte_Array& File, WC_Date_Type Item);
// Overflow_Error_Type for a negative value; nothing is written then.
void Write_Integer(Byte_Array& File, WC_Integer_Type Item);
void Write_Long(Byte_Array& File, Long_Integer Item);
// Date as two bytes, Time as a long integer: six bytes.
void Write_Date_Time(Byte_Array& File, const WC_Date_Time_Type& Item);

// ---- Text output ----

// Writes the L characters of a text field to File, a blank for each code of
// 128 or more and for each control character (a line end or a Ctrl-Z would
// break the text file's lines); without Trim, blanks for the rest of the
// capacity, so exactly W - 1 characters in all. Range_Error_Type when the
// field is empty or L is above its capacity; nothing is written then.
void Put(Files::Text_File_Type& File, const Byte_Array& Field, bool Trim);
void Put_Line(Files::Text_File_Type& File, const Byte_Array& Field, bool Trim);

// Value in decimal, right-aligned in 6, as one line of the standard text output.
void Put_Line(WC_Integer_Type Value);

// ---- UserRec.Bin: the caller's account, 733 bytes ----

inline constexpr std::size_t User_Record_Size = 733;

// One component per field of the record, in the record's order. Text and raw
// fields are the field's bytes exactly as read (comment: the width).
struct WC_User_Type {
  Byte_Array Unknown1;      // 4, raw
  Byte_Array Name;          // 26
  Byte_Array From;          // 31
  Byte_Array Password;      // 15
  Long_Integer UserID = 0;
  Byte_Array PhoneNumber;   // 16
  Byte_Array DataNumber;    // 16
  Byte_Array FaxNumber;     // 16
  Byte_Array ComputerType;  // 16
  Byte_Array SecLevel;      // 11
  Byte_Array Secondary1;    // 11
  Byte_Array Secondary2;    // 11
  Byte_Array Secondary3;    // 11
  Byte_Array Secondary4;    // 11
  Byte_Array Secondary5;    // 11
  Byte_Array Company;       // 31
  Byte_Array Address1;      // 31
  Byte_Array Address2;      // 31
  Byte_Array City;          // 31
  Byte_Array State;         // 16
  Byte_Array Zip;           // 11
  Byte_Array Country;       // 26
  Byte_Array Title;         // 11
  Byte_Array Alias;         // 26
  Byte_Array NovellName;    // 9
  Byte_Array Language;      // 9
  Byte_Array Comment1;      // 31
  Byte_Array Comment2;      // 31
  Byte_Array Comment3;      // 31
  Byte_Array Comment4;      // 31
  Byte_Array Comment5;      // 31
  Byte Sex = 0;
  Byte Editor = 0;
  Byte MorePrompt = 0;
  Byte Xpert = 0;
  Byte TransferMethod = 0;
  Byte ScreenDisplay = 0;
  Byte FileDisplay = 0;
  Byte MsgDisplay = 0;
  Byte LinesPerPage = 0;    // the caller's page length
  WC_Date_Time_Type LastCall;
  WC_Date_Time_Type LastNewFiles;
  WC_Date_Type ExpireDate = 0;
  WC_Date_Type MemoDate = 0;
  WC_Date_Type UserSince = 0;
  WC_Date_Type BirthDate = 0;
  Byte Unknown2 = 0;
  Byte Unknown3 = 0;
  WC_Integer_Type MsgsWritten = 0;
  WC_Integer_Type Uploads = 0;
  WC_Integer_Type Downloads = 0;  // the only field the program changes
  WC_Integer_Type TimesOn = 0;
  WC_Integer_Type TimeLeft = 0;
  Long_Integer UFlags = 0;
  Long_Integer DailyDL = 0;
  Long_Integer DailyDK = 0;
  Long_Integer TotalUK = 0;
  Long_Integer TotalDK = 0;
  Long_Integer MinutesLogged = 0;
  Long_Integer SubscriptionBalance = 0;
  Long_Integer NetmailBalance = 0;
  Byte TCPacket = 0;
  Byte_Array TCPacker;      // 2, raw
  WC_Integer_Type TCMaxPerConf = 0;
  WC_Integer_Type TCMaxPerPacket = 0;
  WC_Integer_Type TCMaxAttachSize = 0;
  Byte_Array Reserved;      // 54, raw
};

// Numbers to 0; text, raw fields and dates (left undefined by the BBS) to
// zero bytes of their width, so that the record can be saved as it is.
void Initialize_User(WC_User_Type& User);

// Reads the first 733 bytes of UserRec.Bin. Fails (the Files failures, or a
// field's conversion failure) when the file is missing, shorter or holds a
// field out of its range; User must not be used then.
void Load_User(WC_User_Type& User);

// Writes User in the record's layout over the file Name, atomically; bytes of
// the old file after the first 733 are kept. Range_Error_Type when a text or
// raw field is not of its width, Overflow_Error_Type for a negative number;
// the file is untouched on any failure.
void Save_User(const std::string& Name, const WC_User_Type& User);

// ---- MakeWild.Dat: the BBS configuration, 4561 bytes ----

inline constexpr std::size_t MakeWild_Record_Size = 4561;

// The fields that are read, in the record's order (comment: the width).
struct WC_MakeWild_Type {
  Byte_Array Version;           // 6, raw
  Byte_Array SysopName;         // 26
  Byte_Array Unknown1;          // 6, raw
  Byte_Array FirstCall;         // 26
  Byte_Array Id;                // 9
  Byte_Array Phone;             // 26, the system's telephone number
  Byte_Array BBSName;           // 31, the system's name
  Byte_Array FileDatabasePath;  // 68
  Byte_Array UserDatabasePath;  // 68
  Byte_Array NodeInfoPath;      // 68
  Byte_Array MsgAttachPath;     // 68
  Byte_Array DoorFilePath;      // 68
  Byte_Array ModemFilePath;     // 68
  Byte_Array ChatFilePath;      // 68
  Byte_Array LanguagePath;      // 68
  Byte_Array NewUserSec;        // 11
  Byte MonitorType = 0;
  Byte CloseOption = 0;
  Byte Network = 0;
  Byte DatabaseMode = 0;
  Byte ScreenBlankMode = 0;
  WC_Integer_Type ScrollBackBuffer = 0;
  char ExtLTR_01 = 0;
  char ExtLTR_02 = 0;
  char ExtLTR_03 = 0;
  char ExtLTR_04 = 0;
  char ExtLTR_05 = 0;
  char ExtLTR_06 = 0;
  char ExtLTR_07 = 0;
  char ExtLTR_08 = 0;
  char ExtLTR_09 = 0;
  char ExtLTR_10 = 0;
  Byte ExtraMemForOverlay = 0;
  Byte NodeId = 0;
  Byte SecTries = 0;
  WC_Integer_Type MaxFileAreas = 0;  // file areas 1..MaxFileAreas
  WC_Integer_Type MaxConfAreas = 0;
  WC_Integer_Type FirstCallLimit = 0;
  Long_Integer MWFlags = 0;
  Byte_Array DateFormat;        // 41
  Byte_Array TimeFormat;        // 41
  Byte_Array RegString;         // 8, raw
  WC_Integer_Type FlexEventInactivity = 0;
  WC_Time_Type FlexEventForceTime = 0;
  Byte_Array DefaultExt;        // 5
  Byte_Array ThumbNailFile;     // 13
  Byte_Array ConsolePassword;   // 15
  Byte ConsoleSec = 0;
  Byte ChangePhone = 0;
  Byte ChangeAlias = 0;
  Byte ChangeBDate = 0;
  Byte SwapMethod = 0;
};

// Reads the first 4561 bytes of MakeWild.Dat; the batch tables, the drive
// table and the modem profile are skipped unread. Catches nothing.
void Load_MakeWild(WC_MakeWild_Type& Config);

}  // namespace WC_Type
