// The SysOp's unattended night: a run that cannot finish loses no event and
// says so (exit status, the SysOp's log), hostile bytes in the board's files
// reach neither the console nor the listing, and memory stays bounded
// whatever the files hold.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "bbsdata/WC_File_Database.h"
#include "door/Scan_Journal.h"
#include "platform/Files.h"
#include "tests/Fault_Fixture.h"
#include "tests/Sysop_Log_Fixture.h"
#include "tests/support/Spawn.h"

namespace {

using namespace Fault;
namespace TS = Test_Support;
namespace BF = Board_Fixtures;
using Sysop_Log_Fixture::Log_File_Type;

const std::string John = Entry("JOHN SMITH", ' ', 'D', ' ');

// True once the file at Path holds Text (within 20 s).
bool Eventually_Shows(const std::string& Path, const std::string& Text) {
  for (int Tries = 0; Tries < 20000; ++Tries) {
    if (TS::File_Exists(Path) && TS::Read_File(Path).find(Text) != std::string::npos) return true;
    usleep(1000);
  }
  return false;
}

// A maintenance board: one area listing F0.ZIP, and the log of JOHN SMITH's downloads.
void Write_Night_Board(const std::vector<std::string>& Downloads) {
  Write_Listing_Board(1);
  Write_Download_Log(Downloads);
}

// The board's share of records is not mounted tonight: the scan records
// nothing and says so (exit status 1, the log names FileUser and the
// system's error), and the next night records every event of this one.
TEST(Night, UnmountedShareIsRecordedTheNextNight) {
  TS::Scratch_Dir Dir;
  Log_File_Type Log("Sysop.Log.test");
  Write_Night_Board({"F0.ZIP", "NEW.ZIP"});
  std::filesystem::remove("FileUser");
  const auto First = Run_Here("");
  Expect_Normal_End(First, 1);
  EXPECT_NE(First.Output.find("Activity.Log is not in the working directory.\n\r"), std::string::npos);
  Expect_Journal_Left(First);
  const std::string Logged = Log.Text();
  EXPECT_NE(Logged.find("failure: scan: FileUser"), std::string::npos) << Logged;
  EXPECT_NE(Logged.find("No such file or directory"), std::string::npos) << Logged;
  EXPECT_NE(Logged.find("ended early"), std::string::npos) << Logged;

  std::filesystem::create_directory("FileUser");  // mounted again
  const auto Second = Run_Here("");
  Expect_Normal_End(Second);
  EXPECT_EQ(Second.Files.at("FileUser/F0.ZIP"), John + "\r\n");
  EXPECT_EQ(Second.Files.at("FileUser/NEW.ZIP"), John + "\r\n");
  EXPECT_EQ(Second.Files.count(".Vantorix-Scan.Jnl"), 0u);
  EXPECT_NE(Log.Text().find("scan: 2 events recorded"), std::string::npos) << Log.Text();
}

// The journal a killed scan left is the night's own. One that cannot be read
// (a root run's, under a strict umask, read by the board's user) ends the
// scan early and skips nothing: Vantorix.Log stays, no record is written, the
// SysOp's log names the file and the system's error, and once it can be read
// the next run goes on from it. One of another night (restored from a
// backup) is set aside, said so, and the log is scanned by the time
// Vantorix.Log holds: its long-scanned downloads are not merged again.
TEST(Night, JournalThatCannotBeReadEndsTheScanAndOneOfAnotherNightIsSetAside) {
  TS::Scratch_Dir Dir;
  Log_File_Type Log("Sysop.Log.test");
  Write_Night_Board({"F0.ZIP", "NEW.ZIP"});  // logged 1994/05/06 10:00
  const std::string Voted_F0 = Voted("JOHN SMITH", 'Y');
  TS::Write_File("FileUser/F0.ZIP", Voted_F0);
  TS::Write_File("Vantorix.Log", "1994/05/06 09:00:00.00\r\n");
  const auto Journal_Of = [](const std::string& Before, const std::string& New) {
    Scan_Journal::Journal_Type Journal;
    Scan_Journal::Begin(Journal, "1994/05/06 09:00:00.00", Before, New, {}, nullptr);
    Files::Close(Journal.File);
  };
  Journal_Of("1994/05/06 09:00:00.00", "1994/05/07 03:00:00.00");  // killed before it stored its time
  ASSERT_EQ(chmod(".Vantorix-Scan.Jnl", 0600), 0);
  for (const char* Path : {".", "FileUser", "FileUser/F0.ZIP", "Activity.Log", "Vantorix.Log", "MakeWild.Dat",
                           "AllFiles.Dat", "FileArea.Dat", Log.Path.c_str()})
    if (TS::File_Exists(Path) || std::filesystem::is_directory(Path))
      std::filesystem::permissions(Path, std::filesystem::perms::all);
  TS::Account = {65534, 65534, {}};
  const auto As_Board_User = Run_Here("");
  TS::Account = {};
  Expect_Normal_End(As_Board_User, 1);
  EXPECT_EQ(As_Board_User.Files.at("Vantorix.Log"), "1994/05/06 09:00:00.00\r\n");
  EXPECT_EQ(As_Board_User.Files.count("FileUser/NEW.ZIP"), 0u);
  EXPECT_EQ(As_Board_User.Files.at("FileUser/F0.ZIP"), Voted_F0);
  EXPECT_NE(Log.Text().find(".Vantorix-Scan.Jnl: Permission denied"), std::string::npos) << Log.Text();
  ASSERT_EQ(chmod(".Vantorix-Scan.Jnl", 0644), 0);
  const auto Then = Run_Here("");
  Expect_Normal_End(Then);
  EXPECT_EQ(Then.Files.at("FileUser/NEW.ZIP"), John + "\r\n");
  EXPECT_EQ(Then.Files.at("FileUser/F0.ZIP"), John + "\r\n");  // downloaded again after the vote

  TS::Write_File("FileUser/F0.ZIP", Voted_F0);
  std::filesystem::remove("FileUser/NEW.ZIP");
  TS::Write_File("Vantorix.Log", "1994/06/05 03:00:00.00\r\n");  // last night's
  Journal_Of("1994/05/05 03:00:00.00", "1994/05/06 03:00:00.00");  // a month old
  const auto Stale = Run_Here("");
  Expect_Normal_End(Stale);
  EXPECT_NE(Stale.Output.find("1994/05/06 10:00 previously scanned"), std::string::npos) << Stale.Output;
  EXPECT_EQ(Stale.Files.at("FileUser/F0.ZIP"), Voted_F0);
  EXPECT_EQ(Stale.Files.count("FileUser/NEW.ZIP"), 0u);
  EXPECT_NE(Log.Text().find("is not of the night Vantorix.Log holds"), std::string::npos) << Log.Text();
  EXPECT_EQ(Stale.Files.count(".Vantorix-Scan.Jnl"), 0u);
}

// An activity log of another program (or another format) passes no longer as
// a night without events: the SysOp's log says that none of its lines is of
// the form the scan reads. A log with nothing new is no failure: exit 0.
TEST(Night, ActivityLogOfAnotherFormIsToldToTheSysop) {
  TS::Scratch_Dir Dir;
  Log_File_Type Log("Sysop.Log.test");
  Write_Listing_Board(1);
  TS::Write_File("Activity.Log", "2026-12-05 09:15:01 login JOHN SMITH\n2026-12-05 09:16:40 download F0.ZIP\n");
  const auto Run = Run_Here("");
  Expect_Normal_End(Run);
  EXPECT_NE(Log.Text().find("scan: warning: Activity.Log holds 2 lines and none of the form the scan reads"),
            std::string::npos) << Log.Text();
  Write_Download_Log({"F0.ZIP"});
  Expect_Normal_End(Run_Here(""));
  EXPECT_EQ(Log.Text().find("holds 3 lines"), std::string::npos);
  EXPECT_EQ(Log.Text().find("warning", Log.Text().find("warning") + 1), std::string::npos) << Log.Text();
}

// SIGTERM (a board or systemd ending the run) ends the scan between two
// records: the run is over at once, exit status 1, the journal kept, and the
// next run records every event the first did not, none twice.
TEST(Night, SigtermEndsTheScanBetweenRecordsAndTheNextRunGoesOn) {
  TS::Scratch_Dir Dir;
  std::vector<std::string> Downloads;
  for (int I = 0; I < 4000; ++I) Downloads.push_back("F" + std::to_string(I) + ".ZIP");
  Write_Night_Board(Downloads);
  const pid_t Door = TS::Spawn(Current(), "/dev/null", Current() + "/first.out", Current() + "/first.err");
  ASSERT_TRUE(Eventually_Shows(Current() + "/first.out", "F100.ZIP:  "));
  const auto Signalled = std::chrono::steady_clock::now();
  kill(Door, SIGTERM);
  const TS::Exit_Type End = TS::Wait_For(Door);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - Signalled).count(), 2.0);
  EXPECT_TRUE(End.Exited && End.Exit_Status == 1) << End.Signal;
  const std::string Output = TS::Read_File("first.out");
  EXPECT_EQ(Output.find("F3999.ZIP:  "), std::string::npos) << "the scan was not stopped";
  EXPECT_TRUE(TS::File_Exists(".Vantorix-Scan.Jnl"));
  std::filesystem::remove("first.out");
  std::filesystem::remove("first.err");
  const auto Next = Run_Here("");
  Expect_Normal_End(Next);
  for (const std::string& Name : Downloads) EXPECT_EQ(Next.Files.at("FileUser/" + Name), John + "\r\n") << Name;
}

// cron learns from the exit status whether the night's run completed, and,
// since it mails only what a job writes, from one line on standard error why
// not. A run that completed, and a caller's visit, write nothing there.
TEST(Night, ExitStatusTellsWhetherTheMaintenanceRunCompleted) {
  const struct {
    const char* Name;
    void (*Spoil)();
    int Status;
    const char* Why;
  } Cases[] = {
      {"complete", [] {}, 0, ""},
      {"no activity log: nothing to scan", [] { std::filesystem::remove("Activity.Log"); }, 0, ""},
      {"no FileUser", [] { std::filesystem::remove_all("FileUser"); }, 1, "the scan ended early"},
      {"no MakeWild.Dat", [] { std::filesystem::remove("MakeWild.Dat"); }, 1, "AllFiles.Txt could not be finished"},
      {"no FileUser and no MakeWild.Dat",
       [] {
         std::filesystem::remove_all("FileUser");
         std::filesystem::remove("MakeWild.Dat");
       },
       1, "the scan ended early and AllFiles.Txt could not be finished"},
      {"a record that is a directory", [] { std::filesystem::create_directory("FileUser/F0.ZIP"); }, 1,
       "a failure ended the run"},
      {"AllFiles.Dat cut short", [] { std::filesystem::resize_file("AllFiles.Dat", 100); }, 1,
       "AllFiles.Txt could not be finished"},
      {"a caller's visit on a board without FileUser",
       [] {
         std::filesystem::remove_all("FileUser");
         TS::Write_File("Door.Sys", BF::Door_Sys_Text({}));
         TS::Write_File("UserRec.Bin", BF::User_Record_Bytes({}));
       },
       0, ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TS::Scratch_Dir Dir;
    Write_Night_Board({"F0.ZIP"});
    Case.Spoil();
    Expect_Normal_End(Run_Here(""), Case.Status, Case.Why);
  }
}

// One Ctrl-Z inside Activity.Log (a file uploaded with byte 26 in its name)
// is a character there, not its end: what follows is still recorded.
TEST(Night, CtrlZInsideTheLogHidesNothingAfterIt) {
  TS::Scratch_Dir Dir;
  Write_Listing_Board(1);
  BF::Log_Type Log;
  BF::Add_Header(Log, "10:00", "JOHN SMITH", "05/06/94");
  BF::Add_File(Log, "A\x1a" "B.ZIP", BF::Download_Word);
  BF::Add_File(Log, "LATER.ZIP", BF::Download_Word);
  TS::Write_File("Activity.Log", BF::Log_Text(Log) + "\x1a");  // and the end-of-file mark
  const auto Run = Run_Here("");
  Expect_Normal_End(Run);
  EXPECT_EQ(Run.Files.at("FileUser/LATER.ZIP"), John + "\r\n");
  EXPECT_NE(Run.Output.find("A B.ZIP:  not a valid file name; not recorded."), std::string::npos);
}

// Escape sequences in a caller's name, in a record's carried-over columns
// and in a file's description reach neither the SysOp's console nor the
// published listing; the record keeps its bytes, which are not the door's.
TEST(Night, ControlBytesFromTheBoardReachNeitherConsoleNorListing) {
  TS::Scratch_Dir Dir;
  BF::MakeWild_Values_Type Config;
  Config.MaxFileAreas = 1;
  TS::Write_File("MakeWild.Dat", BF::MakeWild_Bytes(Config));
  BF::File_Entry_Values_Type File;
  File.Filename.Text = "F0.ZIP";
  File.Description.Text = "red \x1b[31m text\x07";
  TS::Write_File("AllFiles.Dat", BF::All_Files_Bytes({File}));
  std::filesystem::create_directory("FileUser");
  const std::string Carried = Entry("EVE\x1b[2J", ' ', 'D', 'Y') + "\x1b]0;title\x07";
  TS::Write_File("FileUser/F0.ZIP", Carried + "\r\n");
  BF::Log_Type Log;
  BF::Add_Header(Log, "10:00", "EVE\x1b[2J", "05/06/94");
  BF::Add_File(Log, "F0.ZIP", BF::Download_Word);
  TS::Write_File("Activity.Log", BF::Log_Text(Log));
  const auto Run = Run_Here("");
  Expect_Normal_End(Run);
  for (const char Byte : Run.Output)
    EXPECT_FALSE(static_cast<unsigned char>(Byte) < 32 && Byte != '\r' && Byte != '\n') << static_cast<int>(Byte);
  for (const char Byte : Run.Files.at("AllFiles.Txt"))
    EXPECT_FALSE(static_cast<unsigned char>(Byte) < 32 && Byte != '\r' && Byte != '\n') << static_cast<int>(Byte);
  EXPECT_EQ(Run.Files.at("FileUser/F0.ZIP"), Entry("EVE\x1b[2J", ' ', 'D', ' ') + "\x1b]0;title\x07\r\n");
}

// A single line of 256 MiB, in Activity.Log and in a record: read in parts,
// never held whole. The events after it are recorded, the record keeps
// every byte, and the door's peak memory stays under 64 MiB.
TEST(Night, QuarterGigabyteLinesStayWithinSixtyFourMebibytes) {
  TS::Scratch_Dir Dir;
  Write_Listing_Board(1);
  constexpr std::size_t Huge = std::size_t{256} << 20;
  {
    std::ofstream Activity("Activity.Log", std::ios::binary);
    const std::string Block(1 << 20, 'x');
    for (std::size_t Done = 0; Done < Huge; Done += Block.size()) Activity << Block;
    BF::Log_Type Log;
    BF::Add_Header(Log, "10:00", "JOHN SMITH", "05/06/94");
    BF::Add_File(Log, "F0.ZIP", BF::Download_Word);
    Activity << "\r\n" << BF::Log_Text(Log);
    std::ofstream Record("FileUser/F0.ZIP", std::ios::binary);
    Record << Entry("JOHN SMITH", 'U', ' ', 'Y');
    for (std::size_t Done = 0; Done < Huge; Done += Block.size()) Record << Block;
    Record << "\r\n";
  }
  TS::Write_File("empty.in", "");
  // The real door: a child of this process would count its pages too.
  const pid_t Door = TS::Spawn(Dir.Path, "empty.in", "console.out", "errors.out", VANTORIX_BINARY);
  const TS::Exit_Type End = TS::Wait_For(Door);
  EXPECT_TRUE(End.Exited && End.Exit_Status == 0);
#ifndef VANTORIX_SANITIZED
  EXPECT_LT(End.Peak_KiB, 64 * 1024) << End.Peak_KiB << " KiB";
#endif
  std::ifstream Record("FileUser/F0.ZIP", std::ios::binary);
  std::string Head(28, '\0');
  Record.read(Head.data(), 28);
  EXPECT_EQ(Head, John);
  EXPECT_EQ(std::filesystem::file_size("FileUser/F0.ZIP"), 28 + Huge + 2);
  EXPECT_GT(std::filesystem::file_size("console.out"), Huge);  // the merged line, shown whole
}

// Every vote and credit, every purge and the settings that fell back are in
// the SysOp's log, and none of it on the caller's screen.
TEST(Night, SysopsLogHoldsVotesPurgesAndSettingsThatFellBack) {
  TS::Scratch_Dir Dir;
  Log_File_Type Log("Sysop.Log.test");
  Board_Type Board;
  Board.Cfg = "Vantorix settings\r\ntwo downloads\r\n30\r\n";
  Board.Records = {{"FOO.ZIP", Voted("JOHN SMITH", ' ')}};
  Write_Board(Board);
  const auto Run = Run_Here("3\rFOO.ZIP\rY\r\r0\r");
  Expect_Normal_End(Run);
  const std::string Logged = Log.Text();
  EXPECT_NE(Logged.find("setting: line 2 of Vantorix.Cfg (\"two downloads\")"), std::string::npos) << Logged;
  EXPECT_NE(Logged.find("vote: JOHN SMITH voted Y on FOO.ZIP; first vote credited, downloads 17 -> "),
            std::string::npos)
      << Logged;
  EXPECT_EQ(Run.Output.find("setting:"), std::string::npos);
  EXPECT_EQ(Run.Output.find("vote:"), std::string::npos);
}

// The listing's line in the SysOp's log counts the files it listed: every one
// of a listing that completed; of one that a bad record ended, those written
// before it.
TEST(Night, ListingsLineCountsTheFilesListed) {
  const struct {
    const char* Name;
    bool Third_Name_Too_Long;
    int Status;
    const char* Line;
  } Cases[] = {
      {"complete", false, 0, "listing: 3 files listed in [0-9]+\\.[0-9]{2} s; completed\n"},
      {"ended by its third record", true, 1,
       "listing: 2 files listed in [0-9]+\\.[0-9]{2} s; could not be finished; the last complete "
       "AllFiles\\.Txt stays\n"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TS::Scratch_Dir Dir;
    Log_File_Type Log("Sysop.Log.test");
    Write_Listing_Board(3);
    if (Case.Third_Name_Too_Long) {
      std::string Database = TS::Read_File("AllFiles.Dat");
      BF::Patch(Database, 2 * WC_Type::File_Entry_Record_Size + WC_Type::Entry_Field::Filename.Offset, {13});
      TS::Write_File("AllFiles.Dat", Database);
    }
    Expect_Normal_End(Run_Here(""), Case.Status);
    EXPECT_TRUE(std::regex_search(Log.Text(), std::regex(Case.Line))) << Log.Text();
  }
}

}  // namespace
