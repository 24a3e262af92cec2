// The program driver end to end: the banner, the choice between a caller's
// visit and the maintenance run, the account written back, the outer failure
// path, and exit status 0 on every path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door/Driver.h"
#include "tests/Fault_Fixture.h"
#include "tests/support/Console_Capture.h"
#include "tools/Board_Fixtures.h"
#include "tests/support/Runner.h"

using namespace Test_Support;
using namespace Board_Fixtures;

namespace {

// The tests compare this with the start of the output, so nothing may be printed before the
// banner. Line ends here are LF then CR, the reverse of the usual order, and must match byte for
// byte.
const std::string Opening = Vantorix::Banner + "\n\r\n\rLoading Door.Sys...\n\r";
// Follows whatever reason was printed for rejecting Door.Sys or UserRec.Bin. It ends with the
// scan's first message, so matching it also proves that the maintenance run really began.
const std::string Not_Present =
    "Door.Sys and/or UserRec.Bin are not in the working directory;\n\r"
    "assuming maintenance run.\n\r"
    "Scanning Activity.Log...\n\r";
// Compared with the very end of the output: a match means the save reported no error and nothing
// was printed after the farewell.
const std::string Leaving =
    "Saving updated UserRec.Bin...\n\r\n\rReturning to the BBS.  Please wait...\n\r";

// User is written as raw bytes rather than as record values, so a test can pass an account with
// extra bytes after the record.
void Write_Caller(const Door_Sys_Fields_Type& Door, const std::string& User) {
  Write_File("Door.Sys", Door_Sys_Text(Door));
  Write_File("UserRec.Bin", User);
}

// Fills the record with varied bytes, so that a field lost or altered between loading and saving
// shows up in a byte comparison.
std::string Random_User(unsigned Seed) {
  User_Record_Values_Type Values;
  Random_Filler(Values, Seed);
  return User_Record_Bytes(Values);
}

// The checks are EXPECTs, so a test goes on to compare output and files even after a bad exit.
void Expect_Normal_Exit(const Run_Result_Type& Run, int Status = 0) {
  EXPECT_TRUE(Run.Exited) << Run.Output;
  EXPECT_EQ(Run.Exit_Status, Status);
  EXPECT_FALSE(Run.Timed_Out);
}

}  // namespace

TEST(Driver, EmptyDirectoryIsAMaintenanceRun) {
  Scratch_Dir Dir;
  Run_Result_Type Run = Run_Piped(Dir.Path, "");
  Expect_Normal_Exit(Run, 1);  // its listing has no MakeWild.Dat
  ASSERT_EQ(Run.Output.substr(0, Opening.size() + 28 + Not_Present.size()),
            Opening + "Error in Door_Sys, Line 0.\n\r" + Not_Present);
  EXPECT_NE(Run.Output.find("\n\rCreating AllFiles.Txt...\n\r"), std::string::npos);
  // A maintenance run has no caller, so it must not create an account file.
  EXPECT_EQ(Run.Files.count("UserRec.Bin"), 0u);
}

TEST(Driver, CallerWhoQuitsAtOnceGetsHisAccountBackByteForByte) {
  Scratch_Dir Dir;
  const std::string User = Random_User(7);
  Write_Caller(Door_Sys_Fields_Type(), User);
  Run_Result_Type Run = Run_Piped(Dir.Path, "0\r");
  Expect_Normal_Exit(Run);
  EXPECT_EQ(Run.Output.substr(0, Opening.size()), Opening);
  EXPECT_NE(Run.Output.find("Door.Sys line 23 (conferences) ignored.\n\rLoading UserRec.Bin...\n\r"),
            std::string::npos);
  EXPECT_EQ(Run.Output.substr(Run.Output.size() - Leaving.size()), Leaving);
  // The farewell checked above includes the save message, so equal bytes mean that the account
  // survived being loaded and written back.
  EXPECT_EQ(Run.Files["UserRec.Bin"], User);
  EXPECT_EQ(Run.Files["Door.Sys"], Door_Sys_Text(Door_Sys_Fields_Type()));
}

// A board that leaves Door.Sys line 24 empty still gets its caller the
// menu, not a maintenance run.
TEST(Driver, DoorSysWithAnEmptyLine24IsACallersVisit) {
  Scratch_Dir Dir;
  Door_Sys_Fields_Type Door;
  Door.Last_Conf = "";
  const std::string User = Random_User(3);
  Write_Caller(Door, User);
  Run_Result_Type Run = Run_Piped(Dir.Path, "0\r");
  Expect_Normal_Exit(Run);
  EXPECT_NE(Run.Output.find("Please enter your option"), std::string::npos) << Run.Output;
  EXPECT_EQ(Run.Output.find("assuming maintenance run"), std::string::npos);
  EXPECT_EQ(Run.Files["UserRec.Bin"], User);
}

TEST(Driver, BytesAfterTheRecordAreKept) {
  Scratch_Dir Dir;
  // Gives 733 + 25 = 758 bytes. The values 0x01 and 0xff check that the tail is carried over as
  // binary data, not as text.
  const std::string User = Random_User(11) + std::string("\x01\xff tail of the board's own", 25);
  Write_Caller(Door_Sys_Fields_Type(), User);
  Run_Result_Type Run = Run_Piped(Dir.Path, "0\r");
  Expect_Normal_Exit(Run);
  EXPECT_EQ(Run.Files["UserRec.Bin"], User);
}

TEST(Driver, EveryBadDropFileOrAccountSelectsTheMaintenanceRun) {
  struct Case {
    const char* What;
    int Door_Line;            // a Door.Sys line to replace, 0 for none
    const char* Door_Value;
    int Door_Lines;           // lines written
    int User_Size;            // UserRec.Bin bytes written, -1 for none
    std::size_t Patch_At;     // a UserRec.Bin byte to change, 0 for none
    unsigned char Patch;
    const char* Expected;     // what follows "Loading Door.Sys...\n\r"
  } Cases[] = {
      {"printer port", 1, "LPT1", 52, 733, 0, 0, "Error in Door_Sys, Line 1.\n\r"},
      {"three letters", 1, "COM", 52, 733, 0, 0, "Error in Door_Sys, Line 1.\n\r"},
      {"empty baud", 2, "", 52, 733, 0, 0, "Error in Door_Sys, Line 2.\n\r"},
      {"no data bits", 3, "0", 52, 733, 0, 0, "Error in Door_Sys, Line 3.\n\r"},
      {"messages out of range", 52, "32768", 52, 733, 0, 0,
       "Door.Sys line 23 (conferences) ignored.\n\rError in Door_Sys, Line 52.\n\r"},
      {"no account", 0, "", 52, -1, 0, 0, "Door.Sys line 23 (conferences) ignored.\n\rLoading UserRec.Bin...\n\r"},
      {"short account", 0, "", 52, 732, 0, 0, "Door.Sys line 23 (conferences) ignored.\n\rLoading UserRec.Bin...\n\r"},
      {"downloads high byte", 0, "", 52, 733, 633, 0x80,
       "Door.Sys line 23 (conferences) ignored.\n\rLoading UserRec.Bin...\n\r"
       "Error in WC_Type.Convert ( Byte_Array ) return WC_Integer_Type.\r\n"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    Scratch_Dir Dir;
    Fault::Write_Quiet_Board();
    Door_Sys_Fields_Type Door;
    if (C.Door_Line) Door_Sys_Line(Door, C.Door_Line) = C.Door_Value;
    Write_File("Door.Sys", Door_Sys_Text(Door, "\r\n", C.Door_Lines));
    std::string User;
    if (C.User_Size >= 0) {
      User = User_Record_Bytes(User_Record_Values_Type()).substr(0, C.User_Size);
      if (C.Patch_At) {
        User[C.Patch_At] = static_cast<char>(C.Patch);
      }
      Write_File("UserRec.Bin", User);
    }
    Run_Result_Type Run = Run_Piped(Dir.Path, "0\r");
    Expect_Normal_Exit(Run);
    const std::string Expected = Opening + C.Expected + Not_Present;
    EXPECT_EQ(Run.Output.substr(0, Expected.size()), Expected);
    EXPECT_EQ(Run.Output.find("Saving"), std::string::npos);
    if (C.User_Size >= 0) {
      EXPECT_EQ(Run.Files["UserRec.Bin"], User);
    }
  }
}

// What the board keeps in the account and names as the port is its own: a
// caller on node 12 of a multi-port card whose account holds a negative
// balance, a flag word with its top bit set, a counter past 32767 or a time
// past midnight gets his visit, and his account back byte for byte.
TEST(Driver, BoardValuesInTheAccountAndAnyPortAreACallersVisit) {
  const struct {
    const char* Port;
    std::size_t Offset;
    Bytes_Type Bytes;
  } Cases[] = {
      {"COM5:", 662, {0xFF, 0xFF, 0xFF, 0xFF}},  // SubscriptionBalance -1
      {"COM9", 638, {0x00, 0x00, 0x00, 0x80}},   // UFlags, top bit
      {"COM12:", 628, {0x00, 0x80}},             // MsgsWritten 32768
      {"COM1234", 608, {0x80, 0x51, 0x01, 0x00}},  // LastCall at 86400 seconds
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Port);
    Scratch_Dir Dir;
    Door_Sys_Fields_Type Door;
    Door.Com = C.Port;
    std::string User = Random_User(5);
    Patch(User, C.Offset, C.Bytes);
    Write_Caller(Door, User);
    Run_Result_Type Run = Run_Piped(Dir.Path, "0\r");
    Expect_Normal_Exit(Run);
    EXPECT_NE(Run.Output.find("Please enter your option"), std::string::npos) << Run.Output;
    EXPECT_EQ(Run.Output.find("assuming maintenance run"), std::string::npos);
    EXPECT_EQ(Run.Output.substr(Run.Output.size() - Leaving.size()), Leaving);
    EXPECT_EQ(Run.Files["UserRec.Bin"], User);
  }
}

TEST(Driver, FailedSaveTakesTheOuterPathAndStillExitsNormally) {
  Scratch_Dir Dir;
  const std::string User = Random_User(3);
  Write_Caller(Door_Sys_Fields_Type(), User);
  // A file-size limit below the record's 733 bytes makes writing the new
  // account fail, as a full disk would.
  Test_Support::File_Size_Limit = 512;
  Run_Result_Type Run = Run_Piped(Dir.Path, "0\r");
  Test_Support::File_Size_Limit = 0;
  Expect_Normal_Exit(Run);
  const std::string Tail =
      "Saving updated UserRec.Bin...\n\r\n\rError!\n\r"
      "Perhaps the sub-directory FileUser has not been created yet.\n\r\n\r"
      "Delaying 5 seconds before returning...\n\r";
  ASSERT_GE(Run.Output.size(), Tail.size());
  EXPECT_EQ(Run.Output.substr(Run.Output.size() - Tail.size()), Tail);
  EXPECT_EQ(Run.Files["UserRec.Bin"], User);
  EXPECT_EQ(Run.Files.size(), 2u) << "a work file was left behind";
}

TEST(Driver, TerminalModeIsRestoredAfterAVisit) {
  Scratch_Dir Dir;
  Write_Caller(Door_Sys_Fields_Type(), Random_User(5));
  Pty_Session_Type Session;
  Pty_Start(Session, Dir.Path);
  // Waiting for the menu makes sure the visit is under way before the key is sent.
  ASSERT_TRUE(Pty_Read_Until(Session, "Please enter your option"));
  Pty_Send(Session, "0\r");
  ASSERT_TRUE(Pty_Wait(Session));
  EXPECT_EQ(Session.Exit_Status, 0);
  // Without a captured mode there is nothing to compare, so the test stops here.
  ASSERT_TRUE(Session.Have_After);
  EXPECT_TRUE(Same_Mode(Session.Before, Session.After));
}
