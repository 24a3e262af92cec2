// vantorix --check on a board: one line per file, what it holds and what the
// door will do with it; exit 0 when both runs would work, 1 naming the file
// that keeps one from working; and not a byte written, not a lock file, not
// a line of the SysOp's log. Its counts are the scan's own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/Scan_Journal.h"
#include "platform/Files.h"
#include "tests/Fault_Fixture.h"
#include "tests/Mount_Fixture.h"
#include "tests/Sysop_Log_Fixture.h"
#include "tests/support/Text_Search.h"

namespace {

namespace fs = std::filesystem;
namespace TS = Test_Support;
namespace BF = Board_Fixtures;
using Sysop_Log_Fixture::Log_File_Type;
using Test_Support::Count_Of;
using Test_Support::Lines_Of;
using Test_Support::Lock_Files;
using Test_Support::Sample_Binary;

// The files the check tells of on a board without a journal, in its order.
const std::vector<std::string> Checked = {"Vantorix.Cfg",   "Door.Sys",     "UserRec.Bin",  "the working directory",
                                          "Vantorix.Log",   "Activity.Log", "FileUser/",    "MakeWild.Dat",
                                          "AllFiles.Dat",   "FileArea.Dat", "Vantorix.Use", "Vantorix.Txt",
                                          "the SysOp's log"};

// The sample board in ./board, which becomes the current directory.
std::string Make_Sample_Board() {
  const std::string Board = fs::absolute("board").string();
  const TS::Run_Result_Type Made = TS::Run_Piped(".", "", Sample_Binary, {Board});
  EXPECT_EQ(Made.Exit_Status, 0) << Made.Errors;
  fs::current_path(Board);
  return Board;
}

// The line the check told of File ("" when none).
std::string Line_Of(const std::string& Output, const std::string& File) {
  for (const std::string& Line : Lines_Of(Output))
    if (Line.starts_with(File + ": ")) return Line;
  return "";
}

// --check in the current directory, which it must leave exactly as it was,
// lock files and the SysOp's log included.
TS::Run_Result_Type Check_Here(const Log_File_Type& Log, const std::vector<std::string>& Before_Program = {}) {
  const auto Before = TS::Directory_Files(".");
  const std::vector<std::string> Locks_Before = Lock_Files();
  std::vector<std::string> Arguments = Before_Program;
  const std::string Program = Before_Program.empty() ? VANTORIX_BINARY : "/usr/bin/setpriv";
  if (!Before_Program.empty()) Arguments.push_back(VANTORIX_BINARY);
  Arguments.push_back("--check");
  TS::Run_Result_Type Run = TS::Run_Piped(fs::current_path().string(), "", Program, Arguments, 20);
  EXPECT_TRUE(Run.Exited && !Run.Timed_Out) << Run.Output;
  EXPECT_EQ(Run.Errors, "");
  EXPECT_EQ(TS::Directory_Files("."), Before);
  EXPECT_EQ(Lock_Files(), Locks_Before);
  EXPECT_FALSE(TS::File_Exists(Log.Path)) << Log.Text();
  return Run;
}

// The sample board is sound: a line for each file and none that warns, and
// what the check counts is what the maintenance run then does.
TEST(Check, SampleBoardIsSoundAndItsCountsAreTheRunsOwn) {
  TS::Scratch_Dir Dir;
  const std::string Board = Make_Sample_Board();
  std::string Output;
  {
    Log_File_Type Absent(Dir.Path + "/sysop.log");
    const TS::Run_Result_Type Run = Check_Here(Absent);
    EXPECT_EQ(Run.Exit_Status, 0) << Run.Output;
    Output = Run.Output;
  }
  const std::vector<std::string> Lines = Lines_Of(Output);
  ASSERT_EQ(Lines.size(), Checked.size()) << Output;
  for (std::size_t I = 0; I < Checked.size(); ++I) EXPECT_TRUE(Lines[I].starts_with(Checked[I] + ": ")) << Lines[I];
  EXPECT_EQ(Output.find("error:"), std::string::npos) << Output;
  EXPECT_EQ(Output.find("warning:"), std::string::npos) << Output;
  EXPECT_NE(Line_Of(Output, "Vantorix.Cfg").find("compensation 1.5, bias count 5"), std::string::npos) << Output;
  EXPECT_NE(Line_Of(Output, "Door.Sys").find("maintenance run"), std::string::npos) << Output;
  EXPECT_NE(Line_Of(Output, "Activity.Log").find("header lines (6 dated, 3 previously scanned), 8 file lines"),
            std::string::npos)
      << Output;
  EXPECT_NE(Line_Of(Output, "Activity.Log").find("records 5 events (4 downloads, 1 upload)"), std::string::npos)
      << Output;
  EXPECT_NE(Line_Of(Output, "FileUser/").find("26 records"), std::string::npos) << Output;
  EXPECT_NE(Line_Of(Output, "MakeWild.Dat").find("\"Sample Board\" at 555-555-0123, 4 file areas"), std::string::npos)
      << Output;
  EXPECT_NE(Line_Of(Output, "MakeWild.Dat").find("SAM SYSOP"), std::string::npos) << Output;
  EXPECT_NE(Line_Of(Output, "AllFiles.Dat").find("30 records of 316 bytes, 30 of them listed"), std::string::npos)
      << Output;
  EXPECT_NE(Line_Of(Output, "FileArea.Dat").find("4 records"), std::string::npos) << Output;
  EXPECT_NE(Line_Of(Output, "Vantorix.Use").find("names 24 of the 26 records"), std::string::npos) << Output;
  EXPECT_NE(Line_Of(Output, "the SysOp's log").find(Dir.Path + "/sysop.log"), std::string::npos) << Output;

  // The night itself records what the check said it would.
  {
    Log_File_Type Log(Dir.Path + "/night.log");
    Fault::Expect_Normal_End(Fault::Run_Here(""));
    EXPECT_NE(Log.Text().find("scan: 5 events recorded"), std::string::npos) << Log.Text();
  }
  Log_File_Type Absent(Dir.Path + "/sysop.log");
  const TS::Run_Result_Type After = Check_Here(Absent);
  EXPECT_EQ(After.Exit_Status, 0) << After.Output;
  EXPECT_NE(Line_Of(After.Output, "Activity.Log").find("records 0 events"), std::string::npos) << After.Output;
  EXPECT_NE(Line_Of(After.Output, "FileUser/").find("28 records"), std::string::npos) << After.Output;

  // With the caller's drop files, a run here is his visit.
  ASSERT_EQ(TS::Run_Piped(".", "", Sample_Binary, {"--caller", Board}).Exit_Status, 0);
  const TS::Run_Result_Type Caller = Check_Here(Absent);
  EXPECT_EQ(Caller.Exit_Status, 0) << Caller.Output;
  EXPECT_NE(Line_Of(Caller.Output, "Door.Sys").find("the caller JOHN SMITH, 90 minutes left; a run here is his visit"),
            std::string::npos)
      << Caller.Output;
  EXPECT_NE(Line_Of(Caller.Output, "UserRec.Bin").find("733 bytes: the account with 40 downloads, 15 lines per page"),
            std::string::npos)
      << Caller.Output;
}

// A board on which a run would not work fails the check, and the line of the
// file concerned says so; nothing else is an error.
TEST(Check, BoardThatARunCannotWorkOnFailsNamingTheFile) {
  const struct {
    const char* File;
    void (*Spoil)();
    const char* Said;
  } Cases[] = {
      {"FileUser/", [] { fs::remove_all("FileUser"); }, "missing"},
      {"Activity.Log",
       [] {
         TS::Write_File("Activity.Log", "2026-12-05 09:15:01 login JOHN SMITH\n2026-12-05 09:16:40 download F0\n");
       },
       "2 lines: 0 header lines"},
      {"Activity.Log", [] { TS::Write_File("Activity.Log", "12:00:01 kernel: started\n12:00:02 cron: job done\n"); },
       "2 header lines (0 dated"},
      {"MakeWild.Dat", [] { fs::resize_file("MakeWild.Dat", 4560); }, "4560 bytes, shorter than its record of 4561"},
      {"MakeWild.Dat",
       [] {
         BF::MakeWild_Values_Type Config;
         Config.MaxFileAreas = 0;
         TS::Write_File("MakeWild.Dat", BF::MakeWild_Bytes(Config));
       },
       "0 file areas"},
      {"MakeWild.Dat",
       [] {
         BF::MakeWild_Values_Type Config;
         Config.ExtLTR[4] = static_cast<char>(0xC1);
         TS::Write_File("MakeWild.Dat", BF::MakeWild_Bytes(Config));
       },
       "do not load"},
      {"AllFiles.Dat", [] { fs::resize_file("AllFiles.Dat", 316 * 30 - 100); }, "a record cut short"},
      {"AllFiles.Dat",
       [] {
         BF::File_Entry_Values_Type Good, Bad;
         Bad.Area = 2;
         Bad.Filename.Length = 13;  // beyond the field
         TS::Write_File("AllFiles.Dat", BF::All_Files_Bytes({Good, Bad}));
       },
       "a listed record of area 2"},
      {"FileArea.Dat",
       [] {
         TS::Write_File("FileArea.Dat", BF::File_Areas_Bytes({BF::Named_Area("One"), BF::Named_Area("Two")}));
       },
       "fewer than the board's 4 areas"},
      {"UserRec.Bin",
       [] {
         TS::Write_File("Door.Sys", BF::Door_Sys_Text({}));
         TS::Write_File("UserRec.Bin", BF::User_Record_Bytes({}).substr(0, 700));
       },
       "700 bytes, shorter than the account's 733"},
      {"Door.Sys",
       [] {
         BF::Door_Sys_Fields_Type Door;
         Door.BAUD = "fast";
         TS::Write_File("Door.Sys", BF::Door_Sys_Text(Door));
         TS::Write_File("UserRec.Bin", BF::User_Record_Bytes({}));
       },
       "Error in Door_Sys, Line 2."},
      {"Vantorix.Log", [] { fs::remove("Vantorix.Log"), fs::create_directory("Vantorix.Log"); }, "cannot be read"},
      {".Vantorix-Scan.Jnl", [] { fs::create_directory(".Vantorix-Scan.Jnl"); }, "cannot be read"},
      {"Activity.Log", [] { fs::remove("Activity.Log"), fs::create_directory("Activity.Log"); }, "cannot be read"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.File) + ": " + Case.Said);
    TS::Scratch_Dir Dir;
    Make_Sample_Board();
    Case.Spoil();
    Log_File_Type Absent(Dir.Path + "/sysop.log");
    const TS::Run_Result_Type Run = Check_Here(Absent);
    EXPECT_EQ(Run.Exit_Status, 1) << Run.Output;
    const std::string Line = Line_Of(Run.Output, Case.File);
    EXPECT_TRUE(Line.starts_with(std::string(Case.File) + ": error: ")) << Run.Output;
    EXPECT_NE(Line.find(Case.Said), std::string::npos) << Line;
    EXPECT_EQ(Count_Of(Run.Output, "error:"), 1) << Run.Output;
  }
}

// FileUser\ must be writable by the user who runs the door: root too on a
// read-only file system, another user without the write bit.
TEST(Check, RecordsThisUserMayNotWriteFail) {
  {
    TS::Scratch_Dir Dir;
    Make_Sample_Board();
    Mounts::Mount_Type Records;
    if (Mounts::Make_Read_Only(Records, "FileUser")) {
      Log_File_Type Absent(Dir.Path + "/sysop.log");
      const TS::Run_Result_Type Run = Check_Here(Absent);
      EXPECT_EQ(Run.Exit_Status, 1);
      EXPECT_NE(Line_Of(Run.Output, "FileUser/")
                    .find("error: 26 records; this user may not write it (Read-only file system)"),
                std::string::npos)
          << Run.Output;
    }
  }
  if (geteuid() != 0) GTEST_SKIP() << "the board's user is made from root";
  TS::Scratch_Dir Dir;
  Make_Sample_Board();
  fs::permissions(Dir.Path, fs::perms::all);
  for (const auto& Entry : fs::recursive_directory_iterator(".")) fs::permissions(Entry.path(), fs::perms::all);
  fs::permissions(".", fs::perms::all);
  fs::permissions("FileUser", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  Log_File_Type Absent(Dir.Path + "/sysop.log");
  const TS::Run_Result_Type Run = Check_Here(Absent, {"--reuid=65534", "--regid=65534", "--clear-groups"});
  EXPECT_EQ(Run.Exit_Status, 1);
  EXPECT_NE(Line_Of(Run.Output, "FileUser/").find("error: 26 records; this user may not write it (Permission denied)"),
            std::string::npos)
      << Run.Output;
  EXPECT_EQ(Count_Of(Run.Output, "error:"), 1) << Run.Output;
}

// A scan that ended early: the check says that the next run carries it on,
// and counts what that run then records. A journal of another night and
// settings that fall back are told, not logged.
TEST(Check, TellsWhatTheNextScanDoesAndLogsNothingOfIt) {
  TS::Scratch_Dir Dir;
  fs::create_directory("board");
  fs::current_path("board");
  Fault::Write_Listing_Board(1);
  Fault::Write_Download_Log({"F0.ZIP", "NEW.ZIP"});  // 1994/05/06 10:00
  TS::Write_File("Vantorix.Log", "1994/05/06 09:00:00.00\r\n");
  fs::remove_all("FileUser");
  Fault::Expect_Normal_End(Fault::Run_Here(""), 1, "the scan ended early");
  fs::create_directory("FileUser");
  {
    Log_File_Type Absent(Dir.Path + "/sysop.log");
    const TS::Run_Result_Type Run = Check_Here(Absent);
    EXPECT_EQ(Run.Exit_Status, 0) << Run.Output;
    EXPECT_NE(Line_Of(Run.Output, ".Vantorix-Scan.Jnl")
                  .find("a scan that ended early recorded the events of the first 0 lines of Activity.Log: the "
                        "next run carries it on from there, taking events from 1994/05/06 09:00:00.00 on"),
              std::string::npos)
        << Run.Output;
    EXPECT_NE(Line_Of(Run.Output, "Activity.Log").find("records 2 events (2 downloads, 0 uploads)"), std::string::npos)
        << Run.Output;
  }
  {
    Log_File_Type Log(Dir.Path + "/night.log");
    Fault::Expect_Normal_End(Fault::Run_Here(""));
    EXPECT_NE(Log.Text().find("scan: 2 events recorded"), std::string::npos) << Log.Text();
  }

  // A journal of a month ago, restored from a backup, and a setting that
  // falls back: the lines say what a run would log.
  Scan_Journal::Journal_Type Journal;
  Scan_Journal::Begin(Journal, "1994/04/05 03:00:00.00", "1994/04/05 03:00:00.00", "1994/04/06 03:00:00.00", {},
                      nullptr);
  Files::Close(Journal.File);
  TS::Write_File("Vantorix.Cfg", "Vantorix settings\r\n1.1\r\n0\r\n5\r\n");
  Log_File_Type Absent(Dir.Path + "/sysop.log");
  const TS::Run_Result_Type Run = Check_Here(Absent);
  EXPECT_EQ(Run.Exit_Status, 0) << Run.Output;
  EXPECT_NE(Line_Of(Run.Output, ".Vantorix-Scan.Jnl")
                .find("warning: the journal .Vantorix-Scan.Jnl of the scan begun "
                      "1994/04/06 03:00:00.00 is not of the night Vantorix.Log holds"),
            std::string::npos)
      << Run.Output;
  EXPECT_NE(Line_Of(Run.Output, "Vantorix.Cfg")
                .find("warning: compensation 1.1, bias count 30, idle limit 5 minutes; line 3 of Vantorix.Cfg (\"0\") "
                      "holds no valid value; the default 30 is used"),
            std::string::npos)
      << Run.Output;
}

// An empty FileUser\ after earlier scans is the mount point of a share that
// is not mounted: a warning, since a run would still work there.
TEST(Check, EmptyRecordsAfterEarlierScansAreAWarning) {
  TS::Scratch_Dir Dir;
  Make_Sample_Board();
  for (const auto& Entry : fs::directory_iterator("FileUser")) fs::remove(Entry.path());
  Log_File_Type Absent(Dir.Path + "/sysop.log");
  const TS::Run_Result_Type Run = Check_Here(Absent);
  EXPECT_EQ(Run.Exit_Status, 0) << Run.Output;
  EXPECT_TRUE(
      Line_Of(Run.Output, "FileUser/").starts_with("FileUser/: warning: empty, while Vantorix.Log shows a scan"))
      << Run.Output;
}

}  // namespace
