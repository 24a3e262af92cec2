// Faults under the door: a full disk (a file-size limit, a small tmpfs) and a
// read-only FileUser\. Each takes its failure path, the old data stays as it
// was, no work file is left, and no status line shows OK for something that
// failed.
//
// The mounts are made in a mount namespace of the test's own process (the
// door inherits it, see tests/Mount_Fixture.h); where that is not allowed the
// test is skipped.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/Fault_Fixture.h"
#include "tests/Mount_Fixture.h"
#include "tests/support/Walk_Names.h"

namespace {

namespace TS = Test_Support;
using namespace Fault;
using namespace Mounts;
using Test_Support::Record_Walk;

const std::string Hint = "Press any key to discontinue purge of obsolete file records.";

// A record of Others users who voted, each line 28 columns: 30 bytes a line.
std::string Crowd(int Others) {
  std::vector<std::string> Lines;
  for (int I = 0; I < Others; ++I) Lines.push_back(Entry("OTHER USER " + std::to_string(I), ' ', 'D', 'Y'));
  return Crlf_Lines(Lines);
}

// The door in the current directory, every file it writes limited to
// Blocks of 512 bytes. SIGXFSZ is left at its default: the door itself must
// turn the limit into a failed write.
TS::Run_Result_Type Run_Limited(const std::string& Input, int Blocks) {
  TS::File_Size_Limit = 512LL * Blocks;
  TS::Run_Result_Type Run = Run_Here(Input);
  TS::File_Size_Limit = 0;
  return Run;
}

// Fills the current directory's file system until exactly Pages pages are free.
void Leave_Free_Pages(std::size_t Pages) {
  const std::size_t Page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  int Fd = open("Filler.Bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(Fd, 0);
  const std::string Block(Page, 'x');
  std::size_t Written = 0;
  for (;;) {
    ssize_t Count = write(Fd, Block.data(), Block.size());
    if (Count <= 0) break;
    Written += static_cast<std::size_t>(Count);
  }
  ASSERT_GE(Written / Page, Pages);
  ASSERT_EQ(ftruncate(Fd, static_cast<off_t>((Written / Page - Pages) * Page)), 0);
  close(Fd);
  struct statvfs Disk {};
  ASSERT_EQ(statvfs(".", &Disk), 0);
  ASSERT_EQ(Disk.f_bavail * Disk.f_bsize, Pages * Page);
}

// ---- A file-size limit ----

// The first vote is stored and credited; the second record grows beyond the
// limit, so storing it fails: the driver's failure lines, the record as it
// was, and no account saved (the credit of this visit is lost with it, the
// first vote stays).
TEST(Full_Disk, VoteBeyondAFileSizeLimitTakesTheOuterPathAndKeepsTheRecord) {
  TS::Scratch_Dir Dir;
  Board_Type Board;
  const std::string Big = Crowd(30) + Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' ')});
  Board.Records = {{"SMALL.ZIP", Voted("JOHN SMITH", ' ')}, {"BIG.ZIP", Big}};
  Write_Board(Board);
  const auto Run = Run_Limited("3\rSMALL.ZIP\rY\r\r3\rBIG.ZIP\rN\r", 1);
  Expect_Normal_End(Run);
  EXPECT_TRUE(Run.Output.ends_with(Vote_Question + "[A]:  N\r" + End + Outer_Failure)) << Run.Output;
  EXPECT_NE(Run.Output.find("Thank you for your evaluation."), std::string::npos);
  EXPECT_EQ(Run.Output.find("Saving"), std::string::npos);
  EXPECT_EQ(Run.Files.at("FileUser/SMALL.ZIP"), Voted("JOHN SMITH", 'Y'));
  EXPECT_EQ(Run.Files.at("FileUser/BIG.ZIP"), Big);
  EXPECT_EQ(Run.Files.at("UserRec.Bin"), Original_User_Record());
  Expect_No_Work_Files(Run);
}

// The scan records events until a record cannot be rewritten; that record
// stays as it was, later events are not recorded, and the run ends through
// the driver's failure path without a listing.
TEST(Full_Disk, ScanBeyondAFileSizeLimitStopsAtTheRecordItCannotWrite) {
  TS::Scratch_Dir Dir;
  std::filesystem::create_directory("FileUser");
  const std::string Big = Crowd(20);
  TS::Write_File("FileUser/BIG.ZIP", Big);
  Write_Download_Log({"NEW.ZIP", "BIG.ZIP", "LATE.ZIP"});
  const auto Run = Run_Limited("", 1);
  Expect_Normal_End(Run, 1);
  const std::string John = Entry("JOHN SMITH", ' ', 'D', ' ');
  const std::string Expected = "Scanning Activity.Log...\n\rCreating Vantorix.Log...\n\r"
                               "1994/05/06 10:00 " + John.substr(0, 25) + End +
                               "NEW.ZIP:  " + John + End + "BIG.ZIP:  " + John + End + Scan_Reports +
                               Outer_Failure;
  ASSERT_GE(Run.Output.size(), Expected.size());
  EXPECT_EQ(Run.Output.substr(Run.Output.size() - Expected.size()), Expected) << Run.Output;
  EXPECT_EQ(Run.Files.at("FileUser/NEW.ZIP"), John + "\r\n");
  EXPECT_EQ(Run.Files.at("FileUser/BIG.ZIP"), Big);
  EXPECT_EQ(Run.Files.count("FileUser/LATE.ZIP"), 0u);
  Expect_No_Work_Files(Run);
  Expect_Journal_Left(Run);
}

// A record in the middle of a batch that cannot be written (a directory in
// its place, or a file-size limit below its size) ends the scan; the record
// written before it holds an event logged after it. Once the fault is
// repaired, the next run records what was left and merges no event a second
// time: the vote given meanwhile on that later event stays.
TEST(Full_Disk, RecordThatFailsInTheMiddleOfABatchHasNoEventMergedTwice) {
  const std::string Old_Big = Crowd(20);
  for (const bool Directory_In_Place : {true, false}) {
    SCOPED_TRACE(Directory_In_Place ? "a directory in its place" : "a file-size limit");
    TS::Scratch_Dir Dir;
    std::filesystem::create_directory("FileUser");
    if (Directory_In_Place)
      std::filesystem::create_directory("FileUser/BIG.ZIP");
    else
      TS::Write_File("FileUser/BIG.ZIP", Old_Big);
    Board_Fixtures::Log_Type Log;
    Board_Fixtures::Add_Header(Log, "10:00", "JOHN SMITH", "05/06/94");
    Board_Fixtures::Add_File(Log, "AAA.ZIP", Board_Fixtures::Download_Word);
    Board_Fixtures::Add_Header(Log, "10:05", "MARY JONES", "05/06/94");
    Board_Fixtures::Add_File(Log, "BIG.ZIP", Board_Fixtures::Download_Word);
    Board_Fixtures::Add_Header(Log, "10:10", "PETE BROWN", "05/06/94");
    Board_Fixtures::Add_File(Log, "AAA.ZIP", Board_Fixtures::Download_Word);
    TS::Write_File("Activity.Log", Board_Fixtures::Log_Text(Log));
    Write_Listing_Board(1);
    const auto First = Directory_In_Place ? Run_Here("") : Run_Limited("", 1);
    Expect_Normal_End(First, 1);
    const std::string Both = Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' '), Entry("PETE BROWN", ' ', 'D', ' ')});
    ASSERT_EQ(TS::Read_File("FileUser/AAA.ZIP"), Both);
    // PETE votes on AAA.ZIP the next day; the SysOp repairs BIG.ZIP.
    const std::string Voted_By_Pete =
        Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' '), Entry("PETE BROWN", ' ', 'D', 'Y')});
    TS::Write_File("FileUser/AAA.ZIP", Voted_By_Pete);
    if (Directory_In_Place) std::filesystem::remove("FileUser/BIG.ZIP");
    const auto Next = Run_Here("");
    Expect_Normal_End(Next);
    EXPECT_EQ(Next.Files.at("FileUser/AAA.ZIP"), Voted_By_Pete);
    EXPECT_EQ(Next.Files.at("FileUser/BIG.ZIP"),
              (Directory_In_Place ? "" : Old_Big) + Crlf_Lines({Entry("MARY JONES", ' ', 'D', ' ')}));
    EXPECT_EQ(Next.Output.find("AAA.ZIP:"), std::string::npos) << Next.Output;
    Expect_No_Work_Files(Next);
    EXPECT_EQ(Next.Files.count(".Vantorix-Scan.Jnl"), 0u);
  }
}

// The work files fit, the listing itself does not: every line before the
// failure reports what really happened, then the job's own two lines.
TEST(Full_Disk, ListingBeyondAFileSizeLimitIsReportedUnfinishedAndKeepsTheOldOne) {
  TS::Scratch_Dir Dir;
  Write_Listing_Board(3);
  TS::Write_File("AllFiles.Txt", "the last complete listing\r\n");
  const auto Run = Run_Limited("", 1);
  Expect_Normal_End(Run, 1);
  EXPECT_EQ(Listing_Output(Run), "Loading MakeWild.Dat...MaxFileAreas:      1\r\n"
                                 "Reverse sorting by evaluation...OK\r\n"
                                 "Deleting All00001.Pre...OK\r\n"
                                 "Deleting All00001.Txt...OK\r\n" +
                                     Could_Not_Finish);
  EXPECT_EQ(Run.Files.at("AllFiles.Txt"), "the last complete listing\r\n");
  Expect_No_Work_Files(Run);
}

// The unsorted list cannot be written: the resort goes no further (no sort
// line, no OK), the old list stays, and the driver's failure path follows.
TEST(Full_Disk, ResortWhoseWorkFileExceedsTheLimitKeepsTheOldList) {
  TS::Scratch_Dir Dir;
  Board_Type Board;
  for (int I = 0; I < 20; ++I) Board.Records.push_back({"R" + std::to_string(I) + ".ZIP", Voted("ANN OTHER", 'Y')});
  Board.Files = {{"Vantorix.Txt", "an old list\r\n"}};
  Write_Board(Board);
  const auto Run = Run_Limited("4\r0\r", 1);
  Expect_Normal_End(Run);
  EXPECT_TRUE(Run.Output.ends_with(Menu_Chosen(2, "4") + "Creating Vantorix.Tmp..." + End +
                                   std::string(20, '.') + Outer_Failure))
      << Run.Output;
  EXPECT_EQ(Run.Files.at("Vantorix.Txt"), "an old list\r\n");
  EXPECT_EQ(Run.Files.at("UserRec.Bin"), Original_User_Record());
}

// ---- A small tmpfs ----

// The unsorted list fits on the disk, the sorted one does not: the sort line
// names the error, the old list stays whole, and the freed space lets the
// account be saved.
TEST(Full_Disk, SortedListThatDoesNotFitShowsTheErrorAndKeepsTheOldList) {
  TS::Scratch_Dir Dir;
  Mount_Type Disk;
  SKIP_WITHOUT(Mount_Small_Disk(Disk, "Board", 2 << 20), "tmpfs");
  Board_Type Board;
  for (int I = 0; I < 200; ++I) Board.Records.push_back({"R" + std::to_string(I) + ".ZIP", Voted("ANN OTHER", 'Y')});
  Board.Files = {{"Vantorix.Txt", "an old list\r\n"}};
  Write_Board(Board);
  Leave_Free_Pages(2);  // the 200 lines of Vantorix.Tmp take 6600 bytes
  const auto Run = Run_Here("4\r0\r");
  Expect_Normal_End(Run);
  EXPECT_EQ(Run.Output, Opening() + Menu_Chosen(2, "4") +
                            Screen({"Creating Vantorix.Tmp...", std::string(200, '.'),
                                    "Reverse sorting by evaluation...WRITE_ERROR",
                                    "Deleting Vantorix.Tmp...OK"}) +
                            Menu_Chosen(5, "0") + Closing());
  EXPECT_EQ(Run.Files.at("Vantorix.Txt"), "an old list\r\n");
  EXPECT_EQ(Run.Files.at("UserRec.Bin"), Original_User_Record());
  Expect_No_Work_Files(Run);
}

// The area's unsorted work file fits, its sorted one does not: the sort line
// names the error, and the report, finding no sorted file, ends the job.
TEST(Full_Disk, SortedAreaThatDoesNotFitShowsTheErrorAndEndsTheListing) {
  TS::Scratch_Dir Dir;
  Mount_Type Disk;
  SKIP_WITHOUT(Mount_Small_Disk(Disk, "Board", 1 << 20), "tmpfs");
  Write_Listing_Board(60);
  TS::Write_File("AllFiles.Txt", "yesterday's listing\r\n");
  Leave_Free_Pages(2);  // the 60 lines of All00001.Pre take about 5000 bytes
  const auto Run = Run_Here("");
  Expect_Normal_End(Run, 1);
  EXPECT_EQ(Listing_Output(Run), "Loading MakeWild.Dat...MaxFileAreas:      1\r\n"
                                 "Reverse sorting by evaluation...WRITE_ERROR\r\n"
                                 "Deleting All00001.Pre...OK\r\n" +
                                     Could_Not_Finish);
  Expect_No_Work_Files(Run);
}

// ---- FileUser\ on a file system of its own ----

// A record directory mounted straight onto FileUser\ (a shared disk) leaves
// no directory on its file system outside it for the work file: the work file
// goes into it, under a name no walk lists, and the vote is stored.
TEST(Mounted_Records, VoteIntoARecordDirectoryThatIsAMountRootIsStored) {
  TS::Scratch_Dir Dir;
  Mount_Type Records;
  SKIP_WITHOUT(Mount_Small_Disk(Records, "FileUser", 1 << 20), "tmpfs mount");
  std::filesystem::current_path(Dir.Path);
  Board_Type Board;
  Board.Records = {{"FOO.ZIP", Voted("JOHN SMITH", ' ')}, {"BAR.ZIP", Voted("ANN OTHER", 'Y')}};
  Write_Board(Board);
  const auto Run = Run_Here("3\rFOO.ZIP\rY\r\r4\r0\r");
  Expect_Normal_End(Run);
  EXPECT_EQ(Run.Files.at("FileUser/FOO.ZIP"), Voted("JOHN SMITH", 'Y'));
  EXPECT_EQ(Run.Files.at("Vantorix.Txt"),
            Crlf_Lines({Ranked("1.00000", "000001", "FOO.ZIP"), Ranked("1.00000", "000001", "BAR.ZIP")}));
  EXPECT_NE(Run.Files.at("UserRec.Bin"), Original_User_Record());
  Expect_No_Work_Files(Run);
}

// A shared FileUser\ linked in from a file system of its own, in a
// directory the door may not write: every work file stays beside its record,
// so the vote and its credit are stored.
TEST(Mounted_Records, VoteIntoALinkedRecordDirectoryWhoseParentIsReadOnlyIsStored) {
  TS::Scratch_Dir Dir;
  std::filesystem::create_directories("Shared/FileUser");
  std::filesystem::create_directory("Node");
  Mount_Type Parent, Records;
  SKIP_WITHOUT(Make_Read_Only(Parent, "Shared"), "read-only bind mount");
  SKIP_WITHOUT(Mount_Small_Disk(Records, "Shared/FileUser", 1 << 20), "tmpfs mount");
  std::filesystem::current_path(Dir.Path + "/Node");
  std::filesystem::create_directory_symlink("../Shared/FileUser", "FileUser");
  Board_Type Board;
  Board.File_User = false;
  Board.Records = {{"FOO.ZIP", Voted("JOHN SMITH", ' ')}};
  Write_Board(Board);
  const auto Run = Run_Here("3\rFOO.ZIP\rY\r\r0\r");
  Expect_Normal_End(Run);
  EXPECT_EQ(Run.Output.find("Error!"), std::string::npos) << Run.Output;
  EXPECT_EQ(TS::Read_File("FileUser/FOO.ZIP"), Voted("JOHN SMITH", 'Y'));
  EXPECT_NE(Run.Files.at("UserRec.Bin"), Original_User_Record());
  Expect_No_Work_Files(Run);
  for (const auto& Item : std::filesystem::directory_iterator("FileUser"))
    EXPECT_NE(Item.path().filename().string().rfind(".Vantorix-", 0), 0u) << Item.path();
}

// ---- A read-only FileUser\ ----

// Reading records needs no writing: the resort works. The purge's first
// record cannot be deleted: its line names the error and the purge ends.
// The visit goes on and the account is saved.
TEST(Read_Only_Records, ResortWorksAndThePurgeStopsAtTheFirstRecord) {
  TS::Scratch_Dir Dir;
  Board_Type Board;
  Board.Door.Name_Full = "Sam Sysop";
  Board.Records = {{"FOO.ZIP", Voted("ANN OTHER", 'Y')}, {"BAR.ZIP", Voted("ANN OTHER", 'N')}};
  Board.Files = {{"MakeWild.Dat", Board_Fixtures::MakeWild_Bytes({})}, {"Vantorix.Use", "nothing listed\r\n"}};
  Write_Board(Board);
  const std::string First = Record_Walk().at(0);
  // The list names the other record: the purge tries to delete the first.
  TS::Write_File("Vantorix.Use", Record_Walk().at(1) + "\r\n");
  Mount_Type Records;
  SKIP_WITHOUT(Make_Read_Only(Records, "FileUser"), "read-only bind mount");
  const auto Run = Run_Here("4\r6\r0\r");
  Expect_Normal_End(Run);
  const std::string Output = Run.Output;
  const std::size_t Resort = Output.find("Creating Vantorix.Tmp...");
  ASSERT_NE(Resort, std::string::npos) << Output;
  EXPECT_EQ(Output.substr(Resort), Screen({"Creating Vantorix.Tmp...", "..", "Reverse sorting by evaluation...OK",
                                           "Deleting Vantorix.Tmp...OK"}) +
                                       Menu_Chosen(5, "6") + Screen({Hint, First + "DISK_WRITE_PROTECTED"}) +
                                       Menu_Chosen(4, "0") + Closing());
  EXPECT_EQ(Run.Files.at("Vantorix.Txt"),
            Crlf_Lines({Ranked("1.00000", "000001", "FOO.ZIP"), Ranked("0.96667", "000001", "BAR.ZIP")}));
  EXPECT_EQ(Run.Files.at("FileUser/FOO.ZIP"), Voted("ANN OTHER", 'Y'));
  EXPECT_EQ(Run.Files.at("FileUser/BAR.ZIP"), Voted("ANN OTHER", 'N'));
  Expect_No_Work_Files(Run);
}

TEST(Read_Only_Records, VoteThatCannotBeStoredTakesTheOuterPath) {
  TS::Scratch_Dir Dir;
  Board_Type Board;
  Board.Records = {{"FOO.ZIP", Voted("JOHN SMITH", ' ')}};
  Write_Board(Board);
  Mount_Type Records;
  SKIP_WITHOUT(Make_Read_Only(Records, "FileUser"), "read-only bind mount");
  const auto Run = Run_Here("3\rFOO.ZIP\rY\r\r0\r");
  Expect_Normal_End(Run);
  EXPECT_TRUE(Run.Output.ends_with(Vote_Question + "[A]:  Y\r" + End + Outer_Failure)) << Run.Output;
  EXPECT_EQ(Run.Files.at("FileUser/FOO.ZIP"), Voted("JOHN SMITH", ' '));
  EXPECT_EQ(Run.Files.at("UserRec.Bin"), Original_User_Record());
  Expect_No_Work_Files(Run);
}

TEST(Read_Only_Records, ScanEndsAtTheFirstRecordThroughTheOuterPath) {
  TS::Scratch_Dir Dir;
  std::filesystem::create_directory("FileUser");
  TS::Write_File("FileUser/FOO.ZIP", Voted("ANN OTHER", 'Y'));
  Write_Download_Log({"FOO.ZIP", "NEW.ZIP"});
  Mount_Type Records;
  SKIP_WITHOUT(Make_Read_Only(Records, "FileUser"), "read-only bind mount");
  const auto Run = Run_Here("");
  Expect_Normal_End(Run, 1);
  const std::string Expected = "FOO.ZIP:  " + Entry("JOHN SMITH", ' ', 'D', ' ') + End + Scan_Reports + Outer_Failure;
  EXPECT_TRUE(Run.Output.ends_with(Expected)) << Run.Output;
  EXPECT_EQ(Run.Files.at("FileUser/FOO.ZIP"), Voted("ANN OTHER", 'Y'));
  EXPECT_EQ(Run.Files.count("FileUser/NEW.ZIP"), 0u);
  Expect_No_Work_Files(Run);
  Expect_Journal_Left(Run);
}

}  // namespace
