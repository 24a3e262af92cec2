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
#include <span>
#include <string>
#include <variant>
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
void Put(Files::Output_Type& File, const Byte_Array& Field, bool Trim);
void Put_Line(Files::Output_Type& File, const Byte_Array& Field, bool Trim);

// Value in decimal, right-aligned in 6, as one line of the standard text output.
void Put_Line(WC_Integer_Type Value);

// ---- Binary records laid out by a table of their fields ----

// How a record's field is held.
enum class Field_Kind_Type {
  BYTES,     // its bytes exactly as they are: text, raw and carried fields
  BYTE,      // one byte, any value
  CHAR,      // one byte 0..127, as a character
  INTEGER,   // WC_Integer_Type
  LONG,      // long integer
  TIME,      // WC_Time_Type
  NOT_READ,  // passed over: nothing holds it
};

// The component of Record_Type that holds a field, none for NOT_READ.
template <typename Record_Type>
using Field_Member_Type =
    std::variant<std::monostate, Byte_Array Record_Type::*, Byte Record_Type::*,
                 char Record_Type::*, WC_Integer_Type Record_Type::*,
                 Long_Integer Record_Type::*>;

// One row of a record's table: the only place that gives the field's place
// and width.
template <typename Record_Type>
struct Field_Type {
  const char* Name;
  std::size_t Offset;
  std::size_t Width;
  Field_Kind_Type Kind;
  Field_Member_Type<Record_Type> Member;
};

// Whether Field is held in a component of Member_Type and, but for a Width
// of 0, is that wide.
template <typename Member_Type, typename Record_Type>
constexpr bool Held_As(const Field_Type<Record_Type>& Field, std::size_t Width) {
  const auto* Member = std::get_if<Member_Type Record_Type::*>(&Field.Member);
  return Member != nullptr && *Member != nullptr && (Width == 0 || Field.Width == Width);
}

// Whether Field's width and component suit its kind.
template <typename Record_Type>
constexpr bool Suits_Its_Kind(const Field_Type<Record_Type>& Field) {
  switch (Field.Kind) {
    case Field_Kind_Type::BYTES: return Held_As<Byte_Array>(Field, 0);
    case Field_Kind_Type::BYTE: return Held_As<Byte>(Field, 1);
    case Field_Kind_Type::CHAR: return Held_As<char>(Field, 1);
    case Field_Kind_Type::INTEGER: return Held_As<WC_Integer_Type>(Field, 2);
    case Field_Kind_Type::LONG:
    case Field_Kind_Type::TIME: return Held_As<Long_Integer>(Field, 4);
    case Field_Kind_Type::NOT_READ: return std::holds_alternative<std::monostate>(Field.Member);
  }
  return false;
}

// Whether the fields lie one after the other from offset 0 and fill Size
// bytes, each suiting its kind.
template <typename Record_Type, std::size_t Count>
constexpr bool Fields_Tile(const Field_Type<Record_Type> (&Fields)[Count], std::size_t Size) {
  std::size_t At = 0;
  for (const Field_Type<Record_Type>& Field : Fields) {
    if (Field.Offset != At || Field.Width == 0 || !Suits_Its_Kind(Field)) return false;
    At += Field.Width;
  }
  return At == Size;
}

// The walk along a table, for WC_User_Type and WC_MakeWild_Type.
//
// Sets the components of Into from the record's bytes, field by field in
// order, each converted as its kind says; a conversion's failure is passed
// on, the fields before it set.
template <typename Record_Type>
void Load_Fields(std::span<const Field_Type<Record_Type>> Fields, const Byte_Array& Record,
                 Record_Type& Into);

// The record's bytes from the components of From. Range_Error_Type for a
// BYTES component not of its width or a field NOT_READ, Overflow_Error_Type
// for a negative number.
template <typename Record_Type>
Byte_Array Save_Fields(std::span<const Field_Type<Record_Type>> Fields,
                       const Record_Type& From);

// BYTES components to zero bytes of their width, the others to 0.
template <typename Record_Type>
void Initialize_Fields(std::span<const Field_Type<Record_Type>> Fields, Record_Type& Into);

// ---- UserRec.Bin: the caller's account, 733 bytes ----

inline constexpr std::size_t User_Record_Size = 733;

// One component per field of the record, in the record's order (their places
// and widths in the table of WC_User.cpp). The door reads LinesPerPage and
// changes Downloads; every other field is the board's own and is carried as
// its bytes, whatever they hold (a negative balance, a flag word with its top
// bit set, a counter past 32767, a time of day past midnight), so that it goes
// back exactly as it came.
struct WC_User_Type {
  Byte_Array Unknown1;
  Byte_Array Name;
  Byte_Array From;
  Byte_Array Password;
  Byte_Array UserID;
  Byte_Array PhoneNumber;
  Byte_Array DataNumber;
  Byte_Array FaxNumber;
  Byte_Array ComputerType;
  Byte_Array SecLevel;
  Byte_Array Secondary1;
  Byte_Array Secondary2;
  Byte_Array Secondary3;
  Byte_Array Secondary4;
  Byte_Array Secondary5;
  Byte_Array Company;
  Byte_Array Address1;
  Byte_Array Address2;
  Byte_Array City;
  Byte_Array State;
  Byte_Array Zip;
  Byte_Array Country;
  Byte_Array Title;
  Byte_Array Alias;
  Byte_Array NovellName;
  Byte_Array Language;
  Byte_Array Comment1;
  Byte_Array Comment2;
  Byte_Array Comment3;
  Byte_Array Comment4;
  Byte_Array Comment5;
  Byte_Array Sex;
  Byte_Array Editor;
  Byte_Array MorePrompt;
  Byte_Array Xpert;
  Byte_Array TransferMethod;
  Byte_Array ScreenDisplay;
  Byte_Array FileDisplay;
  Byte_Array MsgDisplay;
  Byte LinesPerPage = 0;  // the caller's page length, any byte (0: no paging)
  Byte_Array LastCall;
  Byte_Array LastNewFiles;
  Byte_Array ExpireDate;
  Byte_Array MemoDate;
  Byte_Array UserSince;
  Byte_Array BirthDate;
  Byte_Array Unknown2;
  Byte_Array Unknown3;
  Byte_Array MsgsWritten;
  Byte_Array Uploads;
  WC_Integer_Type Downloads = 0;  // the only field the program changes
  Byte_Array TimesOn;
  Byte_Array TimeLeft;
  Byte_Array UFlags;
  Byte_Array DailyDL;
  Byte_Array DailyDK;
  Byte_Array TotalUK;
  Byte_Array TotalDK;
  Byte_Array MinutesLogged;
  Byte_Array SubscriptionBalance;
  Byte_Array NetmailBalance;
  Byte_Array TCPacket;
  Byte_Array TCPacker;
  Byte_Array TCMaxPerConf;
  Byte_Array TCMaxPerPacket;
  Byte_Array TCMaxAttachSize;
  Byte_Array Reserved;
};

// Downloads and LinesPerPage to 0, every other field to zero bytes of its
// width, so that the record can be saved as it is.
void Initialize_User(WC_User_Type& User);

// Reads the first 733 bytes of UserRec.Bin. Fails (the Files failures, or
// Downloads' conversion failure) when the file is missing or shorter, or
// Downloads holds no count 0..32767; User must not be used then.
void Load_User(WC_User_Type& User);

// Writes User in the record's layout over the file Name, atomically; bytes of
// the old file after the first 733 are kept. Range_Error_Type when a carried
// field is not of its width, Overflow_Error_Type for a negative Downloads;
// the file is untouched on any failure.
void Save_User(const std::string& Name, const WC_User_Type& User);

// ---- MakeWild.Dat: the BBS configuration, 4561 bytes ----

inline constexpr std::size_t MakeWild_Record_Size = 4561;

// The fields that are read, in the record's order (their places and widths
// in the table of WC_MakeWild.cpp).
struct WC_MakeWild_Type {
  Byte_Array Version;  // raw
  Byte_Array SysopName;
  Byte_Array Unknown1;  // raw
  Byte_Array FirstCall;
  Byte_Array Id;
  Byte_Array Phone;  // the system's telephone number
  Byte_Array BBSName;  // the system's name
  Byte_Array FileDatabasePath;
  Byte_Array UserDatabasePath;
  Byte_Array NodeInfoPath;
  Byte_Array MsgAttachPath;
  Byte_Array DoorFilePath;
  Byte_Array ModemFilePath;
  Byte_Array ChatFilePath;
  Byte_Array LanguagePath;
  Byte_Array NewUserSec;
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
  Byte_Array DateFormat;
  Byte_Array TimeFormat;
  Byte_Array RegString;  // raw
  WC_Integer_Type FlexEventInactivity = 0;
  WC_Time_Type FlexEventForceTime = 0;
  Byte_Array DefaultExt;
  Byte_Array ThumbNailFile;
  Byte_Array ConsolePassword;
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
