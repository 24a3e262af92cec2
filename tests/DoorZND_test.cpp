/*
 * Checks how a Door.Sys drop file is read into a Door_Sys_Type, and what the console shows
 * meanwhile. Most tests alter a few fixture fields, turn them into file text and pass it to
 * Load_Text, which writes the file, initializes the record, loads it and captures the output.
 * Load_Good wraps that for texts that must load. The file name is relative, so a Scratch_Dir has
 * to exist before anything is written. Initialize has to come before Load, because fields the file
 * doesn't reach keep their initial values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bbsdata/DoorZND.h"
#include "lib/StriZN.h"
#include "platform/Failures.h"
#include "tests/support/Console_Capture.h"
#include "tools/Board_Fixtures.h"

using DoorZND::Com_Port_Type;
using DoorZND::Door_Sys_Type;
using Test_Support::Console_Capture;
using Board_Fixtures::Door_Sys_Fields_Type;
using Board_Fixtures::Door_Sys_Text;
using Test_Support::Scratch_Dir;

namespace {

const std::string Line_23_Note = "Door.Sys line 23 (conferences) ignored.\n\r";

std::string Failure_Line(int Line) {
  return "Error in Door_Sys, Line " + std::to_string(Line) + ".\n\r";
}

// Text fields are padded with NULs, not blanks, and comparisons must include them: "PW" at width
// 60 is followed by 58. Text must not be longer than Width, or the unsigned subtraction wraps
// round.
std::string Nuls_After(const std::string& Text, std::size_t Width) {
  return Text + std::string(Width - Text.size(), '\0');
}

// Loads Door.Sys holding Text; Output gets the console bytes. True when it loaded.
bool Load_Text(const std::string& Text, Door_Sys_Type& Door, std::string& Output) {
  Test_Support::Write_File("Door.Sys", Text);
  Console_Capture Cap;
  // Resets a record that a test uses for a second load, so nothing of the first one shows through.
  DoorZND::Initialize(Door);
  bool Loaded = true;
  try {
    DoorZND::Load(Door);
  } catch (const Failure_Type&) {
    // Only a Failure_Type counts as a failed load; other exceptions go on to the test. The output
    // is still fetched afterwards, so the reported line can be checked.
    Loaded = false;
  }
  Output = Cap.Output();
  return Loaded;
}

// The expectation doesn't stop the test, so after a failed load the record is returned as far as
// it was filled.
Door_Sys_Type Load_Good(const std::string& Text) {
  Door_Sys_Type Door;
  std::string Output;
  EXPECT_TRUE(Load_Text(Text, Door, Output));
  return Door;
}

}  // namespace

TEST(DoorZND, MissingFileFailsAtLine0) {
  Scratch_Dir Dir;
  Console_Capture Cap;
  Door_Sys_Type Door;
  DoorZND::Initialize(Door);
  EXPECT_THROW(DoorZND::Load(Door), Name_Error_Type);
  EXPECT_EQ(Cap.Output(), Failure_Line(0));
}

TEST(DoorZND, BadLinesFailAtTheirLine) {
  struct Case_Type {
    const char* Name;
    std::function<void(Door_Sys_Fields_Type&)> Change;
    int Line;
  };
  const Case_Type Cases[] = {
      {"PortLetter", [](auto& F) { F.Com = "COMX"; }, 1},
      {"PrinterPort", [](auto& F) { F.Com = "LPT1"; }, 1},
      {"OnlyThreeLetters", [](auto& F) { F.Com = "COM"; }, 1},
      {"BlankAsFourthCharacter", [](auto& F) { F.Com = "COM 1"; }, 1},
      {"LeadingBlank", [](auto& F) { F.Com = " COM1"; }, 1},
      {"EmptyBaud", [](auto& F) { F.BAUD = ""; }, 2},
      {"BaudBeyondLong", [](auto& F) { F.BAUD = "2147483648"; }, 2},
      {"DataBitsZero", [](auto& F) { F.Data_Bits = "0"; }, 3},
      {"StopBitsNegative", [](auto& F) { F.Stop_Bits = "-1"; }, 4},
      {"TimeLeftNotANumber", [](auto& F) { F.Time_Left = "9O"; }, 19},
      {"LinesPageEmpty", [](auto& F) { F.Lines_Page = ""; }, 21},
      {"LastConfTooBig", [](auto& F) { F.Last_Conf = "40000"; }, 24},
      {"LastConfBlanks", [](auto& F) { F.Last_Conf = "  "; }, 24},
      {"UploadsBeyondLong", [](auto& F) { F.Uploads = "2147483648"; }, 28},
      {"DayKMaxDecimal", [](auto& F) { F.DayKMax = "1.5"; }, 31},
      {"UpldKbEmpty", [](auto& F) { F.Upld_Kb = ""; }, 48},
      {"MsgsWrit32768", [](auto& F) { F.Msgs_Writ = "32768"; }, 52},
  };
  Scratch_Dir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Made anew for each case, so that only one line of the file is bad.
    Door_Sys_Fields_Type Fields;
    Case.Change(Fields);
    Door_Sys_Type Door;
    std::string Output;
    EXPECT_FALSE(Load_Text(Door_Sys_Text(Fields), Door, Output));
    EXPECT_EQ(Output, (Case.Line > 23 ? Line_23_Note : "") + Failure_Line(Case.Line));
  }
}

TEST(DoorZND, EmptyLine2ReportsBlankTwoFullStop) {
  Scratch_Dir Dir;
  Door_Sys_Fields_Type Fields;
  Fields.BAUD = "";
  Door_Sys_Type Door;
  std::string Output;
  EXPECT_FALSE(Load_Text(Door_Sys_Text(Fields), Door, Output));
  // Spelled out instead of built by Failure_Line, so that a slip in the helper can't hide a change
  // in the message.
  EXPECT_EQ(Output, "Error in Door_Sys, Line 2.\n\r");
}

// Boards in one common tradition write line 24 empty: no last conference,
// and the caller still gets the menu. Only that line is so lenient.
TEST(DoorZND, EmptyLine24MeansNoLastConference) {
  Scratch_Dir Dir;
  Door_Sys_Fields_Type Fields;
  Fields.Last_Conf = "";
  const Door_Sys_Type Door = Load_Good(Door_Sys_Text(Fields));
  EXPECT_EQ(Door.Last_Conf, 0);
  // Name_Full is padded with NULs to 60 characters, so this matches only because Trim_Right takes
  // them off.
  EXPECT_EQ(StriZN::Trim_Right(Door.Name_Full), "JOHN SMITH");
}

// Line numbers stop at 32767, the 16-bit maximum. A file of just that many lines loads; one line
// more fails, and the report names 32767, not 32768.
TEST(DoorZND, MoreThan32767LinesFailAt32767) {
  Scratch_Dir Dir;
  Door_Sys_Type Door;
  std::string Output;
  EXPECT_TRUE(Load_Text(Door_Sys_Text({}, "\r\n", 32767), Door, Output));
  EXPECT_EQ(Output, Line_23_Note);
  EXPECT_FALSE(Load_Text(Door_Sys_Text({}, "\r\n", 32768), Door, Output));
  EXPECT_EQ(Output, Line_23_Note + Failure_Line(32767));
}

TEST(DoorZND, CompleteFileSetsEveryField) {
  Scratch_Dir Dir;
  Door_Sys_Fields_Type F;
  // The values also try what a number or port line may carry: a colon after the port, a minus
  // sign, blanks on both sides of a digit, and both ends of the 32-bit range. Fields not set here
  // keep the fixture's values, which are checked below as well.
  F.Com = "COM2:";
  F.BAUD = "-19200";
  F.Data_Bits = " 7 ";
  F.Stop_Bits = "2";
  F.From = "SOMEWHERE";
  F.Password = "PW";
  F.Time_Left = "32767";
  F.Last_Conf = "0";
  F.Uploads = "2147483647";
  F.Downloads = "-2147483648";
  F.Birthday = "01/01/70";
  F.User_Since = "02/02/92";
  F.Comment_1 = "HELLO";
  Door_Sys_Type Door;
  std::string Output;
  ASSERT_TRUE(Load_Text(Door_Sys_Text(F), Door, Output));
  EXPECT_EQ(Output, Line_23_Note);
  EXPECT_EQ(Door.Com, Com_Port_Type::COM2);
  EXPECT_EQ(Door.BAUD, -19200);
  EXPECT_EQ(Door.Data_Bits, 7);
  EXPECT_EQ(Door.Stop_Bits, 2);
  EXPECT_EQ(Door.Name_Full, Nuls_After("JOHN SMITH", 60));
  EXPECT_EQ(Door.From, Nuls_After("SOMEWHERE", 60));
  EXPECT_EQ(Door.Phone_V, "555-555-0100");
  EXPECT_EQ(Door.Phone_D, "555-555-0199");
  EXPECT_EQ(Door.Password, Nuls_After("PW", 60));
  EXPECT_EQ(Door.Time_Left, 32767);
  EXPECT_EQ(Door.Lines_Page, 24);
  EXPECT_EQ(Door.Last_Conf, 0);
  EXPECT_EQ(Door.Exp_Date, "12/31/99");
  EXPECT_EQ(Door.Protocol, 'Z');
  EXPECT_EQ(Door.Uploads, 2147483647);
  // Written as a subtraction because 2147483648 doesn't fit an int, and the minus sign is applied
  // only after the literal has its type.
  EXPECT_EQ(Door.Downloads, -2147483647 - 1);
  EXPECT_EQ(Door.DayKTotal, 120);
  EXPECT_EQ(Door.DayKMax, 2048);
  EXPECT_EQ(Door.Birthday, "01/01/70");
  EXPECT_EQ(Door.Name_1st, Nuls_After("JOHN", 60));
  EXPECT_EQ(Door.Alias, Nuls_After("JOHNNY", 60));
  EXPECT_EQ(Door.User_Since, "02/02/92");
  EXPECT_EQ(Door.Upld_Kb, 1024);
  EXPECT_EQ(Door.Comment_1, Nuls_After("HELLO", 60));
  EXPECT_EQ(Door.Msgs_Writ, 5);
}

TEST(DoorZND, FileEndingAfterLine31KeepsTheDefaults) {
  Scratch_Dir Dir;
  Door_Sys_Type Door;
  std::string Output;
  ASSERT_TRUE(Load_Text(Door_Sys_Text({}, "\r\n", 31), Door, Output));
  EXPECT_EQ(Output, Line_23_Note);
  EXPECT_EQ(Door.DayKMax, 2048);
  EXPECT_EQ(Door.Alias, std::string(60, '\0'));
  EXPECT_EQ(Door.Name_1st, std::string(60, '\0'));
  EXPECT_EQ(Door.Msgs_Writ, 0);

  // Nothing at all to read is no failure either.
  ASSERT_TRUE(Load_Text("", Door, Output));
  EXPECT_EQ(Output, "");
  // The first load left COM1 in this record, so COM0 shows that it was initialized again.
  EXPECT_EQ(Door.Com, Com_Port_Type::COM0);
}

// Boards on multi-port cards name ports far past COM4; the door never uses
// the port, so any number is taken.
TEST(DoorZND, PortIsComAndANumberOfAnyLengthInAnyCase) {
  using enum Com_Port_Type;
  // The number ends at the first character that isn't a digit, so "COM4 AT 115200" is COM4. Com
  // goes by value and Com_Name by spelling: COM04 gives the port COM4 but keeps the name "COM04".
  // Numbers from 5 up share COM_OTHER, and only the name still tells them apart.
  const struct {
    const char* Line;
    Com_Port_Type Port;
    const char* Name;
  } Cases[] = {
      {"com3:", COM3, "COM3"},        {"CoM0", COM0, "COM0"},
      {"COM4 AT 115200", COM4, "COM4"}, {"COM1:", COM1, "COM1"},
      {"COM0", COM0, "COM0"},         {"COM5", COM_OTHER, "COM5"},
      {"COM6:", COM_OTHER, "COM6"},   {"com7", COM_OTHER, "COM7"},
      {"COM8 AT 9600", COM_OTHER, "COM8"}, {"COM9", COM_OTHER, "COM9"},
      {"COM10", COM_OTHER, "COM10"},  {"COM255:", COM_OTHER, "COM255"},
      {"COM1234", COM_OTHER, "COM1234"}, {"COM04", COM4, "COM04"},
  };
  Scratch_Dir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Line);
    Door_Sys_Fields_Type F;
    F.Com = Case.Line;
    Door_Sys_Type Door;
    std::string Output;
    EXPECT_TRUE(Load_Text(Door_Sys_Text(F), Door, Output));
    EXPECT_EQ(Output, Line_23_Note);
    EXPECT_EQ(Door.Com, Case.Port);
    EXPECT_EQ(Door.Com_Name, Case.Name);
    EXPECT_EQ(StriZN::Trim_Right(Door.Name_Full), "JOHN SMITH");
  }

  // As many digits as the 60-character buffer holds.
  Door_Sys_Fields_Type F;
  F.Com = "COM" + std::string(70, '9');
  Door_Sys_Type Door = Load_Good(Door_Sys_Text(F));
  EXPECT_EQ(Door.Com, Com_Port_Type::COM_OTHER);
  // The line has 73 characters and is cut to 60: three letters and 57 of the 70 nines.
  EXPECT_EQ(Door.Com_Name, "COM" + std::string(57, '9'));
}

// The counterpart of the failing cases: the largest values that still fit, a stop bits value of 0,
// and a leading plus sign.
TEST(DoorZND, NumberLimitsAreAccepted) {
  Scratch_Dir Dir;
  Door_Sys_Fields_Type F;
  F.Data_Bits = "32767";
  F.Stop_Bits = "0";
  F.Uploads = "2147483647";
  F.Msgs_Writ = "+32767";
  Door_Sys_Type Door = Load_Good(Door_Sys_Text(F));
  EXPECT_EQ(Door.Data_Bits, 32767);
  EXPECT_EQ(Door.Stop_Bits, 0);
  EXPECT_EQ(Door.Uploads, 2147483647);
  EXPECT_EQ(Door.Msgs_Writ, 32767);
}

TEST(DoorZND, TextFieldsAreCutOrNulPaddedToTheirWidth) {
  Scratch_Dir Dir;
  Door_Sys_Fields_Type F;
  F.Name_Full = "ABCDEFGH";
  // Eight characters are kept, so the year is cut in the middle: "01/31/20".
  F.Exp_Date = "01/31/2099 XYZ";
  F.Phone_V = "555-555-0100 EXT 7";
  F.Phone_D = "";
  // A one-character field has no padding to show; an empty line leaves it NUL.
  F.Protocol = "";
  F.Comment_1 = "  BLANKS KEPT  ";
  Door_Sys_Type Door = Load_Good(Door_Sys_Text(F));
  EXPECT_EQ(Door.Name_Full, "ABCDEFGH" + std::string(52, '\0'));
  EXPECT_EQ(Door.Exp_Date, "01/31/20");
  EXPECT_EQ(Door.Phone_V, "555-555-0100");
  EXPECT_EQ(Door.Phone_D, std::string(12, '\0'));
  EXPECT_EQ(Door.Protocol, '\0');
  EXPECT_EQ(Door.Comment_1, Nuls_After("  BLANKS KEPT  ", 60));
}

TEST(DoorZND, LongLine23IsSkippedWholeAndCountedOnce) {
  Scratch_Dir Dir;
  Door_Sys_Fields_Type F;
  // Far longer than a 60-character field. If the rest were taken for further lines, the note could
  // repeat and Last_Conf and Exp_Date would be filled from the wrong lines.
  F.Line_23 = std::string(500, '7');
  F.Last_Conf = "9";
  F.Exp_Date = "06/07/95";
  Door_Sys_Type Door;
  std::string Output;
  ASSERT_TRUE(Load_Text(Door_Sys_Text(F), Door, Output));
  EXPECT_EQ(Output, Line_23_Note);
  EXPECT_EQ(Door.Last_Conf, 9);
  EXPECT_EQ(Door.Exp_Date, "06/07/95");
}

TEST(DoorZND, LongLineDoesNotSpillIntoTheNextLine) {
  Scratch_Dir Dir;
  Door_Sys_Fields_Type F;
  // 65 characters for a field of 60: the "12345" left over must be dropped, not read as From.
  F.Name_Full = std::string(60, 'N') + "12345";
  F.From = "HOMETOWN";
  // The same for a number line, 71 characters long; Phone_V below shows that the lines after it
  // are still in step.
  F.Stop_Bits = "1" + std::string(70, ' ');
  Door_Sys_Type Door = Load_Good(Door_Sys_Text(F));
  EXPECT_EQ(Door.Name_Full, std::string(60, 'N'));
  EXPECT_EQ(Door.From, Nuls_After("HOMETOWN", 60));
  EXPECT_EQ(Door.Stop_Bits, 1);
  EXPECT_EQ(Door.Phone_V, "555-555-0100");
}

TEST(DoorZND, LfLineEndsAndAnUnendedLastLineLoad) {
  Scratch_Dir Dir;
  Door_Sys_Fields_Type F;
  F.Msgs_Writ = "77";
  Door_Sys_Type Door = Load_Good(Door_Sys_Text(F, "\n"));
  EXPECT_EQ(Door.Name_Full, Nuls_After("JOHN SMITH", 60));
  EXPECT_EQ(Door.Msgs_Writ, 77);

  std::string Text = Door_Sys_Text(F);
  // Takes off the final CR LF, so the file ends right after "77" and the last line must still
  // count.
  Text.resize(Text.size() - 2);
  EXPECT_EQ(Load_Good(Text).Msgs_Writ, 77);
}

TEST(DoorZND, LinesAfter52AreIgnored) {
  Scratch_Dir Dir;
  std::string Text = Door_Sys_Text({}) + "not a number\r\n\r\nCOM9\r\n";
  Door_Sys_Type Door;
  std::string Output;
  ASSERT_TRUE(Load_Text(Text, Door, Output));
  EXPECT_EQ(Output, Line_23_Note);
  EXPECT_EQ(Door.Msgs_Writ, 5);
}

TEST(DoorZND, UpperCaseFileNameIsFound) {
  Scratch_Dir Dir;
  // Written directly, since Load_Text would create Door.Sys under its usual spelling.
  Test_Support::Write_File("DOOR.SYS", Door_Sys_Text({}));
  Console_Capture Cap;
  Door_Sys_Type Door;
  DoorZND::Initialize(Door);
  DoorZND::Load(Door);
  // Initialize gives COM0, so the fixture's COM1 proves that the upper-case file was read.
  EXPECT_EQ(Door.Com, Com_Port_Type::COM1);
}
