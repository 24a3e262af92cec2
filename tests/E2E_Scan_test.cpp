// The activity-log scan through the door: maintenance runs of build/vantorix
// on a board with FileUser\, an Activity.Log and a listing that succeeds at
// once (one area, no files).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <cstdio>
#include <map>
#include <string>

#include "door/Scan_Journal.h"
#include "tests/Fault_Fixture.h"
#include "tests/support/Console_Capture.h"
#include "tools/Board_Fixtures.h"
#include "tools/Log_Fixtures.h"
#include "tools/Record_Fixtures.h"
#include "tests/support/Runner.h"

using namespace Test_Support;
using namespace Board_Fixtures;

namespace {

// Runs the built door on a throwaway board and compares its console text and the files it leaves
// with exact expected bytes. A test first makes a Board, then writes the log and any earlier
// records or time stamp beside it, and then calls Run, whose result holds the console output and
// the files by path. Scan_Output cuts the scan's own lines out of the console and Records picks
// out the per-file records, so both can be compared whole. Console lines end in LF CR, while
// record and stamp lines end in CR LF.
const std::string Scanning = "Scanning Activity.Log...\n\r";
const std::string Listing = "Creating AllFiles.Txt...\n\r";

struct Board {
  Scratch_Dir Dir;
  Board(bool With_Records = true) { Fault::Write_Quiet_Board(With_Records); }
  // Status: 0, or 1 when the scan ends early.
  Run_Result_Type Run(int Status = 0) {
    Run_Result_Type Result = Run_Piped(Dir.Path, "");
    EXPECT_TRUE(Result.Exited && Result.Exit_Status == Status && !Result.Timed_Out) << Result.Exit_Status;
    return Result;
  }
};

// What the scan wrote: the console between the driver's two lines around it.
std::string Scan_Output(const Run_Result_Type& Result) {
  const std::size_t Start = Result.Output.find(Scanning);
  const std::size_t End = Result.Output.find(Listing);
  // Both marker lines must be present and in order. Without the last check, End - Start would wrap
  // around as an unsigned value and the cut would run to the end of the output.
  if (Start == std::string::npos || End == std::string::npos || End < Start) {
    ADD_FAILURE() << "no scan in:\n" << Result.Output;
    return "";
  }
  // The cut starts behind the 26 characters of the first marker: with Start 100 and End 300 it
  // takes 174 characters from 126.
  return Result.Output.substr(Start + Scanning.size(), End - Start - Scanning.size());
}

// Keys are the names without the nine characters of "FileUser/". Comparing the whole map with an
// expected one therefore also catches a record that should not have been made.
std::map<std::string, std::string> Records(const Run_Result_Type& Result) {
  std::map<std::string, std::string> Found;
  for (const auto& [Path, Bytes] : Result.Files)
    if (Path.rfind("FileUser/", 0) == 0) Found[Path.substr(9)] = Bytes;
  return Found;
}

}  // namespace

TEST(E2E_Scan, LogBecomesRecordsByteForByte) {
  Board B;
  Write_File("FileUser/OLD.ZIP", Entry("ANN", 'U', ' ') + "\r\n" +
                                     Entry("JOHN SMITH", ' ', 'D', 'Y') + "[kept] past 28\r\n" +
                                     "BOB VOTED                 DN\r\n");
  Log_Type Log;
  Add_Noise(Log, "*** Wildcat activity for node 1 ***");
  Add_File(Log, "NOBODY.ZIP", Download_Word);  // no header yet
  Add_Header(Log, "09:15", "JOHN SMITH", "12/05/26");
  Add_Noise(Log, "");
  Add_File(Log, "OLD.ZIP", Download_Word);     // clears his Y, keeps column 29 on
  Add_File(Log, "NEW.ZIP", Upload_Word);
  Add_File(Log, "NEW.ZIP", Download_Word);     // the same user again: one entry
  Add_File(Log, "ABCDEFGH.ZIP", Download_Word);  // "]" in column 27
  Add_File(Log, "GONE.ZIP", "Deleted");
  Add_File(Log, "CAPITAL.ZIP", "Downloaded");  // "D" is no download
  Add_Noise(Log, "      Message left for SYSOP");
  Add_Header(Log, "09:40", "Mary Jones", "12/05/26", "2] 14400 baud");
  Add_File(Log, "OLD.ZIP", Download_Word);     // a new user is appended
  Add_File(Log, "NEW.ZIP", Download_Word);
  Write_File("Activity.Log", Log_Text(Log));
  Run_Result_Type R = B.Run();
  EXPECT_EQ(Scan_Output(R),
            "Creating Vantorix.Log...\n\r"
            "2026/12/05 09:15 " + Name_Field("JOHN SMITH") + "\n\r"
            "OLD.ZIP:  " + Entry("JOHN SMITH", ' ', 'D') + "[kept] past 28\n\r"
            "NEW.ZIP:  " + Entry("JOHN SMITH", 'U', ' ') + "\n\r"
            "NEW.ZIP:  " + Entry("JOHN SMITH", ' ', 'D') + "\n\r"
            "ABCDEFGH.ZIP:  " + Entry("JOHN SMITH", ' ', 'D') + "\n\r"
            "GONE.ZIP:  " + Entry("JOHN SMITH", ' ', ' ') + "\n\r"
            "CAPITAL.ZIP:  " + Entry("JOHN SMITH", ' ', ' ') + "\n\r"
            "2026/12/05 09:40 " + Name_Field("Mary Jones") + "\n\r"
            "OLD.ZIP:  " + Entry("Mary Jones", ' ', 'D') + "\n\r"
            "NEW.ZIP:  " + Entry("Mary Jones", ' ', 'D') + "\n\r");
  const std::map<std::string, std::string> Expected = {
      {"OLD.ZIP", Entry("ANN", 'U', ' ') + "\r\n" + Entry("JOHN SMITH", ' ', 'D') +
                      "[kept] past 28\r\n" + "BOB VOTED                 DN\r\n" +
                      Entry("Mary Jones", ' ', 'D') + "\r\n"},
      {"NEW.ZIP", Entry("JOHN SMITH", ' ', 'D') + "\r\n" + Entry("Mary Jones", ' ', 'D') + "\r\n"},
      {"ABCDEFGH.ZIP", Entry("JOHN SMITH", ' ', 'D') + "\r\n"},
      {"GONE.ZIP", Entry("JOHN SMITH", ' ', ' ') + "\r\n"},
      {"CAPITAL.ZIP", Entry("JOHN SMITH", ' ', ' ') + "\r\n"},
  };
  EXPECT_EQ(Records(R), Expected);
  EXPECT_NE(R.Output.find(Listing), std::string::npos);
  EXPECT_EQ(R.Output.find("Error!"), std::string::npos);
}

TEST(E2E_Scan, SecondRunOnTheSameLogRecordsNothing) {
  Board B;
  Log_Type Log;
  Add_Header(Log, "23:59", "JOHN SMITH", "01/02/03");
  Add_File(Log, "FOO.ZIP", Download_Word);
  Add_Header(Log, "00:01", "ANN", "01/03/03");
  Add_File(Log, "FOO.ZIP", Upload_Word);
  Write_File("Activity.Log", Log_Text(Log));
  Run_Result_Type First = B.Run();
  // These two assertions must come before the accesses below: the subscript would quietly add an
  // empty entry for a missing file, and substr(22) throws on a text shorter than 22.
  ASSERT_EQ(First.Files.count("Vantorix.Log"), 1u);
  const std::string Stamp = First.Files["Vantorix.Log"];
  // The stamp is 22 characters of time plus CR LF, as in "2003/01/02 13:07:00.00". The separators
  // checked below sit at 4, 10, 13, 16 and 19.
  ASSERT_EQ(Stamp.size(), 24u);
  EXPECT_EQ(Stamp.substr(22), "\r\n");
  EXPECT_EQ(Stamp[4], '/');
  EXPECT_EQ(Stamp.substr(10, 1) + Stamp.substr(13, 1) + Stamp.substr(16, 1) + Stamp.substr(19, 1),
            " ::.");
  // A vote given between the runs must survive the second one.
  const std::string Voted =
      Entry("JOHN SMITH", ' ', 'D', 'Y') + "\r\n" + Entry("ANN", 'U', ' ') + "\r\n";
  Write_File("FileUser/FOO.ZIP", Voted);
  Run_Result_Type Second = B.Run();
  // Both events are older than the stamp of the first run, so their headers are reported as
  // scanned and the file lines under them print nothing.
  EXPECT_EQ(Scan_Output(Second),
            "Reading Vantorix.Log...\n\rUpdating Vantorix.Log...\n\r"
            "2003/01/02 23:59 previously scanned\n\r"
            "2003/01/03 00:01 previously scanned\n\r");
  EXPECT_EQ(Records(Second), (std::map<std::string, std::string>{{"FOO.ZIP", Voted}}));
  // The fields have fixed widths and run from year to hundredths, so comparing text compares
  // times. Equality is allowed because both runs may start within the same hundredth.
  EXPECT_GE(Second.Files["Vantorix.Log"], Stamp);
}

TEST(E2E_Scan, LastScanTimeDecidesWhatIsNewAndDatesReadMonthFirst) {
  Board B;
  Write_File("Vantorix.Log", "2003/01/02 13:07:00.00\r\n");
  Log_Type Log;
  Add_Header(Log, "13:06", "MINUTE EARLY", "01/02/03");
  Add_File(Log, "EARLY.ZIP", Download_Word);
  Add_Header(Log, "13:07", "ON THE DOT", "01/02/03");  // 2 January 2003, not 3 February 2001
  Add_File(Log, "DOT.ZIP", Download_Word);
  Add_Header(Log, "08:00", "DECEMBER", "12/05/26");
  Add_File(Log, "DEC.ZIP", Download_Word);
  Add_Header(Log, "08:00", "YEAR FIRST", "94/05/06");
  Add_File(Log, "YEAR.ZIP", Download_Word);
  Add_Header(Log, "23:59", "LAST OF 79", "12/31/79");
  Add_File(Log, "C79.ZIP", Download_Word);
  Add_Header(Log, "00:00", "FIRST OF 80", "01/01/80");
  Add_File(Log, "C80.ZIP", Download_Word);
  Add_Noise(Log, "14:00 NO BRACKET IN THE NAME COLUMNS 01/02/03");
  Add_File(Log, "NOBRACKET.ZIP", Download_Word);
  Add_Noise(Log, "14:00 BAD DATE [1] 02/30/03");
  Add_File(Log, "BADDATE.ZIP", Download_Word);
  Write_File("Activity.Log", Log_Text(Log));
  Run_Result_Type R = B.Run();
  EXPECT_EQ(Scan_Output(R),
            "Reading Vantorix.Log...\n\rUpdating Vantorix.Log...\n\r"
            "2003/01/02 13:06 previously scanned\n\r"
            "2003/01/02 13:07 " + Name_Field("ON THE DOT") + "\n\r"
            "DOT.ZIP:  " + Entry("ON THE DOT", ' ', 'D') + "\n\r"
            "2026/12/05 08:00 " + Name_Field("DECEMBER") + "\n\r"
            "DEC.ZIP:  " + Entry("DECEMBER", ' ', 'D') + "\n\r"
            "1994/05/06 08:00 previously scanned\n\r"
            "2079/12/31 23:59 " + Name_Field("LAST OF 79") + "\n\r"
            "C79.ZIP:  " + Entry("LAST OF 79", ' ', 'D') + "\n\r"
            "1980/01/01 00:00 previously scanned\n\r"
            "2003/01/02 14:00 ");  // no " [": no name, no line end
  std::map<std::string, std::string> Names = Records(R);
  EXPECT_EQ(Names.size(), 3u);
  EXPECT_EQ(Names.count("DOT.ZIP") + Names.count("DEC.ZIP") + Names.count("C79.ZIP"), 3u);
}

TEST(E2E_Scan, WithoutVantorixLogTheWholeLogIsNew) {
  Board B;
  Log_Type Log;
  Log.Line_End = "\n";  // LF only
  Add_Header(Log, "00:00", "FIRST OF 80", "01/01/80");  // exactly the start value
  Add_File(Log, "C80.ZIP", Download_Word);
  Add_Noise(Log, std::string(100000, '='));
  Add_File(Log, "LONG.ZIP", Upload_Word + std::string(100000, '!'));
  Write_File("Activity.Log", Log_Text(Log));
  Run_Result_Type R = B.Run();
  EXPECT_EQ(Scan_Output(R),
            "Creating Vantorix.Log...\n\r"
            "1980/01/01 00:00 " + Name_Field("FIRST OF 80") + "\n\r"
            "C80.ZIP:  " + Entry("FIRST OF 80", ' ', 'D') + "\n\r"
            "LONG.ZIP:  " + Entry("FIRST OF 80", 'U', ' ') + "\n\r");
  EXPECT_EQ(R.Files.count("Vantorix.Log"), 1u);
}

TEST(E2E_Scan, UnsafeNamesAreNotRecordedAndNothingOutsideIsTouched) {
  Board B;
  Log_Type Log;
  Add_Header(Log, "10:00", "JOHN SMITH", "05/06/94");
  Add_File(Log, "..\\EVIL.ZIP", Download_Word);
  Add_File(Log, "../EVIL.ZIP", Download_Word);
  Add_File(Log, "C:EVIL.ZIP", Download_Word);
  Add_File(Log, "..", Download_Word);
  Add_File(Log, "A\x1b" "B.ZIP", Download_Word);
  Add_File(Log, "SAFE.ZIP", Download_Word);
  Write_File("Activity.Log", Log_Text(Log));
  Run_Result_Type R = B.Run();
  EXPECT_EQ(Scan_Output(R),
            "Creating Vantorix.Log...\n\r"
            "1994/05/06 10:00 " + Name_Field("JOHN SMITH") + "\n\r"
            "..\\EVIL.ZIP:  not a valid file name; not recorded.\n\r"
            "../EVIL.ZIP:  not a valid file name; not recorded.\n\r"
            "C:EVIL.ZIP:  not a valid file name; not recorded.\n\r"
            "..:  not a valid file name; not recorded.\n\r"
            "A B.ZIP:  not a valid file name; not recorded.\n\r"  // no ESC reaches the console
            "SAFE.ZIP:  " + Entry("JOHN SMITH", ' ', 'D') + "\n\r");
  EXPECT_EQ(Records(R), (std::map<std::string, std::string>{
                            {"SAFE.ZIP", Entry("JOHN SMITH", ' ', 'D') + "\r\n"}}));
  for (const auto& [Path, Bytes] : R.Files) EXPECT_EQ(Path.find("EVIL"), std::string::npos) << Path;
  EXPECT_EQ(std::filesystem::exists(B.Dir.Path + "/../EVIL.ZIP"), false);
}

TEST(E2E_Scan, MissingActivityLogOrRecordDirectoryEndsOnlyTheScan) {
  {
    Board B;
    Run_Result_Type R = B.Run();
    EXPECT_EQ(Scan_Output(R), "Activity.Log is not in the working directory.\n\r");
    EXPECT_EQ(R.Files.count("Vantorix.Log"), 0u);
    EXPECT_EQ(R.Output.find("Error!"), std::string::npos);
  }
  {
    Board B(false);
    Log_Type Log;
    Add_Header(Log, "10:00", "JOHN SMITH", "05/06/94");
    Add_File(Log, "FOO.ZIP", Download_Word);
    Add_File(Log, "BAR.ZIP", Download_Word);
    Write_File("Activity.Log", Log_Text(Log));
    Run_Result_Type R = B.Run(1);
    EXPECT_EQ(Scan_Output(R),
              "Creating Vantorix.Log...\n\r"
              "1994/05/06 10:00 " + Name_Field("JOHN SMITH") + "\n\r"
              "FOO.ZIP:  Unknown exception raised in Vantorix.Update_FileUser!\n\r"
              "Activity.Log is not in the working directory.\n\r");
    EXPECT_EQ(R.Output.find("Error!"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("FileUser"));
  }
}

// A scan killed halfway leaves its journal: the night (the time of the scan
// before it, what Vantorix.Log held and what the killed scan stored there),
// the lines of the activity log whose events are recorded (here the first
// two), the batch it was writing and which of its records hold their events.
// The next run goes on from exactly there: an event recorded is not merged
// again (that would clear the vote given since), the others are, although
// Vantorix.Log already holds the killed scan's time. A log that is not the
// one the journal counted (rotated since) is scanned from the journal's time
// as a whole; a journal not well formed, or of another night, is set aside
// and the log scanned by time. Either way none is left, nor a work file.
const std::string Token = "00000000feedf00d";
const std::string Work = ".Vantorix-Scan-" + Token + "-3.Wrk";

std::string Point(char Kind, const std::string& Log, long Lines) {
  std::size_t Bytes = 0;
  for (long Line = 0; Line < Lines; ++Line) Bytes = Log.find('\n', Bytes) + 1;
  char Text[80];
  std::snprintf(Text, sizeof Text, "%c %010ld %020zu %016llx\r\n", Kind, Lines, Bytes,
                static_cast<unsigned long long>(Scan_Journal::Hash_More(Scan_Journal::Hash_Start, Log.data(), Bytes)));
  return Text;
}

std::string Journal(const std::string& Log, long Done, const std::string& Batch_Lines = "",
                    const std::string& Night = "2026/12/21 10:00:00.00") {
  return "2026/12/01 00:00:00.00 2026/12/01 00:00:00.00 " + Night + " " + Token + "\r\n" + Point('D', Log, Done) +
         Batch_Lines;
}

TEST(E2E_Scan, KilledScanIsCarriedOnWhereItStopped) {
  const std::string Voted = Entry("JOHN SMITH", ' ', 'D', 'Y') + "\r\n";
  Log_Type Log;
  Add_Header(Log, "09:15", "JOHN SMITH", "12/05/26");
  Add_File(Log, "FOO.ZIP", Download_Word);
  Add_Header(Log, "09:40", "ANN", "12/06/26");
  Add_File(Log, "BAR.ZIP", Download_Word);
  const std::string Text = Log_Text(Log);
  std::string Rotated = Text;
  Rotated[Rotated.find("JOHN")] = 'j';
  const std::string Batch = Point('B', Text, 4);
  enum class Outcome_Type { CARRIED_ON, BY_JOURNAL_TIME, IGNORED, BOTH_MERGED, NONE_MERGED };
  const struct {
    std::string Journal;
    std::string Log;
    bool Work_File_There;  // the one the journal's W names, with the inode it notes
    Outcome_Type Outcome;
    bool New_Record_There = false;  // BAR.ZIP, made by the killed scan
  } Cases[] = {
      {Journal(Text, 2), Text, false, Outcome_Type::CARRIED_ON},
      {Journal(Text, 2), Rotated, false, Outcome_Type::BY_JOURNAL_TIME},
      {Journal(Text, 0, Batch + "R FOO.ZIP\r\n"), Text, false, Outcome_Type::CARRIED_ON},
      // Killed between the note of FOO.ZIP's rename and the rename, or after it.
      {Journal(Text, 0, Batch + "W INODE " + Work + " FOO.ZIP\r\n"), Text, true, Outcome_Type::BOTH_MERGED},
      {Journal(Text, 0, Batch + "W INODE " + Work + " FOO.ZIP\r\n"), Text, false, Outcome_Type::CARRIED_ON},
      {Journal(Text, 0, Batch + "W INODE " + Work + " FOO.ZIP\r\nX\r\n"), Text, true, Outcome_Type::BOTH_MERGED},
      // Killed while the new BAR.ZIP, unnamed, was about to be named, or after.
      {Journal(Text, 0, Batch + "R FOO.ZIP\r\nW 00000000000000000042 - BAR.ZIP\r\n"), Text, false,
       Outcome_Type::CARRIED_ON},
      {Journal(Text, 0, Batch + "R FOO.ZIP\r\nW 00000000000000000042 - BAR.ZIP\r\n"), Text, false,
       Outcome_Type::NONE_MERGED, true},
      // A torn last line is not there; a torn line before others is damage.
      {Journal(Text, 0, Batch + "R FOO.ZIP\r\nR BA"), Text, false, Outcome_Type::CARRIED_ON},
      {Journal(Text, 2).replace(33, 1, "X"), Text, false, Outcome_Type::IGNORED},
      {Journal(Text, 2).replace(100, 1, "X"), Text, false, Outcome_Type::IGNORED},
      {Journal(Text, 2).substr(0, 100) + "\r\n", Text, false, Outcome_Type::IGNORED},
      {Journal(Text, 0, Batch + "R FOO.ZIP BAR\r\nR BAR.ZIP\r\n"), Text, false, Outcome_Type::IGNORED},
      {"2026/12/01 00:00:00.00 0000000002\r\n", Text, false, Outcome_Type::IGNORED},
      // Another night's journal (a backup's), and the old form of a journal.
      {Journal(Text, 2, "", "2026/11/21 10:00:00.00"), Text, false, Outcome_Type::IGNORED},
      {"2026/12/01 00:00:00.00 0000000002 00000000000000000025 0123456789abcdef\r\n", Text, false,
       Outcome_Type::IGNORED},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Journal);
    Board B;
    Write_File("Activity.Log", Case.Log);
    Write_File("Vantorix.Log", "2026/12/21 10:00:00.00\r\n");  // the killed scan's start
    Write_File("FileUser/FOO.ZIP", Voted);
    if (Case.New_Record_There) Write_File("FileUser/BAR.ZIP", Entry("ANN", ' ', 'D') + "\r\n");
    std::string Journal_Text = Case.Journal;
    if (const std::size_t At = Journal_Text.find("INODE"); At != std::string::npos) {
      Write_File("FileUser/" + Work, Entry("JOHN SMITH", ' ', 'D') + "\r\n");
      struct stat Info {};
      ASSERT_EQ(stat(("FileUser/" + Work).c_str(), &Info), 0);
      char Inode[24];
      std::snprintf(Inode, sizeof Inode, "%020llu", static_cast<unsigned long long>(Info.st_ino + !Case.Work_File_There));
      Journal_Text.replace(At, 5, Inode);
    }
    Write_File(".Vantorix-Scan.Jnl", Journal_Text);
    Run_Result_Type R = B.Run();
    const std::string John = Case.Log == Text ? "JOHN SMITH" : "jOHN SMITH";
    const std::string Both = "Reading Vantorix.Log...\n\rUpdating Vantorix.Log...\n\r"
                             "2026/12/05 09:15 " + Name_Field(John) + "\n\r"
                             "FOO.ZIP:  " + Entry(John, ' ', 'D') + "\n\r"
                             "2026/12/06 09:40 " + Name_Field("ANN") + "\n\r"
                             "BAR.ZIP:  " + Entry("ANN", ' ', 'D') + "\n\r";
    if (Case.Outcome == Outcome_Type::CARRIED_ON) {
      EXPECT_EQ(Scan_Output(R), "Reading Vantorix.Log...\n\rUpdating Vantorix.Log...\n\r"
                                "2026/12/05 09:15 " + Name_Field(John) + "\n\r"
                                "2026/12/06 09:40 " + Name_Field("ANN") + "\n\r"
                                "BAR.ZIP:  " + Entry("ANN", ' ', 'D') + "\n\r");
      EXPECT_EQ(Records(R), (std::map<std::string, std::string>{
                                {"FOO.ZIP", Voted}, {"BAR.ZIP", Entry("ANN", ' ', 'D') + "\r\n"}}));
    } else if (Case.Outcome == Outcome_Type::NONE_MERGED) {
      EXPECT_EQ(Scan_Output(R), "Reading Vantorix.Log...\n\rUpdating Vantorix.Log...\n\r"
                                "2026/12/05 09:15 " + Name_Field(John) + "\n\r"
                                "2026/12/06 09:40 " + Name_Field("ANN") + "\n\r");
      EXPECT_EQ(Records(R), (std::map<std::string, std::string>{
                                {"FOO.ZIP", Voted}, {"BAR.ZIP", Entry("ANN", ' ', 'D') + "\r\n"}}));
    } else if (Case.Outcome == Outcome_Type::BY_JOURNAL_TIME) {
      EXPECT_EQ(Scan_Output(R), Both);
      EXPECT_EQ(Records(R).size(), 2u);
    } else if (Case.Outcome == Outcome_Type::BOTH_MERGED) {
      EXPECT_EQ(Scan_Output(R), Both);
      EXPECT_EQ(Records(R), (std::map<std::string, std::string>{{"FOO.ZIP", Entry(John, ' ', 'D') + "\r\n"},
                                                                {"BAR.ZIP", Entry("ANN", ' ', 'D') + "\r\n"}}));
    } else {
      EXPECT_EQ(Scan_Output(R), "Reading Vantorix.Log...\n\rUpdating Vantorix.Log...\n\r"
                                "2026/12/05 09:15 previously scanned\n\r"
                                "2026/12/06 09:40 previously scanned\n\r");
      EXPECT_EQ(Records(R), (std::map<std::string, std::string>{{"FOO.ZIP", Voted}}));
    }
    EXPECT_EQ(R.Files.count(".Vantorix-Scan.Jnl"), 0u);
    EXPECT_EQ(R.Files.count("FileUser/" + Work), 0u);
    EXPECT_GT(R.Files.at("Vantorix.Log"), "2026/12/21 10:00:00.00");
  }
}

// A reader that has a record open while the scan rewrites it (another node,
// the SysOp's backup or pager) reads that record's old bytes to its end,
// never another record's: the old file is written again as a work file only
// when nobody else has it open. Unread, it is still reused.
TEST(E2E_Scan, ReaderOfARecordReadsItsOwnBytesAcrossTheScan) {
  Board B;
  const std::string Old_A = Entry("OWNER OF AAA.ZIP", 'U', ' ') + "\r\n";
  Write_File("FileUser/AAA.ZIP", Old_A);
  Write_File("FileUser/BBB.ZIP", Entry("OWNER OF BBB.ZIP", 'U', ' ') + "\r\n");
  Write_File("FileUser/CCC.ZIP", Entry("OWNER OF CCC.ZIP", 'U', ' ') + "\r\n");
  Log_Type Log;
  Add_Header(Log, "09:15", "JOHN SMITH", "12/05/26");
  for (const char* Name : {"AAA.ZIP", "BBB.ZIP", "CCC.ZIP"}) Add_File(Log, Name, Download_Word);
  Write_File("Activity.Log", Log_Text(Log));
  struct stat Before_B {};
  ASSERT_EQ(stat("FileUser/BBB.ZIP", &Before_B), 0);
  const int Reader = open("FileUser/AAA.ZIP", O_RDONLY);
  ASSERT_GE(Reader, 0);
  Run_Result_Type R = B.Run();
  std::string Read(256, '\0');
  const ssize_t Count = pread(Reader, Read.data(), Read.size(), 0);
  close(Reader);
  ASSERT_GE(Count, 0);
  Read.resize(static_cast<std::size_t>(Count));
  EXPECT_EQ(Read, Old_A);
  EXPECT_EQ(R.Files.at("FileUser/AAA.ZIP"), Old_A + Entry("JOHN SMITH", ' ', 'D') + "\r\n");
  EXPECT_EQ(R.Files.at("FileUser/CCC.ZIP"),
            Entry("OWNER OF CCC.ZIP", 'U', ' ') + "\r\n" + Entry("JOHN SMITH", ' ', 'D') + "\r\n");
  // BBB.ZIP's old file, read by nobody, became CCC.ZIP's new one, where the
  // file system grants leases.
  const int Probe = open("FileUser/CCC.ZIP", O_RDWR);
  const bool Leases = Probe >= 0 && fcntl(Probe, F_SETLEASE, F_WRLCK) == 0;
  if (Probe >= 0) close(Probe);
  if (!Leases) GTEST_SKIP() << "no file leases here: old records are not reused";
  struct stat After_C {};
  ASSERT_EQ(stat("FileUser/CCC.ZIP", &After_C), 0);
  EXPECT_EQ(After_C.st_ino, Before_B.st_ino);
}
