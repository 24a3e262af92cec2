/*
 * Checks how the board's little-endian numbers, its text fields and its two fixed-layout files,
 * UserRec.Bin and MakeWild.Dat, become the door's values and go back to bytes. Number conversions
 * run from one table that gives, for each byte pattern, the value or the kind of failure and the
 * exact console text. The record tests build a whole file image with Board_Fixtures, patch bytes
 * at known offsets, write the image to the current directory and load it from there. A Scratch_Dir
 * must therefore be alive before a helper that touches files is called.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bbsdata/WC_Type.h"
#include "platform/Failures.h"
#include "platform/Files.h"
#include "tests/support/Console_Capture.h"
#include "tools/Board_Fixtures.h"

using namespace WC_Type;
using Test_Support::Console_Capture;
using Test_Support::Scratch_Dir;

namespace {

// The same text is expected when a record load fails on a 16-bit number, so the UserRec.Bin and
// MakeWild.Dat tests further down compare with it too.
const std::string Integer_Message =
    "Error in WC_Type.Convert ( Byte_Array ) return WC_Integer_Type.\r\n";
const std::string Natural_Message = "Error in WC_Type.Convert ( WC_Natural )\r\n";

enum class Kind_Type { DATE, INTEGER, LONG, TIME, NATURAL, CHAR };

// Widens each result to 64 bits, so that one table column can hold a date of 65535 as well as a
// long of 2147483647. NATURAL and CHAR index the bytes directly, so their cases must supply at
// least two bytes and one byte; the too-short cases exist only for the kinds that receive the
// whole array.
std::int64_t Convert(Kind_Type Kind, const Byte_Array& Bytes) {
  switch (Kind) {
    case Kind_Type::DATE: return Convert_Date(Bytes);
    case Kind_Type::INTEGER: return Convert_Integer(Bytes);
    case Kind_Type::LONG: return Convert_Long(Bytes);
    case Kind_Type::TIME: return Convert_Time(Bytes);
    case Kind_Type::NATURAL: return Convert_Natural(WC_Natural{Bytes[0], Bytes[1]});
    case Kind_Type::CHAR: return Convert_Char(Bytes[0]);
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return 0;
}

enum class Outcome_Type { VALUE, RANGE_ERROR, OVERFLOW_ERROR };

// Value counts only when Outcome is VALUE; failing rows hold 0 there. Message is compared for
// every outcome, so an empty one demands silence.
struct Conversion_Case {
  const char* Name;
  Kind_Type Kind;
  Byte_Array Bytes;
  Outcome_Type Outcome;
  std::int64_t Value;
  std::string Message;  // the console output, exactly
};

// Bytes run from low to high: {0x39, 0x30} is 0x3039, or 12345. The rows sit on both sides of each
// limit. A time of 0x0001517F is 86399, the last second of a day, while 0x00015180 is 86400 and a
// range error. A time with the top bit set is an overflow instead, just as for a long. A date uses
// all 16 bits, so 0x8001 is a valid 32769 where an integer with that bit fails.
const std::vector<Conversion_Case> Conversion_Cases = {
    {"IntegerZero", Kind_Type::INTEGER, {0x00, 0x00}, Outcome_Type::VALUE, 0, ""},
    {"IntegerMax", Kind_Type::INTEGER, {0xFF, 0x7F}, Outcome_Type::VALUE, 32767, ""},
    {"IntegerLowByteFirst", Kind_Type::INTEGER, {0x39, 0x30}, Outcome_Type::VALUE, 12345, ""},
    {"IntegerIgnoresFurtherBytes", Kind_Type::INTEGER, {0x01, 0x00, 0xFF, 0xFF},
     Outcome_Type::VALUE, 1, ""},
    {"IntegerHighBit", Kind_Type::INTEGER, {0x00, 0x80}, Outcome_Type::OVERFLOW_ERROR, 0,
     Integer_Message},
    {"IntegerAllOnes", Kind_Type::INTEGER, {0xFF, 0xFF}, Outcome_Type::OVERFLOW_ERROR, 0,
     Integer_Message},
    {"IntegerTooShort", Kind_Type::INTEGER, {0x05}, Outcome_Type::RANGE_ERROR, 0, Integer_Message},
    {"DateMax", Kind_Type::DATE, {0xFF, 0xFF}, Outcome_Type::VALUE, 65535, ""},
    {"DateLowByteFirst", Kind_Type::DATE, {0x01, 0x80}, Outcome_Type::VALUE, 32769, ""},
    {"DateTooShort", Kind_Type::DATE, {0xFF}, Outcome_Type::RANGE_ERROR, 0, ""},
    {"LongMax", Kind_Type::LONG, {0xFF, 0xFF, 0xFF, 0x7F}, Outcome_Type::VALUE, 2147483647, ""},
    {"LongByteOrder", Kind_Type::LONG, {0x01, 0x02, 0x03, 0x04}, Outcome_Type::VALUE,
     0x04030201, ""},
    {"LongTopBit", Kind_Type::LONG, {0x00, 0x00, 0x00, 0x80}, Outcome_Type::OVERFLOW_ERROR, 0, ""},
    {"LongTopByteFF", Kind_Type::LONG, {0xFF, 0xFF, 0xFF, 0xFF}, Outcome_Type::OVERFLOW_ERROR, 0, ""},
    {"LongTooShort", Kind_Type::LONG, {0x01, 0x02, 0x03}, Outcome_Type::RANGE_ERROR, 0, ""},
    {"TimeLastSecond", Kind_Type::TIME, {0x7F, 0x51, 0x01, 0x00}, Outcome_Type::VALUE, 86399, ""},
    {"TimeMidnightNextDay", Kind_Type::TIME, {0x80, 0x51, 0x01, 0x00}, Outcome_Type::RANGE_ERROR, 0,
     ""},
    {"TimeTopBit", Kind_Type::TIME, {0x00, 0x00, 0x00, 0x80}, Outcome_Type::OVERFLOW_ERROR, 0, ""},
    {"NaturalMax", Kind_Type::NATURAL, {0xFF, 0x7F}, Outcome_Type::VALUE, 32767, ""},
    {"NaturalHighBit", Kind_Type::NATURAL, {0x00, 0x80}, Outcome_Type::OVERFLOW_ERROR, 0,
     Natural_Message},
    {"Char127", Kind_Type::CHAR, {0x7F}, Outcome_Type::VALUE, 127, ""},
    {"Char128", Kind_Type::CHAR, {0x80}, Outcome_Type::RANGE_ERROR, 0, ""},
};

// The field bytes that Write produces for a converted value.
Byte_Array Written(Kind_Type Kind, std::int64_t Value) {
  // Kinds with the same layout share a writer: a natural goes out as a two-byte integer and a time
  // as a four-byte long.
  Byte_Array File;
  switch (Kind) {
    case Kind_Type::DATE: Write_Date(File, static_cast<WC_Date_Type>(Value)); break;
    case Kind_Type::INTEGER:
    case Kind_Type::NATURAL: Write_Integer(File, static_cast<WC_Integer_Type>(Value)); break;
    case Kind_Type::LONG:
    case Kind_Type::TIME: Write_Long(File, static_cast<Long_Integer>(Value)); break;
    case Kind_Type::CHAR: Write_Byte(File, static_cast<Byte>(Value)); break;
  }
  return File;
}

// Takes ints so that call sites can list plain numbers; each is cut to its low eight bits.
Byte_Array Field(std::initializer_list<int> Bytes) {
  Byte_Array Result;
  for (int B : Bytes) Result.push_back(static_cast<Byte>(B));
  return Result;
}

// Value as Width bytes, low byte first, as the board writes its numbers.
Byte_Array Little_Endian(std::uint32_t Value, std::size_t Width) {
  Byte_Array Result;
  for (std::size_t I = 0; I < Width; ++I) Result.push_back(static_cast<Byte>(Value >> (8 * I)));
  return Result;
}

// A text field of Width bytes: Length, then Text, then Filler bytes.
Byte_Array Text_Bytes(std::size_t Width, int Length, const std::string& Text, Byte Filler) {
  Byte_Array Result(Width, Filler);
  Result[0] = static_cast<Byte>(Length);
  for (std::size_t I = 0; I < Text.size(); ++I) Result[I + 1] = static_cast<Byte>(Text[I]);
  return Result;
}

}  // namespace

TEST(WC_Conversions, EveryBoundaryConvertsOrFailsWithItsMessage) {
  for (const auto& Case : Conversion_Cases) {
    SCOPED_TRACE(Case.Name);
    // A new capture for each case, so that a message from one row cannot satisfy or spoil the
    // next.
    Console_Capture Cap;
    switch (Case.Outcome) {
      case Outcome_Type::VALUE: EXPECT_EQ(Convert(Case.Kind, Case.Bytes), Case.Value); break;
      case Outcome_Type::RANGE_ERROR:
        EXPECT_THROW(Convert(Case.Kind, Case.Bytes), Range_Error_Type);
        break;
      case Outcome_Type::OVERFLOW_ERROR:
        EXPECT_THROW(Convert(Case.Kind, Case.Bytes), Overflow_Error_Type);
        break;
    }
    EXPECT_EQ(Cap.Output(), Case.Message);
  }
}

TEST(WC_Conversions, AcceptedValueWritesBackItsOwnBytes) {
  for (const auto& Case : Conversion_Cases) {
    if (Case.Outcome != Outcome_Type::VALUE) continue;
    SCOPED_TRACE(Case.Name);
    Byte_Array Bytes = Written(Case.Kind, Case.Value);
    // The writer may give fewer bytes than the case holds: IntegerIgnoresFurtherBytes reads four
    // and writes two. Only that many are compared, and this assertion keeps the range below inside
    // the case's bytes.
    ASSERT_LE(Bytes.size(), Case.Bytes.size());
    EXPECT_EQ(Bytes, Byte_Array(Case.Bytes.begin(), Case.Bytes.begin() + Bytes.size()));
  }
}

TEST(WC_Conversions, DateTimeTakesDateFirstThenTime) {
  WC_Date_Time_Type Value = Convert_Date_Time(Field({0x34, 0x12, 0x7F, 0x51, 0x01, 0x00}));
  EXPECT_EQ(Value.Date, 0x1234);
  EXPECT_EQ(Value.Time, 86399);
  Byte_Array File;
  Write_Date_Time(File, Value);
  EXPECT_EQ(File, Field({0x34, 0x12, 0x7F, 0x51, 0x01, 0x00}));

  // The date 0xFFFF is valid, so the failure must come from the time of 86400. The next field is
  // one byte short of the six that are needed.
  EXPECT_THROW(Convert_Date_Time(Field({0xFF, 0xFF, 0x80, 0x51, 0x01, 0x00})), Range_Error_Type);
  EXPECT_THROW(Convert_Date_Time(Field({0x34, 0x12, 0x7F, 0x51, 0x01})), Range_Error_Type);
}

TEST(WC_Conversions, NegativeValuesAreRefusedAndWriteNothing) {
  // One byte already in the buffer shows whether a refused write appended or removed something.
  Byte_Array File = Field({0xAA});
  EXPECT_THROW(Write_Integer(File, -1), Overflow_Error_Type);
  // The lowest 32-bit value is written as a subtraction because 2147483648 itself does not fit in
  // an int.
  EXPECT_THROW(Write_Long(File, -2147483647 - 1), Overflow_Error_Type);
  // The date 7 is acceptable, so this also proves that the time is checked before the date's bytes
  // are appended.
  EXPECT_THROW(Write_Date_Time(File, WC_Date_Time_Type{7, -1}), Overflow_Error_Type);
  EXPECT_EQ(File, Field({0xAA}));

  // The buffer still works after the refusals, and writers append behind what is there.
  Write_Date(File, 65535);
  Write_Bytes(File, Field({1, 2, 3}));
  EXPECT_EQ(File, Field({0xAA, 0xFF, 0xFF, 1, 2, 3}));
}

TEST(WC_Text, ShortTextIsNulPaddedWhateverTheFiller) {
  for (Byte Filler : {0x00, 0x20, 0x41, 0xFF}) {
    SCOPED_TRACE(int(Filler));
    // A field of 26 bytes has one length byte and a capacity of 25. The result always has the full
    // capacity: three letters and 22 NULs. The filler behind the stated length must not show
    // through.
    EXPECT_EQ(Convert_Text(Text_Bytes(26, 3, "ABC", Filler)),
              "ABC" + std::string(22, '\0'));
  }
  EXPECT_EQ(Convert_Text(Text_Bytes(26, 0, "", 0xFF)), std::string(25, '\0'));
  EXPECT_EQ(Convert_Text(Text_Bytes(26, 25, std::string(25, 'x'), 0)), std::string(25, 'x'));
  EXPECT_EQ(Convert_Text(Text_Bytes(2, 1, "Q", 0)), "Q");
}

TEST(WC_Text, BadFieldsAreRefused) {
  // The capacity is 25, so 26 is the first length that must be refused.
  EXPECT_THROW(Convert_Text(Text_Bytes(26, 26, "", 'A')), Range_Error_Type);  // above capacity
  EXPECT_THROW(Convert_Text(Text_Bytes(26, 255, "", 'A')), Range_Error_Type);
  EXPECT_THROW(Convert_Text(Field({0})), Range_Error_Type);                  // width 1
  EXPECT_THROW(Convert_Text(Byte_Array{}), Range_Error_Type);
  // The literal is split because a hex escape takes every hex digit that follows, and B is one.
  // The byte 0xC1 lies within the stated length of 3, so it counts as text and not as filler.
  EXPECT_THROW(Convert_Text(Text_Bytes(10, 3, "A\xC1" "B", 0)), Range_Error_Type);
}

TEST(WC_Text, PutPadsToCapacityOrTrimsAndBlanksHighCodes) {
  Scratch_Dir Dir;
  Files::Writer_Type File;
  Files::Create(File, "Out.Txt");
  // With false the text is padded with blanks to its capacity, here 5 letters and 25 blanks; with
  // true it ends at its length.
  Put(File.Out, Text_Bytes(31, 5, "HELLO", 0xFF), false);
  Put(File.Out, Text_Bytes(31, 5, "HELLO", 0xFF), true);
  // Codes above 127 are written as blanks here, while Convert_Text refuses them.
  Put(File.Out, Text_Bytes(13, 4, "A\x80\xFF" "B", 'z'), true);
  Put_Line(File.Out, Text_Bytes(5, 2, "HI", 'z'), false);
  Put_Line(File.Out, Text_Bytes(5, 0, "", 'z'), true);
  // Closed before the file is read back, so that the comparison sees finished output.
  Files::Close(File);
  EXPECT_EQ(Test_Support::Read_File("Out.Txt"),
            "HELLO" + std::string(25, ' ') + "HELLO" + "A  B" + "HI  \r\n" + "\r\n");
}

TEST(WC_Text, PutRefusesLengthAboveCapacityAndWritesNothing) {
  Scratch_Dir Dir;
  Files::Writer_Type File;
  Files::Create(File, "Out.Txt");
  // A width of 5 leaves a capacity of 4, so a length of 5 is just too long. The empty array below
  // does not even have a length byte.
  EXPECT_THROW(Put(File.Out, Text_Bytes(5, 5, "ABCD", 0), false), Range_Error_Type);
  EXPECT_THROW(Put_Line(File.Out, Text_Bytes(5, 9, "ABCD", 0), true), Range_Error_Type);
  EXPECT_THROW(Put(File.Out, Byte_Array{}, true), Range_Error_Type);
  Files::Close(File);
  // The file exists because Create made it, but no part of a refused field or line end may be in
  // it.
  EXPECT_EQ(Test_Support::Read_File("Out.Txt"), "");
}

TEST(WC_Text, IntegerLineIsRightAlignedInSixOnStandardOutput) {
  Console_Capture Cap;
  Put_Line(WC_Integer_Type{150});
  Put_Line(WC_Integer_Type{0});
  Put_Line(WC_Integer_Type{32767});
  EXPECT_EQ(Cap.Output(), "   150\r\n     0\r\n 32767\r\n");
}

// ---- UserRec.Bin ----

namespace {

// Neighbouring fields get different values, so a field loaded from the wrong offset or swapped
// with another shows up. Several sit at their upper limit, such as TimeLeft 32767 and UFlags
// 2147483647. Fields not set here keep the fixture's defaults, which the load test also expects.
Board_Fixtures::User_Record_Values_Type Distinct_User() {
  Board_Fixtures::User_Record_Values_Type V;
  V.Unknown1 = {1, 2, 3, 4};
  V.Name = Board_Fixtures::Text_Field(std::string(25, 'N'));
  V.Comment5 = Board_Fixtures::Text_Field("LAST TEXT");
  V.UserID = 0x01020304;
  V.Sex = 11; V.Editor = 12; V.MorePrompt = 13; V.Xpert = 14; V.TransferMethod = 15;
  V.ScreenDisplay = 16; V.FileDisplay = 17; V.MsgDisplay = 18; V.LinesPerPage = 19;
  V.LastCall = {0x1111, 86399};
  V.LastNewFiles = {0x2222, 1};
  V.ExpireDate = 0x3333; V.MemoDate = 0x4444; V.UserSince = 0x5555; V.BirthDate = 0xFFFF;
  V.Unknown2 = 0xA2; V.Unknown3 = 0xA3;
  V.MsgsWritten = 101; V.Uploads = 102; V.Downloads = 12345; V.TimesOn = 104;
  V.TimeLeft = 32767;
  V.UFlags = 2147483647; V.DailyDL = 202; V.DailyDK = 203; V.TotalUK = 204; V.TotalDK = 205;
  V.MinutesLogged = 206; V.SubscriptionBalance = 207; V.NetmailBalance = 208;
  V.TCPacket = 0xC0;
  V.TCPacker = {0xC1, 0xC2};
  V.TCMaxPerConf = 301; V.TCMaxPerPacket = 302; V.TCMaxAttachSize = 303;
  V.Reserved = Board_Fixtures::Bytes_Type(54, 0xEE);
  return V;
}

// Replaces UserRec.Bin in the current directory and leaves it there, so that a test can save over
// it afterwards. A failing load throws through to the caller.
WC_User_Type Load_From(const std::string& Bytes) {
  Test_Support::Write_File("UserRec.Bin", Bytes);
  WC_User_Type User;
  Initialize_User(User);
  Load_User(User);
  return User;
}

// Saved with a new Downloads over UserRec.Bin holding File, User changes
// bytes 632 and 633 and nothing else.
void Expect_Credit_Changes_Only_Downloads(WC_User_Type User, const std::string& File) {
  // User is a copy, so the caller's record keeps its own count. Both bytes of 0x0102 differ, which
  // makes a swapped order visible: the file must hold 02 01.
  User.Downloads = 0x0102;
  Save_User("UserRec.Bin", User);
  std::string Expected = File;
  Board_Fixtures::Patch(Expected, 632, {0x02, 0x01});
  EXPECT_EQ(Test_Support::Read_File("UserRec.Bin"), Expected);
}

}  // namespace

TEST(WC_User, EveryFieldLoadsFromItsOffset) {
  Scratch_Dir Dir;
  WC_User_Type U = Load_From(Board_Fixtures::User_Record_Bytes(Distinct_User()));
  EXPECT_EQ(U.Unknown1, Field({1, 2, 3, 4}));
  EXPECT_EQ(Convert_Text(U.Name), std::string(25, 'N'));
  // Not set in Distinct_User, so this is the fixture's default: 16 characters and 14 NULs fill the
  // capacity of 30.
  EXPECT_EQ(Convert_Text(U.From), "SPRINGFIELD, USA" + std::string(14, '\0'));
  EXPECT_EQ(Convert_Text(U.Alias), "JOHNNY" + std::string(19, '\0'));
  EXPECT_EQ(Convert_Text(U.Language), "ENGLISH" + std::string(1, '\0'));
  EXPECT_EQ(Convert_Text(U.Comment5), "LAST TEXT" + std::string(21, '\0'));
  EXPECT_EQ(U.UserID, Little_Endian(0x01020304, 4));
  // Fields that the door only carries are held as raw bytes and compared as such. LinesPerPage and
  // Downloads are numbers in the record.
  EXPECT_EQ(std::vector<Byte_Array>({U.Sex, U.Editor, U.MorePrompt, U.Xpert, U.TransferMethod,
                                     U.ScreenDisplay, U.FileDisplay, U.MsgDisplay}),
            std::vector<Byte_Array>({{11}, {12}, {13}, {14}, {15}, {16}, {17}, {18}}));
  EXPECT_EQ(U.LinesPerPage, 19);
  // A date and a time share six bytes, date first: 0x1111, then 86399 as 7F 51 01 00.
  EXPECT_EQ(U.LastCall, Field({0x11, 0x11, 0x7F, 0x51, 0x01, 0x00}));
  EXPECT_EQ(U.LastNewFiles, Field({0x22, 0x22, 0x01, 0x00, 0x00, 0x00}));
  EXPECT_EQ(std::vector<Byte_Array>({U.ExpireDate, U.MemoDate, U.UserSince, U.BirthDate,
                                     U.Unknown2, U.Unknown3}),
            std::vector<Byte_Array>(
                {{0x33, 0x33}, {0x44, 0x44}, {0x55, 0x55}, {0xFF, 0xFF}, {0xA2}, {0xA3}}));
  EXPECT_EQ(U.Downloads, 12345);
  EXPECT_EQ(std::vector<Byte_Array>({U.MsgsWritten, U.Uploads, U.TimesOn, U.TimeLeft}),
            std::vector<Byte_Array>({{101, 0}, {102, 0}, {104, 0}, {0xFF, 0x7F}}));
  EXPECT_EQ(std::vector<Byte_Array>({U.UFlags, U.DailyDL, U.DailyDK, U.TotalUK, U.TotalDK,
                                     U.MinutesLogged, U.SubscriptionBalance, U.NetmailBalance}),
            std::vector<Byte_Array>({Little_Endian(2147483647, 4), Little_Endian(202, 4),
                                     Little_Endian(203, 4), Little_Endian(204, 4),
                                     Little_Endian(205, 4), Little_Endian(206, 4),
                                     Little_Endian(207, 4), Little_Endian(208, 4)}));
  EXPECT_EQ(U.TCPacket, Field({0xC0}));
  EXPECT_EQ(U.TCPacker, Field({0xC1, 0xC2}));
  EXPECT_EQ(std::vector<Byte_Array>({U.TCMaxPerConf, U.TCMaxPerPacket, U.TCMaxAttachSize}),
            std::vector<Byte_Array>(
                {Little_Endian(301, 2), Little_Endian(302, 2), Little_Endian(303, 2)}));
  EXPECT_EQ(U.Reserved, Byte_Array(54, 0xEE));
}

TEST(WC_User, DownloadsBytes3930LoadAs12345) {
  Scratch_Dir Dir;
  std::string Bytes = Board_Fixtures::User_Record_Bytes({});
  Board_Fixtures::Patch(Bytes, 632, {0x39, 0x30});
  EXPECT_EQ(Load_From(Bytes).Downloads, 12345);
}

TEST(WC_User, RandomFillerSurvivesLoadAndSaveByteForByte) {
  Scratch_Dir Dir;
  for (unsigned Seed = 1; Seed <= 20; ++Seed) {
    SCOPED_TRACE(Seed);
    Board_Fixtures::User_Record_Values_Type V = Distinct_User();
    Board_Fixtures::Random_Filler(V, Seed);
    // Gives 1 to 20 for these seeds, whatever the real length of the city's text is.
    V.City.Length = static_cast<int>(Seed % 31);  // carried, never checked
    const std::string Original = Board_Fixtures::User_Record_Bytes(V);
    WC_User_Type User = Load_From(Original);
    Save_User("UserRec.Bin", User);
    EXPECT_EQ(Test_Support::Read_File("UserRec.Bin"), Original);
  }
}

TEST(WC_User, SaveKeepsBytesAfterTheRecordAndChangesOnlyDownloads) {
  Scratch_Dir Dir;
  Board_Fixtures::User_Record_Values_Type V;
  Board_Fixtures::Random_Filler(V, 99);
  // Bytes behind the 733 of the record belong to the file and not to WC_User_Type, so a save must
  // leave them in place.
  std::string Tail = "tail bytes\x01\xFF";
  std::string Original = Board_Fixtures::User_Record_Bytes(V) + Tail;
  Expect_Credit_Changes_Only_Downloads(Load_From(Original), Original);
}

TEST(WC_User, SaveToANewNameWritesExactly733Bytes) {
  Scratch_Dir Dir;
  WC_User_Type User;
  Initialize_User(User);
  Save_User("New.Bin", User);
  // Also pins down Initialize_User: each field starts with its full width of zero bytes, otherwise
  // the record would be shorter or hold something else.
  EXPECT_EQ(Test_Support::Read_File("New.Bin"), std::string(733, '\0'));
}

TEST(WC_User, RefusedSaveLeavesTheFileUntouched) {
  Scratch_Dir Dir;
  const std::string Original = Board_Fixtures::User_Record_Bytes({});
  WC_User_Type User = Load_From(Original);
  WC_User_Type Negative = User;
  Negative.Downloads = -1;
  EXPECT_THROW(Save_User("UserRec.Bin", Negative), Overflow_Error_Type);
  WC_User_Type Narrow = User;
  // A name one byte short would move each later field to a wrong offset, so the save has to refuse
  // it.
  Narrow.Name.pop_back();
  EXPECT_THROW(Save_User("UserRec.Bin", Narrow), Range_Error_Type);
  // Checked after both refusals: the values must be examined before the file is changed.
  EXPECT_EQ(Test_Support::Read_File("UserRec.Bin"), Original);
}

TEST(WC_User, CutFileNeverLoads) {
  Scratch_Dir Dir;
  {
    // The new directory has no UserRec.Bin yet, which is a name error and not a cut record.
    WC_User_Type User;
    EXPECT_THROW(Load_User(User), Name_Error_Type);
  }
  const std::string Whole = Board_Fixtures::User_Record_Bytes({});
  // Tries each length from 0 to 732, so a cut between two fields is covered as well as one inside
  // a field.
  for (std::size_t Length = 0; Length < 733; ++Length) {
    SCOPED_TRACE(Length);
    Test_Support::Write_File("UserRec.Bin", Whole.substr(0, Length));
    WC_User_Type User;
    // The expectation also accepts types derived from Failure_Type, so the exact kind of failure
    // is left open here.
    EXPECT_THROW(Load_User(User), Failure_Type);
  }
  // The counterpart to the loop: all 733 bytes do load, with the fixture's 17 downloads.
  EXPECT_EQ(Load_From(Whole).Downloads, 17);
}

// The board keeps values in fields the door never reads or changes that the
// door's own types would refuse; the account still loads and they go back as
// they came.
TEST(WC_User, FieldsTheDoorOnlyCarriesLoadWhateverTheyHoldAndSaveByteForByte) {
  struct Case_Type {
    const char* Name;
    std::size_t Offset;
    Board_Fixtures::Bytes_Type Bytes;
  };
  // Each patch holds what the matching conversion would refuse: FF FF FF FF has the top bit of a
  // long set, and 80 51 01 00 is the time 86400. The two time rows patch only the last four bytes
  // of a six-byte field, since the date comes first. No two patches overlap, so all of them can
  // also be put into one record.
  const Case_Type Cases[] = {
      {"SubscriptionBalanceMinusOne", 662, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"NetmailBalanceMostNegative", 666, {0x00, 0x00, 0x00, 0x80}},
      {"UFlagsTopBit", 638, {0x01, 0x00, 0x00, 0x80}},
      {"MinutesLoggedTopByte", 658, {0x10, 0x20, 0x30, 0xC0}},
      {"UserIDTopByte", 76, {0x00, 0x00, 0x00, 0xFF}},
      {"MsgsWritten32768", 628, {0x00, 0x80}},
      {"Uploads65535", 630, {0xFF, 0xFF}},
      {"TimesOnHighBit", 634, {0x34, 0x92}},
      {"TimeLeftHighBit", 636, {0x00, 0xFF}},
      {"TCMaxAttachSizeHighBit", 677, {0x00, 0x80}},
      {"LastCallTime86400", 608, {0x80, 0x51, 0x01, 0x00}},
      {"LastNewFilesTimeAllOnes", 614, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  Scratch_Dir Dir;
  std::string All_At_Once = Board_Fixtures::User_Record_Bytes(Distinct_User());
  for (const auto& Case : Cases) Board_Fixtures::Patch(All_At_Once, Case.Offset, Case.Bytes);
  std::vector<std::pair<std::string, std::string>> Records;
  for (const auto& Case : Cases) {
    // Starts from a plain record each time, so a failure points to the one field that was patched.
    std::string Bytes = Board_Fixtures::User_Record_Bytes({});
    Board_Fixtures::Patch(Bytes, Case.Offset, Case.Bytes);
    Records.emplace_back(Case.Name, Bytes);
  }
  Records.emplace_back("AllAtOnce", All_At_Once);
  for (const auto& [Name, Original] : Records) {
    SCOPED_TRACE(Name);
    // The tail tells the two saves apart: saving over this file must keep it, while saving to a
    // new name must give the record alone.
    const std::string With_Tail = Original + "board's own tail\xFF";
    Test_Support::Write_File("UserRec.Bin", With_Tail);
    WC_User_Type User;
    Initialize_User(User);
    // The failure is noted and reported later, so that the remaining records are still tried.
    bool Loaded = true;
    std::string Output;
    {
      Console_Capture Cap;
      try {
        Load_User(User);
      } catch (const Failure_Type&) {
        Loaded = false;
      }
      // Read inside the block because Cap ends with it, whether or not the load threw.
      Output = Cap.Output();
    }
    EXPECT_EQ(Output, "");
    if (!Loaded) {
      ADD_FAILURE() << "the account did not load";
      continue;
    }
    Save_User("UserRec.Bin", User);
    EXPECT_EQ(Test_Support::Read_File("UserRec.Bin"), With_Tail);
    // New.Bin is left from the previous round, without a tail, and has to be replaced completely.
    Save_User("New.Bin", User);
    EXPECT_EQ(Test_Support::Read_File("New.Bin"), Original);
    // Comes last because it changes UserRec.Bin. The save above left that file equal to With_Tail,
    // which this check starts from.
    Expect_Credit_Changes_Only_Downloads(User, With_Tail);
  }
}

// Downloads is the one counter the door changes: it must hold a count.
TEST(WC_User, DownloadsOutOfRangeStillFailsTheLoad) {
  Scratch_Dir Dir;
  for (const Board_Fixtures::Bytes_Type& Bytes :
       {Board_Fixtures::Bytes_Type{0x00, 0x80}, Board_Fixtures::Bytes_Type{0xFF, 0xFF}}) {
    // Prints the high byte, 128 or 255, which tells the two cases apart.
    SCOPED_TRACE(int(Bytes[1]));
    std::string Record = Board_Fixtures::User_Record_Bytes({});
    Board_Fixtures::Patch(Record, 632, Bytes);
    Test_Support::Write_File("UserRec.Bin", Record);
    Console_Capture Cap;
    WC_User_Type User;
    EXPECT_THROW(Load_User(User), Overflow_Error_Type);
    // The message appears exactly once, and a failed load leaves the account file as it was.
    EXPECT_EQ(Cap.Output(), Integer_Message);
    EXPECT_EQ(Test_Support::Read_File("UserRec.Bin"), Record);
  }
}

// ---- MakeWild.Dat ----

namespace {

WC_MakeWild_Type Load_Config(const std::string& Bytes) {
  Test_Support::Write_File("MakeWild.Dat", Bytes);
  WC_MakeWild_Type Config;
  Load_MakeWild(Config);
  return Config;
}

// The two area limits differ by one, so mixing them up shows. The ten characters of ExtLTR go to
// ten separate fields, the last being 0x7F, the highest code that a character may have.
Board_Fixtures::MakeWild_Values_Type Distinct_Config() {
  Board_Fixtures::MakeWild_Values_Type V;
  V.BBSName = Board_Fixtures::Text_Field("TWELVE CHARS");
  V.MaxFileAreas = 150;
  V.MaxConfAreas = 151;
  V.ScrollBackBuffer = 32767;
  V.ExtLTR = "abcdefghi\x7F";
  V.MWFlags = 2147483647;
  V.FlexEventInactivity = 7;
  V.FlexEventForceTime = 86399;
  V.RegString = {1, 2, 3, 4, 5, 6, 7, 8};
  V.SwapMethod = 0x5A;
  return V;
}

void Expect_Distinct_Config(const WC_MakeWild_Type& C) {
  EXPECT_EQ(C.MaxFileAreas, 150);
  EXPECT_EQ(C.MaxConfAreas, 151);
  EXPECT_EQ(C.ScrollBackBuffer, 32767);
  EXPECT_EQ(Convert_Text(C.BBSName), "TWELVE CHARS" + std::string(18, '\0'));
  // Phone, SysopName, TimeFormat and ConsolePassword are not set in Distinct_Config; these are the
  // fixture's defaults, padded with NULs to each capacity.
  EXPECT_EQ(Convert_Text(C.Phone), "555-555-0123" + std::string(13, '\0'));
  EXPECT_EQ(Convert_Text(C.SysopName), "SAM SYSOP" + std::string(16, '\0'));
  EXPECT_EQ(Convert_Text(C.TimeFormat), "HH:MM" + std::string(35, '\0'));
  EXPECT_EQ(Convert_Text(C.ConsolePassword), "CONSOLE" + std::string(7, '\0'));
  // Joined in order into one string, so a single comparison covers the ten one-byte fields and
  // their sequence.
  EXPECT_EQ(std::string({C.ExtLTR_01, C.ExtLTR_02, C.ExtLTR_03, C.ExtLTR_04, C.ExtLTR_05,
                         C.ExtLTR_06, C.ExtLTR_07, C.ExtLTR_08, C.ExtLTR_09, C.ExtLTR_10}),
            "abcdefghi\x7F");
  EXPECT_EQ(C.MWFlags, 2147483647);
  EXPECT_EQ(C.FlexEventInactivity, 7);
  EXPECT_EQ(C.FlexEventForceTime, 86399);
  EXPECT_EQ(C.RegString, Field({1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(C.SwapMethod, 0x5A);
}

}  // namespace

TEST(WC_MakeWild, FieldsLoadFromTheirOffsets) {
  Scratch_Dir Dir;
  Expect_Distinct_Config(Load_Config(Board_Fixtures::MakeWild_Bytes(Distinct_Config())));
}

TEST(WC_MakeWild, FieldsNotReadHaveNoEffect) {
  Scratch_Dir Dir;
  Board_Fixtures::MakeWild_Values_Type V = Distinct_Config();
  for (auto* Unread : {&V.ExtupBatch, &V.ExtdnBatch, &V.ExtName, &V.ExtBatchDriven,
                       &V.LockDriveTable, &V.ModemProfile}) {
    // Keeps the size and changes only the content, so the fields behind stay at their offsets.
    Unread->assign(Unread->size(), 0xFF);
  }
  Expect_Distinct_Config(Load_Config(Board_Fixtures::MakeWild_Bytes(V)));
  // Random bytes everywhere the reader does not look, fillers included.
  Board_Fixtures::Random_Filler(V, 7);
  // These two are compared below, so they are set again after the random fill.
  V.RegString = Distinct_Config().RegString;
  V.SwapMethod = Distinct_Config().SwapMethod;
  Expect_Distinct_Config(Load_Config(Board_Fixtures::MakeWild_Bytes(V)));
}

TEST(WC_MakeWild, OnlyTheFirst4561BytesCount) {
  Scratch_Dir Dir;
  const std::string Whole = Board_Fixtures::MakeWild_Bytes(Distinct_Config());
  // Extra bytes are ignored, but below a file just one byte short is refused.
  Expect_Distinct_Config(Load_Config(Whole + std::string(5000, '\xFF')));
  Test_Support::Write_File("MakeWild.Dat", Whole.substr(0, 4560));
  WC_MakeWild_Type Config;
  EXPECT_THROW(Load_MakeWild(Config), Failure_Type);
}

TEST(WC_MakeWild, FieldOutOfRangeFailsTheLoad) {
  struct Case_Type {
    const char* Name;
    std::size_t Offset;
    Board_Fixtures::Bytes_Type Bytes;
    std::string Message;
  };
  // The one-byte patches hit the highest byte of a little-endian number: 1106 is the upper half of
  // MaxFileAreas, and 0x80 there makes it at least 32768. The ten ExtLTR bytes start at 692, so
  // the fifth is at 696 and the tenth at 701. The bytes 80 51 01 00 are 86400, one second past the
  // last valid time. Only the 16-bit numbers print a message.
  const Case_Type Cases[] = {
      {"ExtLTR_05Is0xC1", 696, {0xC1}, ""},
      {"ExtLTR_10Is0x80", 701, {0x80}, ""},
      {"MaxFileAreasHighBit", 1106, {0x80}, Integer_Message},
      {"ScrollBackBufferHighBit", 691, {0xFF}, Integer_Message},
      {"MWFlagsTopByte", 1114, {0x80}, ""},
      {"FlexEventForceTime86400", 1207, {0x80, 0x51, 0x01, 0x00}, ""},
  };
  Scratch_Dir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::string Bytes = Board_Fixtures::MakeWild_Bytes({});
    Board_Fixtures::Patch(Bytes, Case.Offset, Case.Bytes);
    Test_Support::Write_File("MakeWild.Dat", Bytes);
    Console_Capture Cap;
    WC_MakeWild_Type Config;
    // Overflow and range errors both count here; the console text below is what tells the 16-bit
    // numbers from the rest.
    EXPECT_THROW(Load_MakeWild(Config), Failure_Type);
    EXPECT_EQ(Cap.Output(), Case.Message);
  }
}
