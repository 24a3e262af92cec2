// AllFiles.Txt through the program: a maintenance run on a small board, byte
// for byte, and the job's failure paths with their closing lines and delay.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "door/Driver.h"
#include "tests/Fault_Fixture.h"
#include "tests/support/Console_Capture.h"
#include "tools/Listing_Fixtures.h"
#include "tools/Record_Fixtures.h"
#include "tests/support/Runner.h"

namespace TS = Test_Support;

namespace {

using Board_Fixtures::Crlf_Lines;
using Board_Fixtures::File_Entry;
using Board_Fixtures::Pad;
using Board_Fixtures::Votes;
using Fault::Could_Not_Finish;
using Fault::Listing_Output;
using Fault::Listing_Start;
using Test_Support::Seconds_Now;
using Entry_Type = Board_Fixtures::File_Entry_Values_Type;
using Files_Type = std::map<std::string, std::string>;

const std::string Frame = "     " + std::string(70, '=');
const std::string Columns = "     Filename     Rating  Count Size       $ Cost Uploader";
const std::string Dashes =
    "     ------------ ------- ----- ---------- ------ -------------------------";

// The board's directory: the BBS's files and the evaluation records.
struct Board_Dir {
  // As a member it is built before the constructor's body runs, so the directory exists when the
  // files are written by their relative names. It must outlive the run that is given its path.
  TS::Scratch_Dir Dir;
  // A null Config or Areas leaves that file out of the board, which is how the tests stage a
  // missing MakeWild.Dat or FileArea.Dat. FileUser is created even when there are no records to
  // put in it.
  Board_Dir(const Board_Fixtures::MakeWild_Values_Type* Config, const std::vector<Entry_Type>& Entries,
            const std::vector<Board_Fixtures::File_Area_Values_Type>* Areas, const Files_Type& Records) {
    if (Config) TS::Write_File("MakeWild.Dat", Board_Fixtures::MakeWild_Bytes(*Config));
    TS::Write_File("AllFiles.Dat", Board_Fixtures::All_Files_Bytes(Entries));
    if (Areas) TS::Write_File("FileArea.Dat", Board_Fixtures::File_Areas_Bytes(*Areas));
    std::filesystem::create_directory("FileUser");
    for (const auto& [Name, Content] : Records) TS::Write_File("FileUser/" + Name, Content);
  }
};

// Every part is padded with zeros and runs from year down to minute, so comparing two results as
// strings compares the times. Local time, as the report's heading is checked against it.
std::string Minute_Now() {
  time_t Now = time(nullptr);
  tm Local{};
  localtime_r(&Now, &Local);
  char Text[32];
  strftime(Text, sizeof Text, "%Y/%m/%d %H:%M", &Local);
  return Text;
}

}  // namespace

TEST(E2E_Listing, SmallBoardListingByteForByte) {
  Board_Fixtures::MakeWild_Values_Type Config;
  Config.MaxFileAreas = 3;
  Entry_Type Deleted = File_Entry("DELETED.ZIP", 1, "gone");
  Deleted.Status = '5';
  const std::string Long_Description =
      "A collection of seventy-five characters of description text, all of it!!!!!";
  ASSERT_EQ(Long_Description.size(), 75u);
  Entry_Type Empty_Uploader = File_Entry("EMPTY.TXT", 3, "Caf\xE9", 1000, 5, "");
  const std::vector<Entry_Type> Entries = {
      File_Entry("PKZ204G.EXE", 1, "PKZIP compression utility", 202574, 0, "SAM SYSOP"),
      File_Entry("ART.GIF", 3, Long_Description, 54321, 250, "J\xC9RGEN M\xDCLLER"),
      File_Entry("NEWFILE.ZIP", 1, ""),
      Deleted,
      File_Entry("HALF40.ZIP", 1, "Forty votes", 77, 1999),
      File_Entry("NOAREA.ZIP", 0, "area 0"),
      File_Entry("FIVEYES.ZIP", 1, "Five yes votes"),
      File_Entry("FAR.ZIP", 4, "area above MaxFileAreas"),
      File_Entry("TWOYES.ZIP", 1, "Two yes votes"),
      Empty_Uploader};
  const std::vector<Board_Fixtures::File_Area_Values_Type> Areas = {
      Board_Fixtures::Named_Area("Utilities"), Board_Fixtures::Named_Area("Empty Area"), Board_Fixtures::Named_Area("Gr\xE4phics")};
  const Files_Type Records = {{"PKZ204G.EXE", Votes(3, 2)},
                              {"HALF40.ZIP", Votes(20, 20)},
                              {"FIVEYES.ZIP", Votes(5, 0)},
                              {"TWOYES.ZIP", Votes(2, 0)},
                              {"DELETED.ZIP", Votes(0, 9)}};
  Board_Dir Board(&Config, Entries, &Areas, Records);
  const Files_Type Before = TS::Directory_Files(".");

  const std::string Minute_Before = Minute_Now();
  const TS::Run_Result_Type Result = TS::Run_Piped(Board.Dir.Path, "");
  const std::string Minute_After = Minute_Now();

  EXPECT_TRUE(Result.Exited);
  EXPECT_EQ(Result.Exit_Status, 0);
  EXPECT_EQ(Listing_Output(Result),
            "Loading MakeWild.Dat...MaxFileAreas:      3\r\n"
            "Reverse sorting by evaluation...OK\r\nDeleting All00001.Pre...OK\r\n"
            "Reverse sorting by evaluation...OK\r\nDeleting All00002.Pre...OK\r\n"
            "Reverse sorting by evaluation...OK\r\nDeleting All00003.Pre...OK\r\n"
            "Deleting All00001.Txt...OK\r\nDeleting All00002.Txt...OK\r\n"
            "Deleting All00003.Txt...OK\r\n");

  // Everything but the listing is as it was: no work file is left behind.
  Files_Type After = Result.Files;
  ASSERT_EQ(After.count("AllFiles.Txt"), 1u);
  const std::string Report = After["AllFiles.Txt"];
  After.erase("AllFiles.Txt");
  EXPECT_EQ(After, Before);

  std::smatch Time;
  ASSERT_TRUE(std::regex_search(Report, Time,
                                std::regex("^     AllFiles\\.Txt generated at time "
                                           "(\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d) for the\r\n")));
  EXPECT_LE(Minute_Before, Time[1].str());
  EXPECT_GE(Minute_After, Time[1].str());
  const std::string Uploader = Pad("JOHN SMITH", 25);
  EXPECT_EQ(Report.substr(Time[0].length()),
            Crlf_Lines({
                "     THE TEST BOARD at 555-555-0123 using",
                "     " + Vantorix::Banner + ".",
                "",
                Frame,
                "     File Area 00001:  Utilities",
                Frame,
                Columns,
                Dashes,
                "",
                // Equal ratings by vote count; no record rates 1.0 with 0 votes.
                "     FIVEYES.ZIP  1.00000     5       1000   0.00 " + Uploader,
                "     Five yes votes",
                "     TWOYES.ZIP   1.00000     2       1000   0.00 " + Uploader,
                "     Two yes votes",
                "     NEWFILE.ZIP  1.00000     0       1000   0.00 " + Uploader,
                "     ",
                "     PKZ204G.EXE  0.93333     5     202574   0.00 " + Pad("SAM SYSOP", 25),
                "     PKZIP compression utility",
                "     HALF40.ZIP   0.50000    40         77  19.99 " + Uploader,
                "     Forty votes",
                Frame,
                "     File Area 00002:  Empty Area",
                Frame,
                Columns,
                Dashes,
                "",
                Frame,
                "     File Area 00003:  Gr phics",
                Frame,
                Columns,
                Dashes,
                "",
                "     ART.GIF      1.00000     0      54321   2.50 " + Pad("J RGEN M LLER", 25),
                "     " + Long_Description,
                "     EMPTY.TXT    1.00000     0       1000   0.05 " + std::string(25, ' '),
                "     Caf ",
            }));
}

TEST(E2E_Listing, WithoutAreaNamesOrTelephone) {
  Board_Fixtures::MakeWild_Values_Type Config;
  Config.MaxFileAreas = 2;
  Config.Phone.Text = "";
  Config.BBSName.Text = "NIGHT OWL";
  Board_Dir Board(&Config, {File_Entry("ONLY.ZIP", 2, "the only file")}, nullptr, {});
  const TS::Run_Result_Type Result = TS::Run_Piped(Board.Dir.Path, "");
  EXPECT_EQ(Result.Exit_Status, 0);
  EXPECT_EQ(Listing_Output(Result),
            "Loading MakeWild.Dat...MaxFileAreas:      2\r\n"
            "Reverse sorting by evaluation...OK\r\nDeleting All00001.Pre...OK\r\n"
            "Reverse sorting by evaluation...OK\r\nDeleting All00002.Pre...OK\r\n"
            "FileArea.Dat is not in the working directory.\r\n"
            "File area names will not be included in AllFiles.Txt.\r\n"
            "Deleting All00001.Txt...OK\r\nDeleting All00002.Txt...OK\r\n");
  ASSERT_EQ(Result.Files.count("AllFiles.Txt"), 1u);
  const std::string Report = Result.Files.at("AllFiles.Txt");
  const std::size_t Heading_End = Report.find("\r\n") + 2;
  EXPECT_EQ(
      Report.substr(Heading_End),
      Crlf_Lines({"     NIGHT OWL using", "     " + Vantorix::Banner + ".", "", Frame,
                  "     File Area 00001:  ", Frame, Columns, Dashes, "", Frame,
                  "     File Area 00002:  ", Frame, Columns, Dashes, "",
                  "     ONLY.ZIP     1.00000     0       1000   0.00 " + Pad("JOHN SMITH", 25),
                  "     the only file"}));
}

TEST(E2E_Listing, MakeWildMissingEndsTheJobAfterTheDelay) {
  Board_Dir Board(nullptr, {File_Entry("A.ZIP", 1, "")}, nullptr, {});
  TS::Write_File("AllFiles.Txt", "the old listing\r\n");
  const Files_Type Before = TS::Directory_Files(".");
  const double Start = Seconds_Now();
  const TS::Run_Result_Type Result = TS::Run_Piped(Board.Dir.Path, "", VANTORIX_BINARY);  // the real delay
  EXPECT_GE(Seconds_Now() - Start, 4.9);
  EXPECT_TRUE(Result.Exited);
  EXPECT_EQ(Result.Exit_Status, 1);  // a maintenance run that did not complete
  EXPECT_EQ(Listing_Output(Result),
            "Loading MakeWild.Dat...A copy of MakeWild.Dat is not in the working directory.\r\n" +
                Could_Not_Finish);
  EXPECT_EQ(Result.Files, Before);
}

// SIGTERM (the SysOp's or the init system's stop) while the listing works
// through 3000 areas: it stops before the next area and takes the way of a
// listing that could not be finished (exit 1, the last complete AllFiles.Txt
// kept). Its terminal stops reading first, so the signal finds the listing
// blocked in a write among its areas.
TEST(E2E_Listing, StopSignalEndsItBetweenAreas) {
  Board_Fixtures::MakeWild_Values_Type Config;
  Config.MaxFileAreas = 3000;
  Board_Dir Board(&Config, {File_Entry("A.ZIP", 1, "the only file")}, nullptr, {});
  TS::Write_File("AllFiles.Txt", "the old listing\r\n");
  TS::Pty_Session_Type S;
  TS::Pty_Start(S, Board.Dir.Path);
  ASSERT_TRUE(TS::Pty_Read_Until(S, "Deleting All00002.Pre...OK\r\n"));
  const double Reading_Stopped = Seconds_Now();
  while (TS::Blocked_In(S.Pid) != SYS_write && Seconds_Now() - Reading_Stopped < 10) usleep(1000);
  ASSERT_EQ(TS::Blocked_In(S.Pid), SYS_write);
  const double Signalled = Seconds_Now();
  TS::Pty_Signal(S, SIGTERM);
  ASSERT_TRUE(TS::Pty_Wait(S, 20));
  EXPECT_LT(Seconds_Now() - Signalled, 2);
  EXPECT_TRUE(S.Exited);
  EXPECT_EQ(S.Exit_Status, 1);
  // The terminal is its standard error too: the line that tells cron follows.
  const std::string Told = "vantorix: the maintenance run did not complete: AllFiles.Txt could not be finished; "
                           "see the console output and the SysOp's log";
  const std::size_t Told_At = S.Output.rfind(Told);
  ASSERT_NE(Told_At, std::string::npos) << S.Output.substr(S.Output.size() - 300);
  EXPECT_TRUE(S.Output.substr(0, Told_At).ends_with("OK\r\n" + Could_Not_Finish))
      << S.Output.substr(S.Output.size() - 300);
  EXPECT_EQ(S.Output.find("All03000"), std::string::npos);
  EXPECT_EQ(TS::Read_File("AllFiles.Txt"), "the old listing\r\n");
}

TEST(E2E_Listing, BadRecordInArea3Of5KeepsTheWorkFilesOfAreas1To3) {
  Board_Fixtures::MakeWild_Values_Type Config;
  Config.MaxFileAreas = 5;
  std::vector<Entry_Type> Entries;
  for (int Area = 1; Area <= 5; ++Area)
    Entries.push_back(File_Entry("A" + std::to_string(Area) + ".ZIP", Area, "first of area"));
  Entries.push_back(File_Entry("B3.ZIP", 3, "second of area 3"));
  Entry_Type Bad = File_Entry("BAD.ZIP", 3, "too long a name");
  Bad.Filename.Length = 13;
  Entries.push_back(Bad);
  Entries.push_back(File_Entry("C1.ZIP", 1, "after the bad record"));
  Board_Dir Board(&Config, Entries, nullptr, {});
  const TS::Run_Result_Type Result = TS::Run_Piped(Board.Dir.Path, "");
  EXPECT_EQ(Result.Exit_Status, 1);
  EXPECT_EQ(Listing_Output(Result),
            "Loading MakeWild.Dat...MaxFileAreas:      5\r\n"
            "Reverse sorting by evaluation...OK\r\nDeleting All00001.Pre...OK\r\n"
            "Reverse sorting by evaluation...OK\r\nDeleting All00002.Pre...OK\r\n" +
                Could_Not_Finish);
  const std::string Tail = "     0       1000   0.00 " + Pad("JOHN SMITH", 25) + " ";
  const Files_Type Expected_Work = {
      // Equal from column 13 up to the description, which decides.
      {"All00001.Txt", Crlf_Lines({"A1.ZIP       1.00000" + Tail + "first of area",
                                   "C1.ZIP       1.00000" + Tail + "after the bad record"})},
      {"All00002.Txt", Crlf_Lines({"A2.ZIP       1.00000" + Tail + "first of area"})},
      {"All00003.Pre", Crlf_Lines({"A3.ZIP       1.00000" + Tail + "first of area",
                                   "B3.ZIP       1.00000" + Tail + "second of area 3"})}};
  Files_Type Work;
  for (const auto& [Name, Content] : Result.Files)
    if (Name.rfind("All", 0) == 0 && Name != "AllFiles.Dat") Work[Name] = Content;
  EXPECT_EQ(Work, Expected_Work);
}
