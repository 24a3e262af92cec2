// The activity-log scan in process: time stamps, header and file lines, the
// record merges, Vantorix.Log and the failure endings.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "door/Scan.h"
#include "door/Scan_Journal.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "lib/TimeZN.h"
#include "tests/support/Console_Capture.h"
#include "tools/Log_Fixtures.h"
#include "tools/Record_Fixtures.h"

using namespace Test_Support;
using namespace Board_Fixtures;

namespace {

TimeZN::Date_Time_Type At(const std::string& Text) { return TimeZN::Value(Text); }

// The names in FileUser/, sorted.
std::vector<std::string> Records() {
  std::vector<std::string> Names;
  for (const auto& Item : std::filesystem::directory_iterator("FileUser"))
    if (Item.path().filename() != ".Vantorix.Lck") Names.push_back(Item.path().filename().string());
  // The order in which a directory is read is not defined, so the names are sorted before they are
  // compared.
  std::sort(Names.begin(), Names.end());
  return Names;
}

// Every file name under the working directory, sorted.
std::vector<std::string> All_Files() {
  // Directories are listed as well, and the leading "./" is removed, so an entry reads
  // "FileUser/OK.ZIP".
  std::vector<std::string> Names;
  for (const auto& Item : std::filesystem::recursive_directory_iterator("."))
    if (Item.path().filename() != ".Vantorix.Lck") Names.push_back(Item.path().lexically_relative(".").string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

// A maintenance directory with FileUser\ and no Vantorix.Log yet.
struct Scan_Test : ::testing::Test {
  // The fixture is built anew for each test and Dir before SetUp runs, so every test starts in an
  // empty directory.
  Scratch_Dir Dir;
  void SetUp() override {
    std::filesystem::create_directory("FileUser");
    // Last_Scan_Time is shared by the whole program and keeps its value when there is no readable
    // Vantorix.Log. A later time left by another test would turn new headers into previously
    // scanned ones.
    Vantorix::Last_Scan_Time = At("1980/01/01 00:00:00.00");
  }
  // Runs the scan on Log and returns its console output.
  std::string Scan(const Log_Type& Log) {
    Write_File("Activity.Log", Log_Text(Log));
    return Scan();
  }
  // Scans whatever files are already there, which lets a test run without Activity.Log or with one
  // it wrote itself.
  std::string Scan() {
    Console_Capture Cap;
    Vantorix::Update_Activity();
    return Cap.Output();
  }
  // The output after the Creating line.
  std::string Scan_Lines(const Log_Type& Log) {
    // Only for a scan without Vantorix.Log: if the file exists, the output opens with the Reading
    // and Updating lines instead.
    std::string Output = Scan(Log);
    const std::string Creating = "Creating Vantorix.Log...\n\r";
    EXPECT_EQ(Output.substr(0, Creating.size()), Creating);
    return Output.substr(Creating.size());
  }
};

}  // namespace

// The time comes from the first five columns and the date from the last eight. Month first is
// tried before year first, so 01/02/03 is January 2, 2003, while 94/05/06 has no month 94 and
// falls to the second form. Two-digit years from 80 belong to the 1900s and those below to the
// 2000s: 79 gives 2079.
TEST(Time_Read, ReadsTheDateMonthFirstAndAppliesTheCentury) {
  struct Case {
    const char* Line;
    bool Read;
    const char* Time;  // when read
  } Cases[] = {
      {"13:07 JOHN SMITH [1] Logon 05/06/94", true, "1994/05/06 13:07:00.00"},
      {"13:07 X [1] 01/02/03", true, "2003/01/02 13:07:00.00"},  // not 2001/02/03
      {"13:07 X [1] 12/05/26", true, "2026/12/05 13:07:00.00"},
      {"13:07 X [1] 94/05/06", true, "1994/05/06 13:07:00.00"},  // only year first fits
      {"13:07 X [1] 99/12/31", true, "1999/12/31 13:07:00.00"},
      {"23:59 X [1] 12/31/79", true, "2079/12/31 23:59:00.00"},
      {"00:00 X [1] 01/01/80", true, "1980/01/01 00:00:00.00"},
      {"00:00 X [1] 12/31/99", true, "1999/12/31 00:00:00.00"},
      {"00:00 X [1] 01/01/00", true, "2000/01/01 00:00:00.00"},
      {"10:00 X [1] 02/29/96", true, "1996/02/29 10:00:00.00"},
      {"10:00 X [1] 02-29-96", true, "1996/02/29 10:00:00.00"},  // separators not examined
      {"10:00 X [1] 02/29/95", false, ""},                       // no such day
      {"10:00 X [1] 13/45/99", false, ""},                       // no form at all
      {"10:00 X [1] 1/2/2003", false, ""},
      {"24:00 X [1] 05/06/94", false, ""},
      {"12:60 X [1] 05/06/94", false, ""},
      {"ab:cd X [1] 05/06/94", false, ""},
      {"-1:00 X [1] 05/06/94", false, ""},
      {"1:2 x", false, ""},     // shorter than 8
      {"", false, ""},
  };
  for (const Case& C : Cases) {
    TimeZN::Date_Time_Type Time;
    // Starts as the opposite of the expected answer, so a call that never sets it fails the test.
    bool Read = !C.Read;
    std::string Output;
    {
      Console_Capture Cap;  // gtest's own messages must not go into the capture
      Vantorix::Time_Read(C.Line, Time, Read);
      Output = Cap.Output();
    }
    // Stops here on a mismatch, since Time has no meaning unless a time was read.
    ASSERT_EQ(Read, C.Read) << C.Line;
    if (!C.Read) {
      EXPECT_EQ(Output, "") << C.Line;
      continue;
    }
    EXPECT_EQ(TimeZN::Image(Time), C.Time) << C.Line;
    // Time_Read shows the date and time to the minute, 16 characters, and one blank. It does not
    // end the line, because the scan goes on with the name or with "previously scanned".
    EXPECT_EQ(Output, std::string(C.Time).substr(0, 16) + " ") << C.Line;
  }
}

// The letter after the file name decides the flag, and its case matters. Any other event still
// creates a record with the user's name, but with both flags blank.
TEST_F(Scan_Test, WritesEntriesOfTwentyEightColumnsWithTheEventFlags) {
  Log_Type Log;
  Add_Header(Log, "13:07", "JOHN SMITH", "05/06/94");
  Add_File(Log, "UP.ZIP", Upload_Word);
  Add_File(Log, "DOWN.ZIP", Download_Word);
  Add_File(Log, "GONE.ZIP", "Deleted");
  Add_File(Log, "CAP.ZIP", "Downloaded");  // capital D: neither flag
  Scan(Log);
  EXPECT_EQ(Read_File("FileUser/UP.ZIP"), Entry("JOHN SMITH", 'U', ' ') + "\r\n");
  EXPECT_EQ(Read_File("FileUser/DOWN.ZIP"), Entry("JOHN SMITH", ' ', 'D') + "\r\n");
  EXPECT_EQ(Read_File("FileUser/GONE.ZIP"), Entry("JOHN SMITH", ' ', ' ') + "\r\n");
  EXPECT_EQ(Read_File("FileUser/CAP.ZIP"), Entry("JOHN SMITH", ' ', ' ') + "\r\n");
}

TEST_F(Scan_Test, MergesIntoExistingRecordsKeepingOthersAndLaterColumns) {
  // BOB's line is shorter than an entry and belongs to someone else, so it must come back exactly
  // as it is, neither padded nor trimmed.
  Write_File("FileUser/FOO.ZIP", Entry("ANN", ' ', 'D', 'N') + "\r\n" +
                                     Entry("JOHN SMITH", ' ', 'D', 'Y') + "carried over\r\n" +
                                     "BOB\r\n");
  Log_Type Log;
  Add_Header(Log, "13:07", "JOHN SMITH", "05/06/94");
  Add_File(Log, "FOO.ZIP", Upload_Word);
  Add_File(Log, "FOO.ZIP", Download_Word);  // one entry however many lines
  Add_Header(Log, "14:00", "JOHN SMITH", "05/06/94");
  Add_File(Log, "foo.zip", Download_Word);  // the record whatever the case
  Add_Header(Log, "15:00", "NEW USER", "05/06/94");
  Add_File(Log, "FOO.ZIP", Upload_Word);
  Scan(Log);
  // The flags are replaced, not added up: JOHN SMITH uploaded first, but his last event was a
  // download, so only D remains. His Y vote goes with the old 28 columns, while the text after
  // them stays. NEW USER had no line and is appended.
  EXPECT_EQ(Read_File("FileUser/FOO.ZIP"),
            Entry("ANN", ' ', 'D', 'N') + "\r\n" + Entry("JOHN SMITH", ' ', 'D') +
                "carried over\r\n" + "BOB\r\n" + Entry("NEW USER", 'U', ' ') + "\r\n");
  EXPECT_FALSE(std::filesystem::exists("FileUser/foo.zip"));
}

// The scan's rewrites trade each record's old file in as the next work file:
// every record still keeps its own permission bits (nodes under other
// accounts may need a group's write), a new one gets the program's, and a
// record that is also linked elsewhere is never the next work file, so the
// other name keeps its bytes.
TEST_F(Scan_Test, RewrittenRecordsKeepTheirModesAndLinkedOnesAreNotReused) {
  // Four different modes, so that a record which took over its neighbour's would be noticed.
  const struct {
    const char* Name;
    mode_t Mode;
  } Records_Of[] = {{"A.ZIP", 0600}, {"B.ZIP", 0664}, {"C.ZIP", 0640}, {"D.ZIP", 0644}};
  for (const auto& Record : Records_Of) {
    Write_File(std::string("FileUser/") + Record.Name, Entry("ANN", ' ', 'D', 'Y') + "\r\n");
    ASSERT_EQ(chmod((std::string("FileUser/") + Record.Name).c_str(), Record.Mode), 0);
  }
  // Gives B.ZIP's file a second name outside the record directory, by which its old bytes can be
  // checked after the scan.
  ASSERT_EQ(link("FileUser/B.ZIP", "Linked.Txt"), 0);
  Log_Type Log;
  Add_Header(Log, "13:07", "JOHN SMITH", "05/06/94");
  // The new record stands among the rewritten ones, so a work file that kept an old record's mode
  // could show up in it.
  for (const char* Name : {"A.ZIP", "B.ZIP", "NEW.ZIP", "C.ZIP", "D.ZIP"}) Add_File(Log, Name, Download_Word);
  // The umask belongs to the whole process. It is fixed at 022 for the scan, so that a new file
  // gets 0666 without the group's and others' write bits, which is 0644, and is put back
  // afterwards.
  const mode_t Mask = umask(022);
  Scan(Log);
  umask(Mask);
  for (const auto& Record : Records_Of) {
    struct stat Info {};
    ASSERT_EQ(stat((std::string("FileUser/") + Record.Name).c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 07777, Record.Mode) << Record.Name;
    EXPECT_EQ(Read_File(std::string("FileUser/") + Record.Name),
              Entry("ANN", ' ', 'D', 'Y') + "\r\n" + Entry("JOHN SMITH", ' ', 'D') + "\r\n");
  }
  struct stat Info {};
  ASSERT_EQ(stat("FileUser/NEW.ZIP", &Info), 0);
  EXPECT_EQ(Info.st_mode & 07777, 0644u);
  EXPECT_EQ(Read_File("FileUser/NEW.ZIP"), Entry("JOHN SMITH", ' ', 'D') + "\r\n");
  // The scan put a new file in B.ZIP's place instead of writing into the old one, so the second
  // name still shows only ANN.
  EXPECT_EQ(Read_File("Linked.Txt"), Entry("ANN", ' ', 'D', 'Y') + "\r\n");
  // The exact list also proves that no work file stays in the record directory.
  EXPECT_EQ(Records(), (std::vector<std::string>{"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP", "NEW.ZIP"}));
}

// A journal cut short at any length (a full disk, a torn write, a kill in
// the middle of an append) says no more than its whole lines: its first two
// lines are written whole or it is damaged; of the lines appended after them,
// one cut short is not there. Only the last rename noted can be in doubt.
TEST(Scan_Journal, JournalCutAtEveryLengthSaysNoMoreThanItsWholeLines) {
  Scratch_Dir Dir;
  const std::string Night = "2026/12/21 10:00:00.00";
  Scan_Journal::Journal_Type Journal;
  Scan_Journal::Begin(Journal, "2026/12/20 10:00:00.00", "2026/12/20 10:00:00.00", Night, {3, 100, 0x1234}, nullptr);
  const std::string Head = Read_File(".Vantorix-Scan.Jnl");
  Scan_Journal::Mark_Batch(Journal, {9, 300, 0xabcdef});
  const std::string Batched = Read_File(".Vantorix-Scan.Jnl");
  const std::string Work = ".Vantorix-" + Journal.Job + "-1.Wrk";
  Scan_Journal::Mark_Writing(Journal, {Work, 77}, "AAA.ZIP");
  const std::string One = Read_File(".Vantorix-Scan.Jnl");
  Scan_Journal::Mark_Writing(Journal, {Work, 78}, "BBB.ZIP");
  const std::string Two = Read_File(".Vantorix-Scan.Jnl");
  Scan_Journal::Mark_Not_Written(Journal);
  Files::Close(Journal.File);
  const std::string Whole = Read_File(".Vantorix-Scan.Jnl");
  ASSERT_EQ(Head.size(), 139u);
  using State_Type = Scan_Journal::Left_Type::State_Type;
  for (std::size_t Cut = 0; Cut <= Whole.size(); ++Cut) {
    SCOPED_TRACE(Cut);
    Write_File(".Vantorix-Scan.Jnl", Whole.substr(0, Cut));
    const Scan_Journal::Left_Type Left = Scan_Journal::Left_Behind(Night);
    // A line is there once its CR is (the LF may be lost with the end of the file).
    const auto Has = [&](const std::string& Upto) { return Cut + 1 >= Upto.size(); };
    if (!Has(Head)) {
      EXPECT_EQ(Left.State, State_Type::DAMAGED);
      continue;
    }
    ASSERT_EQ(Left.State, State_Type::FOUND);
    EXPECT_EQ(Left.Previous_Time, "2026/12/20 10:00:00.00");
    EXPECT_EQ(Left.Token, Journal.Token);
    EXPECT_EQ(Left.Done.Lines, 3);
    EXPECT_EQ(Left.Done.Bytes, 100u);
    EXPECT_EQ(Left.Done.Hash, 0x1234u);
    EXPECT_EQ(Left.In_Batch, Has(Batched));
    if (!Has(Batched)) continue;
    EXPECT_EQ(Left.Batch.Lines, 9);
    EXPECT_EQ(Left.Batch.Bytes, 300u);
    EXPECT_EQ(Left.Batch.Hash, 0xabcdefu);
    const std::string Pending = Has(Whole) ? "" : Has(Two) ? "BBB.ZIP" : Has(One) ? "AAA.ZIP" : "";
    EXPECT_EQ(Left.Pending_Name, Pending);
    EXPECT_EQ(Left.Pending_Work, Pending.empty() ? "" : Work);
    EXPECT_EQ(Left.Pending_Inode, Pending.empty() ? 0u : Pending == "AAA.ZIP" ? 77u : 78u);
    EXPECT_EQ(Left.Recorded.count("AAA.ZIP"), Has(Two) ? 1u : 0u);
    EXPECT_EQ(Left.Recorded.count("BBB.ZIP"), 0u);
  }
}

// The rename noted last took place unless its work file is still there with
// the inode the journal noted; the journal belongs to the Vantorix.Log it
// continues (the one it found or the one it wrote), no other.
TEST(Scan_Journal, RenameInDoubtIsSettledByItsWorkFileAndTheJournalByItsNight) {
  Scratch_Dir Dir;
  std::filesystem::create_directory("FileUser");
  Scan_Journal::Journal_Type Journal;
  Scan_Journal::Begin(Journal, "2026/12/20 10:00:00.00", "2026/12/20 10:00:00.00", "2026/12/21 10:00:00.00", {},
                      nullptr);
  Scan_Journal::Mark_Batch(Journal, {2, 50, 0x99});
  const std::string Work = ".Vantorix-" + Journal.Job + "-7.Wrk";
  Write_File("FileUser/" + Work, "the new record\r\n");
  struct stat Info {};
  ASSERT_EQ(stat(("FileUser/" + Work).c_str(), &Info), 0);
  Scan_Journal::Mark_Writing(Journal, {Work, Info.st_ino}, "AAA.ZIP");
  Files::Close(Journal.File);
  const auto Settled = [](const std::string& Log_Time) {
    Scan_Journal::Left_Type Left = Scan_Journal::Left_Behind(Log_Time);
    if (Left.State == Scan_Journal::Left_Type::State_Type::FOUND) Scan_Journal::Settle(Left, "FileUser\\");
    return Left;
  };
  using State_Type = Scan_Journal::Left_Type::State_Type;
  EXPECT_EQ(Settled("2026/12/21 10:00:00.00").Recorded.count("AAA.ZIP"), 0u);  // not renamed
  EXPECT_EQ(Settled("2026/12/20 10:00:00.00").State, State_Type::FOUND);        // killed before Vantorix.Log
  EXPECT_EQ(Settled("2026/11/21 10:00:00.00").State, State_Type::OTHER_NIGHT);
  EXPECT_EQ(Settled("").State, State_Type::OTHER_NIGHT);
  // Renamed (its name now holds the traded old record), or renamed and given up.
  Write_File("FileUser/OLD", "the old record\r\n");
  std::filesystem::rename("FileUser/OLD", "FileUser/" + Work);
  EXPECT_EQ(Settled("2026/12/21 10:00:00.00").Recorded.count("AAA.ZIP"), 1u);
  std::filesystem::remove("FileUser/" + Work);
  EXPECT_EQ(Settled("2026/12/21 10:00:00.00").Recorded.count("AAA.ZIP"), 1u);
  std::filesystem::remove_all("FileUser");
  EXPECT_THROW(Settled("2026/12/21 10:00:00.00"), Name_Error_Type);
}

TEST_F(Scan_Test, ShowsEachHeaderAndEachMergeAsOneLine) {
  Vantorix::Last_Scan_Time = At("1994/05/06 13:07:00.00");
  Log_Type Log;
  Add_Noise(Log, "---------- Node 1 ----------");
  Add_File(Log, "EARLY.ZIP", Download_Word);  // before any header
  Add_Header(Log, "13:06", "OLD USER", "05/06/94");
  Add_File(Log, "OLD.ZIP", Download_Word);
  Add_Header(Log, "13:07", "JOHN SMITH", "05/06/94");
  Add_Noise(Log, "");
  Add_File(Log, "FOO.ZIP", Download_Word);
  Add_Noise(Log, "      Logoff");
  Add_File(Log, "BAR.ZIP", Upload_Word);
  EXPECT_EQ(Scan_Lines(Log),
            "1994/05/06 13:06 previously scanned\n\r"
            "1994/05/06 13:07 " + Name_Field("JOHN SMITH") + "\n\r"
            "FOO.ZIP:  " + Entry("JOHN SMITH", ' ', 'D') + "\n\r"
            "BAR.ZIP:  " + Entry("JOHN SMITH", 'U', ' ') + "\n\r");
  EXPECT_FALSE(std::filesystem::exists("FileUser/EARLY.ZIP"));
  EXPECT_FALSE(std::filesystem::exists("FileUser/OLD.ZIP"));
}

TEST_F(Scan_Test, HeaderWithoutBracketInTheNameColumnsSkipsItsFiles) {
  Log_Type Log;
  // " [" at columns 30-31 ends a 23-character name; at 31-32 it is too late.
  Add_Header(Log, "10:00", std::string(23, 'A'), "05/06/94");
  Add_File(Log, "A.ZIP", Download_Word);
  Add_Header(Log, "10:01", std::string(24, 'B'), "05/06/94");
  Add_File(Log, "B.ZIP", Download_Word);
  Add_Noise(Log, "10:02 NO BRACKET HERE 05/06/94");
  Add_File(Log, "C.ZIP", Download_Word);
  Add_Noise(Log, "10:03  [1] 05/06/94");  // " [" at column 7: an empty name
  Add_File(Log, "D.ZIP", Download_Word);
  EXPECT_EQ(Scan_Lines(Log),
            "1994/05/06 10:00 " + Name_Field(std::string(23, 'A')) + "\n\r"
            "A.ZIP:  " + Entry(std::string(23, 'A'), ' ', 'D') + "\n\r"
            "1994/05/06 10:01 1994/05/06 10:02 1994/05/06 10:03 " + Name_Field("") + "\n\r");
  EXPECT_EQ(Records(), std::vector<std::string>{"A.ZIP"});
}

TEST_F(Scan_Test, ReadsTheFileNameUpToTheFirstBracketWithinTwelveColumns) {
  Log_Type Log;
  Add_Header(Log, "10:00", "JOHN SMITH", "05/06/94");
  // The name starts in column 15, and the event letter is read two columns after the "]". A full
  // 8.3 name ends in column 26, which puts the letter in 29.
  Add_File(Log, "ABCDEFGH.ZIP", Download_Word);  // "]" in column 27, event letter in 29
  Add_Noise(Log, "      * File [ABCDEFGHIJKLMN] d");  // no "]" in 15-26: 12 columns, letter "M"
  Add_Noise(Log, "      * File [SHORT.ZIP");          // ends early: blanks are no part of it
  Add_Noise(Log, "      * File [X.ZIP]Uploaded");     // letter at p+16 is "p"
  Add_Noise(Log, "      * File [Y.ZIP] U");
  // Twelve columns without a dot are no 8.3 name: no walk could list it.
  EXPECT_NE(Scan(Log).find("ABCDEFGHIJKL:  not a valid file name; not recorded.\n\r"), std::string::npos);
  EXPECT_EQ(Records(), (std::vector<std::string>{"ABCDEFGH.ZIP", "SHORT.ZIP", "X.ZIP", "Y.ZIP"}));
  EXPECT_EQ(Read_File("FileUser/ABCDEFGH.ZIP"), Entry("JOHN SMITH", ' ', 'D') + "\r\n");
  EXPECT_EQ(Read_File("FileUser/SHORT.ZIP"), Entry("JOHN SMITH", ' ', ' ') + "\r\n");
  EXPECT_EQ(Read_File("FileUser/X.ZIP"), Entry("JOHN SMITH", ' ', ' ') + "\r\n");
  EXPECT_EQ(Read_File("FileUser/Y.ZIP"), Entry("JOHN SMITH", 'U', ' ') + "\r\n");
}

TEST_F(Scan_Test, UnsafeFileNamesAreNotRecorded) {
  std::filesystem::create_directory("Other");
  Log_Type Log;
  Add_Header(Log, "10:00", "JOHN SMITH", "05/06/94");
  const std::string Unsafe[] = {"..\\Other\\X", "../Other/X", "C:X", "..", ".", "A\tB", ""};
  for (const std::string& Name : Unsafe) Add_File(Log, Name, Download_Word);
  Add_File(Log, "OK.ZIP", Download_Word);
  std::string Expected = "1994/05/06 10:00 " + Name_Field("JOHN SMITH") + "\n\r";
  for (const std::string& Name : Unsafe)  // a control byte shows as a blank
    Expected += Console::Printable(Name) + ":  not a valid file name; not recorded.\n\r";
  Expected += "OK.ZIP:  " + Entry("JOHN SMITH", ' ', 'D') + "\n\r";
  EXPECT_EQ(Scan_Lines(Log), Expected);
  EXPECT_EQ(All_Files(), (std::vector<std::string>{"Activity.Log", "FileUser", "FileUser/OK.ZIP",
                                                   "Other", "Vantorix.Log"}));
}

TEST_F(Scan_Test, ReadsLongLinesWholeAndLfOnlyLogs) {
  Log_Type Log;
  Log.Line_End = "\n";
  Log.Last_Line_End = false;
  Add_Noise(Log, std::string(100000, 'x'));
  Add_Header(Log, "10:00", "JOHN SMITH", "12/05/26", "1] " + std::string(100000, '-'));
  Add_Noise(Log, std::string(100000, ':'));  // a header that reads no time
  Add_File(Log, "LOST.ZIP", Download_Word);
  Add_Header(Log, "10:01", "JOHN SMITH", "12/05/26");
  Add_Noise(Log, "      * File [LONG.ZIP] d" + std::string(100000, 'o'));
  Add_Noise(Log, std::string(100000, ' '));
  Add_File(Log, "LAST.ZIP", Upload_Word);
  EXPECT_EQ(Scan_Lines(Log),
            "2026/12/05 10:00 " + Name_Field("JOHN SMITH") + "\n\r"
            "2026/12/05 10:01 " + Name_Field("JOHN SMITH") + "\n\r"
            "LONG.ZIP:  " + Entry("JOHN SMITH", ' ', 'D') + "\n\r"
            "LAST.ZIP:  " + Entry("JOHN SMITH", 'U', ' ') + "\n\r");
  EXPECT_EQ(Records(), (std::vector<std::string>{"LAST.ZIP", "LONG.ZIP"}));
}

TEST_F(Scan_Test, EventAtTheLastScanTimeIsNewOneAMinuteEarlierIsNot) {
  Write_File("Vantorix.Log", "2003/01/02 13:07:00.00\r\n");
  Log_Type Log;
  Add_Header(Log, "13:06", "EARLY", "01/02/03");
  Add_File(Log, "E.ZIP", Download_Word);
  Add_Header(Log, "13:07", "ON TIME", "01/02/03");
  Add_File(Log, "T.ZIP", Download_Word);
  Add_Header(Log, "13:08", "LATE", "01/02/03");
  Add_File(Log, "L.ZIP", Download_Word);
  EXPECT_EQ(Scan(Log),
            "Reading Vantorix.Log...\n\rUpdating Vantorix.Log...\n\r"
            "2003/01/02 13:06 previously scanned\n\r"
            "2003/01/02 13:07 " + Name_Field("ON TIME") + "\n\r"
            "T.ZIP:  " + Entry("ON TIME", ' ', 'D') + "\n\r"
            "2003/01/02 13:08 " + Name_Field("LATE") + "\n\r"
            "L.ZIP:  " + Entry("LATE", ' ', 'D') + "\n\r");
  EXPECT_EQ(Records(), (std::vector<std::string>{"L.ZIP", "T.ZIP"}));
}

TEST_F(Scan_Test, VantorixLogIsCreatedOrReadAndAlwaysGetsTheScanTime) {
  struct Case {
    const char* Name;
    bool Present;
    std::string Content;
    const char* Last_Scan;  // Last_Scan_Time after the scan
  } Cases[] = {
      {"missing", false, "", "1980/01/01 00:00:00.00"},
      {"empty", true, "", "1980/01/01 00:00:00.00"},
      {"garbage", true, "\x01\xff not a time at all\r\nsecond line\r\n", "1980/01/01 00:00:00.00"},
      {"no such day", true, "1994/02/29 10:00:00.00\r\n", "1980/01/01 00:00:00.00"},
      {"23 characters", true, "1994/05/06 10:00:00.001\r\n", "1980/01/01 00:00:00.00"},
      {"valid", true, "1994/05/06 10:00:00.00  \t\r\n", "1994/05/06 10:00:00.00"},
      {"valid LF only", true, "2079/12/31 23:59:59.50", "2079/12/31 23:59:59.50"},
  };
  for (const Case& C : Cases) {
    // Every scan writes this file, so the one from the case before has to go first.
    std::filesystem::remove("Vantorix.Log");
    if (C.Present) Write_File("Vantorix.Log", C.Content);
    Vantorix::Last_Scan_Time = At("1980/01/01 00:00:00.00");
    Write_File("Activity.Log", "");
    const TimeZN::Date_Time_Type Before = TimeZN::Clock_Now();
    std::string Output = Scan();
    const TimeZN::Date_Time_Type After = TimeZN::Clock_Now();
    EXPECT_EQ(Output, C.Present ? "Reading Vantorix.Log...\n\rUpdating Vantorix.Log...\n\r"
                                : "Creating Vantorix.Log...\n\r")
        << C.Name;
    // The variable holds the time of the scan before this one; the time of this scan goes only
    // into the file.
    EXPECT_EQ(TimeZN::Image(Vantorix::Last_Scan_Time), C.Last_Scan) << C.Name;
    const std::string Stored = Read_File("Vantorix.Log");
    // A time image has 22 characters, and CR LF makes 24. The exact size also shows that nothing
    // of a longer old content remains.
    ASSERT_EQ(Stored.size(), 24u) << C.Name;
    EXPECT_EQ(Stored.substr(22), "\r\n") << C.Name;
    const TimeZN::Date_Time_Type Scan_Time = At(Stored.substr(0, 22));
    // The image truncates the clock's hundredths; compare to the hundredth.
    EXPECT_LE(TimeZN::Image(Before).substr(0, 19), Stored.substr(0, 19)) << C.Name;
    // Cutting the stored time to hundredths can only make it earlier, so it never passes the clock
    // read after the scan.
    EXPECT_LE(Scan_Time, After) << C.Name;
  }
}

// If the scan time moved forward without a log having been read, the events up to then would later
// pass for previously scanned. So the file is neither created nor changed.
TEST_F(Scan_Test, MissingActivityLogLeavesVantorixLogAlone) {
  EXPECT_EQ(Scan(), "Activity.Log is not in the working directory.\n\r");
  EXPECT_FALSE(std::filesystem::exists("Vantorix.Log"));
  Write_File("Vantorix.Log", "1994/05/06 10:00:00.00\r\n");
  EXPECT_EQ(Scan(), "Activity.Log is not in the working directory.\n\r");
  EXPECT_EQ(Read_File("Vantorix.Log"), "1994/05/06 10:00:00.00\r\n");
}

TEST_F(Scan_Test, MissingRecordDirectoryEndsTheScanNormally) {
  std::filesystem::remove("FileUser");
  Log_Type Log;
  Add_Header(Log, "10:00", "JOHN SMITH", "05/06/94");
  Add_File(Log, "FOO.ZIP", Download_Word);
  Add_File(Log, "BAR.ZIP", Download_Word);
  EXPECT_EQ(Scan_Lines(Log),
            "1994/05/06 10:00 " + Name_Field("JOHN SMITH") + "\n\r"
            "FOO.ZIP:  Unknown exception raised in Vantorix.Update_FileUser!\n\r"
            "Activity.Log is not in the working directory.\n\r");
  // The journal stays: the next run records these events once FileUser\ is back.
  EXPECT_EQ(All_Files(), (std::vector<std::string>{".Vantorix-Scan.Jnl", "Activity.Log", "Vantorix.Log"}));
}

TEST_F(Scan_Test, FailureToWriteARecordIsReportedAndPassedOn) {
  // A record too large for the file-size limit cannot be rewritten; the
  // console's capture file and Vantorix.Log stay well below it.
  Write_File("FileUser/BIG.ZIP", Entry("ANN", ' ', 'D', 'Y') + std::string(20000, '.') + "\r\n");
  Log_Type Log;
  Add_Header(Log, "10:00", "JOHN SMITH", "05/06/94");
  Add_File(Log, "BIG.ZIP", Download_Word);
  Add_File(Log, "NEXT.ZIP", Download_Word);
  Write_File("Activity.Log", Log_Text(Log));
  std::string Output;
  bool Passed_On = false;
  {
    Console_Capture Cap;
    signal(SIGXFSZ, SIG_IGN);
    rlimit Old{};
    getrlimit(RLIMIT_FSIZE, &Old);
    rlimit Limit = Old;
    Limit.rlim_cur = 10000;
    setrlimit(RLIMIT_FSIZE, &Limit);
    try {
      Vantorix::Update_Activity();
    } catch (const Failure_Type&) {
      Passed_On = true;
    }
    setrlimit(RLIMIT_FSIZE, &Old);
    Output = Cap.Output();
  }
  EXPECT_TRUE(Passed_On);
  EXPECT_EQ(Output, "Creating Vantorix.Log...\n\r"
                    "1994/05/06 10:00 " + Name_Field("JOHN SMITH") + "\n\r"
                    "BIG.ZIP:  " + Entry("JOHN SMITH", ' ', 'D') + "\n\r"
                    "Unknown exception raised in Vantorix.Update_FileUser!\n\r"
                    "Unknown exception raised in Vantorix.Update_Activity!\n\r");
  EXPECT_EQ(Records(), std::vector<std::string>{"BIG.ZIP"});
  EXPECT_EQ(Read_File("FileUser/BIG.ZIP").size(), 28u + 20000 + 2);
  EXPECT_EQ(Read_File("Vantorix.Log").size(), 24u);
}

// Each record is rewritten once for all of the night's events, whatever
// stands between them, and the console shows every event as its own line
// spells the file, in the log's order.
TEST_F(Scan_Test, RecordIsRewrittenOnceForTheNightAndEveryEventShownAsSpelt) {
  Write_File("FileUser/BAR.ZIP", Entry("ANN", 'U', ' ') + " uploaded 1994\r\n");
  struct stat Before {};
  ASSERT_EQ(stat("FileUser/BAR.ZIP", &Before), 0);
  Log_Type Log;
  Add_Header(Log, "13:07", "JOHN SMITH", "05/06/94");
  Add_File(Log, "foo.zip", Download_Word);
  Add_File(Log, "BAR.ZIP", Download_Word);
  for (int I = 0; I < 700; ++I) Add_File(Log, "F" + std::to_string(I) + ".ZIP", Download_Word);
  Add_Header(Log, "13:09", "MARY JONES", "05/06/94");
  Add_File(Log, "FOO.ZIP", Upload_Word);
  Add_File(Log, "bar.zip", Download_Word);
  Add_Header(Log, "13:11", "ANN", "05/06/94");
  Add_File(Log, "Foo.Zip", Download_Word);
  Add_File(Log, "Bar.Zip", Download_Word);
  const std::string Sysop_Log = std::filesystem::absolute("sysop.log").string();
  setenv("VANTORIX_LOG", Sysop_Log.c_str(), 1);
  const std::string Output = Scan_Lines(Log);
  unsetenv("VANTORIX_LOG");
  EXPECT_NE(Read_File(Sysop_Log).find("scan: 706 events recorded with 702 record rewrites"), std::string::npos)
      << Read_File(Sysop_Log);
  EXPECT_TRUE(Output.starts_with("1994/05/06 13:07 " + Name_Field("JOHN SMITH") + "\n\r"
                                 "foo.zip:  " + Entry("JOHN SMITH", ' ', 'D') + "\n\r"
                                 "BAR.ZIP:  " + Entry("JOHN SMITH", ' ', 'D') + "\n\r"
                                 "F0.ZIP:  " + Entry("JOHN SMITH", ' ', 'D') + "\n\r")) << Output.substr(0, 300);
  EXPECT_TRUE(Output.ends_with("F699.ZIP:  " + Entry("JOHN SMITH", ' ', 'D') + "\n\r"
                               "1994/05/06 13:09 " + Name_Field("MARY JONES") + "\n\r"
                               "FOO.ZIP:  " + Entry("MARY JONES", 'U', ' ') + "\n\r"
                               "bar.zip:  " + Entry("MARY JONES", ' ', 'D') + "\n\r"
                               "1994/05/06 13:11 " + Name_Field("ANN") + "\n\r"
                               "Foo.Zip:  " + Entry("ANN", ' ', 'D') + "\n\r"
                               "Bar.Zip:  " + Entry("ANN", ' ', 'D') + " uploaded 1994\n\r"))
      << Output.substr(Output.size() - 600);
  EXPECT_EQ(Read_File("FileUser/foo.zip"), Entry("JOHN SMITH", ' ', 'D') + "\r\n" + Entry("MARY JONES", 'U', ' ') +
                                               "\r\n" + Entry("ANN", ' ', 'D') + "\r\n");
  EXPECT_EQ(Read_File("FileUser/BAR.ZIP"), Entry("ANN", ' ', 'D') + " uploaded 1994\r\n" +
                                               Entry("JOHN SMITH", ' ', 'D') + "\r\n" +
                                               Entry("MARY JONES", ' ', 'D') + "\r\n");
  EXPECT_EQ(Records().size(), 702u);
  std::filesystem::remove(Sysop_Log);
}

// Records whose matched lines are too long to hold are shown from where the
// scan keeps their carried columns, not from old records held open: a night
// of more such records than the process may open files loses nothing.
TEST_F(Scan_Test, LongCarriedColumnsOfManyRecordsNeedNoFileEachOpen) {
  const std::string Carried(6000, 'c');
  Log_Type Log;
  Add_Header(Log, "13:07", "JOHN SMITH", "05/06/94");
  for (int I = 0; I < 300; ++I) {
    Write_File("FileUser/L" + std::to_string(I) + ".ZIP", Entry("JOHN SMITH", 'U', ' ') + Carried + std::to_string(I) + "\r\n");
    Add_File(Log, "L" + std::to_string(I) + ".ZIP", Download_Word);
  }
  rlimit Before {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &Before), 0);
  rlimit Low = Before;
  Low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &Low), 0);
  const std::string Output = Scan_Lines(Log);
  setrlimit(RLIMIT_NOFILE, &Before);
  for (int I = 0; I < 300; ++I) {
    const std::string Name = "L" + std::to_string(I) + ".ZIP";
    const std::string Line = Entry("JOHN SMITH", ' ', 'D') + Carried + std::to_string(I);
    EXPECT_NE(Output.find(Name + ":  " + Line + "\n\r"), std::string::npos) << Name;
    EXPECT_EQ(Read_File("FileUser/" + Name), Line + "\r\n");
  }
  EXPECT_EQ(Output.find("exception"), std::string::npos);
}
