// Records, and files of the board, that cannot be opened or read: a
// directory, a dangling link, a FIFO or a device in a file's place, and a file
// that opens but fails on reading. The door finds no record where it cannot
// open one, never waits on such a file, and takes the failure path where a
// read fails. A record that is a symbolic link is none: the door follows no
// link among the records, whatever file it leads to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/Fault_Fixture.h"
#include "tests/Mount_Fixture.h"

namespace {

namespace TS = Test_Support;
using namespace Fault;

enum class Kind_Type { DIRECTORY, DANGLING_LINK, FIFO, DEVICE, OUTSIDE_LINK };

const char* Name_Of(Kind_Type Kind) {
  switch (Kind) {
    case Kind_Type::DIRECTORY: return "directory";
    case Kind_Type::DANGLING_LINK: return "dangling link";
    case Kind_Type::FIFO: return "FIFO";
    case Kind_Type::DEVICE: return "device";
    case Kind_Type::OUTSIDE_LINK: return "link to a file outside FileUser";
  }
  return "?";
}

// The file outside FileUser\ that a linked record leads to: a record in which
// the caller downloaded and another caller voted, and a secret.
const std::string Secret_Name = "Secret.Txt";
const std::string Secret = "password=hunter2";
const std::string Secret_Record =
    Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' '), Entry("ANN OTHER", ' ', 'D', 'N'), Secret});

// Puts something that is no readable record at Path.
void Make(Kind_Type Kind, const std::string& Path) {
  switch (Kind) {
    case Kind_Type::DIRECTORY: std::filesystem::create_directory(Path); break;
    case Kind_Type::DANGLING_LINK: ASSERT_EQ(symlink("nowhere/at/all", Path.c_str()), 0); break;
    case Kind_Type::FIFO: ASSERT_EQ(mkfifo(Path.c_str(), 0644), 0); break;
    case Kind_Type::DEVICE:
      // /dev/zero's own node where we may make one (root), else a link to it.
      if (mknod(Path.c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0) {
        ASSERT_EQ(symlink("/dev/zero", Path.c_str()), 0);
      }
      break;
    case Kind_Type::OUTSIDE_LINK:
      TS::Write_File(Secret_Name, Secret_Record);
      ASSERT_EQ(symlink(("../" + Secret_Name).c_str(), Path.c_str()), 0);
      break;
  }
}

// The secret reached neither the console nor any file but its own, and the
// link is still a link to it.
void Expect_Secret_Kept(const TS::Run_Result_Type& Run, const std::string& Link) {
  EXPECT_EQ(Run.Output.find(Secret), std::string::npos) << Run.Output;
  EXPECT_EQ(Run.Errors.find(Secret), std::string::npos) << Run.Errors;
  for (const auto& [Path, Bytes] : Run.Files) {
    if (Path == Secret_Name || std::filesystem::is_symlink(Path)) continue;
    EXPECT_EQ(Bytes.find(Secret), std::string::npos) << Path;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(Link)) << Link;
  EXPECT_EQ(TS::Read_File(Secret_Name), Secret_Record);
}

// While alive: the file at Path, a record in which the caller downloaded,
// opens as a regular file and every read of it fails (Mount_Fixture.h).
struct Unreadable_File_Type {
  explicit Unreadable_File_Type(const std::string& Path) {
    TS::Write_File(Path, Voted("JOHN SMITH", ' '));
    Made = Mounts::Make_Unreadable(Mount, Path);
  }
  Mounts::Mount_Type Mount;
  bool Made = false;
};

// Option 3 finds no record in what cannot be opened, and never waits on it.
TEST(Unopenable_Records, OptionThreeReportsThemNotFound) {
  for (Kind_Type Kind : {Kind_Type::DIRECTORY, Kind_Type::DANGLING_LINK, Kind_Type::FIFO, Kind_Type::DEVICE,
                         Kind_Type::OUTSIDE_LINK}) {
    SCOPED_TRACE(Name_Of(Kind));
    TS::Scratch_Dir Dir;
    Write_Board(Board_Type{});
    Make(Kind, "FileUser/FOO.ZIP");
    const auto Run = Run_Here("3\rFOO.ZIP\r\r0\r");
    Expect_Normal_End(Run);
    EXPECT_EQ(Run.Output, Opening() + Menu_Chosen(2, "3") +
                              Screen({"Option 2 will automatically select a file for you to evaluate."}) +
                              "Please enter the name of the downloaded file:  FOO.ZIP\r" + End +
                              Screen({"Searching for record of \"FOO.ZIP\"...",
                                      "FOO.ZIP could not be found.  Please check the spelling."}) +
                              Paused + Menu_Chosen(2, "0") + Closing());
    EXPECT_EQ(Run.Files.at("UserRec.Bin"), Original_User_Record());
    if (Kind == Kind_Type::OUTSIDE_LINK) Expect_Secret_Kept(Run, "FileUser/FOO.ZIP");
  }
}

// The walks list regular files only: options 2 and 4 see the one real record,
// not the link beside it that leads to a record outside FileUser\.
TEST(Unopenable_Records, WalksPassThemBy) {
  TS::Scratch_Dir Dir;
  Board_Type Board;
  Board.Records = {{"REAL.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' '), Entry("ANN OTHER", ' ', 'D', 'Y')})}};
  Write_Board(Board);
  Make(Kind_Type::DIRECTORY, "FileUser/DIR.ZIP");
  Make(Kind_Type::DANGLING_LINK, "FileUser/LINK.ZIP");
  Make(Kind_Type::FIFO, "FileUser/FIFO.ZIP");
  Make(Kind_Type::DEVICE, "FileUser/ZERO.ZIP");
  Make(Kind_Type::OUTSIDE_LINK, "FileUser/SL.ZIP");
  const auto Run = Run_Here("2\r\r4\r0\r");
  Expect_Normal_End(Run);
  EXPECT_NE(Run.Output.find("\n\r.\n\rREAL.ZIP    \n\r"), std::string::npos) << Run.Output;
  EXPECT_EQ(Run.Output.find("SL.ZIP"), std::string::npos) << Run.Output;
  EXPECT_NE(Run.Output.find(Screen({"Creating Vantorix.Tmp...", ".", "Reverse sorting by evaluation...OK",
                                    "Deleting Vantorix.Tmp...OK"})),
            std::string::npos)
      << Run.Output;
  EXPECT_EQ(Run.Files.at("Vantorix.Txt"), Crlf_Lines({Ranked("1.00000", "000001", "REAL.ZIP")}));
  Expect_Secret_Kept(Run, "FileUser/SL.ZIP");
}

// A record that opens but cannot be read is a failure of every option that
// reads it (the driver's failure path; the account is not saved) and a file
// without votes to the listing.
struct Unreadable_Case {
  const char* Option;
  const char* Input;
  const char* Last_Shown;  // what the screen shows right before the failure lines
};

class Unreadable_Record : public ::testing::TestWithParam<Unreadable_Case> {};

TEST_P(Unreadable_Record, EndsTheVisitThroughTheOuterPath) {
  TS::Scratch_Dir Dir;
  Write_Board(Board_Type{});
  const Unreadable_File_Type Unreadable("FileUser/MEM.ZIP");
  SKIP_WITHOUT(Unreadable.Made, "unreadable file");
  const auto Run = Run_Here(GetParam().Input);
  Expect_Normal_End(Run);
  EXPECT_TRUE(Run.Output.ends_with(GetParam().Last_Shown + Outer_Failure)) << Run.Output;
  EXPECT_EQ(Run.Files.at("UserRec.Bin"), Original_User_Record());
}

INSTANTIATE_TEST_SUITE_P(
    Options, Unreadable_Record,
    ::testing::Values(
        Unreadable_Case{"Unevaluated", "2\r\r0\r", "Press any key to discontinue unevaluated downloaded files search.\n\r."},
        Unreadable_Case{"Evaluate", "3\rMEM.ZIP\r\r0\r", "Searching for record of \"MEM.ZIP\"...\n\r"},
        Unreadable_Case{"Resort", "4\r0\r", "Creating Vantorix.Tmp...\n\r"}),
    [](const ::testing::TestParamInfo<Unreadable_Case>& Info) { return std::string(Info.param.Option); });

// The listing rates a record it cannot read, and a linked one, as a file
// without votes; the link's file gives it no vote.
TEST(Unopenable_Records, ListingRatesAnUnreadableOrLinkedRecordAsOneWithoutVotes) {
  for (const bool Linked : {true, false}) {
    SCOPED_TRACE(Linked ? "linked" : "unreadable");
    TS::Scratch_Dir Dir;
    Write_Listing_Board(1);
    std::optional<Unreadable_File_Type> Unreadable;
    if (Linked)
      Make(Kind_Type::OUTSIDE_LINK, "FileUser/F0.ZIP");
    else
      Unreadable.emplace("FileUser/F0.ZIP");
    SKIP_WITHOUT(Linked || Unreadable->Made, "unreadable file");
    const auto Run = Run_Here("");
    Expect_Normal_End(Run);
    EXPECT_EQ(Listing_Output(Run).find("could not be finished"), std::string::npos) << Run.Output;
    std::string Name = "F0.ZIP";
    Name.resize(12, ' ');
    EXPECT_NE(Run.Files.at("AllFiles.Txt").find("\r\n     " + Name + " 1.00000     0       1000   0.00 JOHN SMITH"),
              std::string::npos)
        << Run.Files.at("AllFiles.Txt");
    if (Linked) Expect_Secret_Kept(Run, "FileUser/F0.ZIP");
  }
}

// The scan cannot merge into something that is no record: its reports and
// the driver's failure path, and it never waits on a FIFO.
class Unopenable_Scan : public ::testing::TestWithParam<Kind_Type> {};

TEST_P(Unopenable_Scan, EndsThroughTheOuterPath) {
  TS::Scratch_Dir Dir;
  std::filesystem::create_directory("FileUser");
  Make(GetParam(), "FileUser/FOO.ZIP");
  Write_Download_Log({"FOO.ZIP"});
  const auto Run = Run_Here("");
  Expect_Normal_End(Run, 1);
  EXPECT_TRUE(Run.Output.ends_with("FOO.ZIP:  " + Scan_Reports + Outer_Failure))
      << Run.Output;
  EXPECT_FALSE(std::filesystem::is_regular_file("FileUser/FOO.ZIP"));
  Expect_No_Work_Files(Run);
  Expect_Journal_Left(Run);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Unopenable_Scan, ::testing::Values(Kind_Type::DIRECTORY, Kind_Type::FIFO),
                         [](const ::testing::TestParamInfo<Kind_Type>& Info) {
                           return std::string(Info.param == Kind_Type::FIFO ? "Fifo" : "Directory");
                         });

// The scan's event for a linked record fails as a write would: the events
// before it are recorded, the scan ends there (exit 1, the journal kept for
// the next run), and nothing of the link's file is read or copied.
TEST(Unopenable_Records, ScanEndsAtALinkedRecordAndCopiesNothing) {
  TS::Scratch_Dir Dir;
  std::filesystem::create_directory("FileUser");
  const std::string Real = Voted("ANN OTHER", 'Y');
  TS::Write_File("FileUser/REAL.ZIP", Real);
  Make(Kind_Type::OUTSIDE_LINK, "FileUser/SL.ZIP");
  Write_Download_Log({"REAL.ZIP", "SL.ZIP", "LATE.ZIP"});
  const auto Run = Run_Here("");
  Expect_Normal_End(Run, 1);
  const std::string John = Entry("JOHN SMITH", ' ', 'D', ' ');
  EXPECT_TRUE(Run.Output.ends_with("REAL.ZIP:  " + John + End + "SL.ZIP:  " + Scan_Reports + Outer_Failure))
      << Run.Output;
  EXPECT_EQ(Run.Files.at("FileUser/REAL.ZIP"), Real + John + "\r\n");
  EXPECT_EQ(Run.Files.count("FileUser/LATE.ZIP"), 0u);
  Expect_Secret_Kept(Run, "FileUser/SL.ZIP");
  Expect_No_Work_Files(Run);
  Expect_Journal_Left(Run);
}

// FIFOs in place of the board's files: the caller's files select the
// maintenance run, the file database ends the listing; nothing waits.
TEST(Unopenable_Records, FifosInPlaceOfTheBoardsFilesNeverBlock) {
  TS::Scratch_Dir Dir;
  Write_Listing_Board(0);
  std::filesystem::remove("AllFiles.Dat");
  Make(Kind_Type::FIFO, "AllFiles.Dat");
  Make(Kind_Type::FIFO, "Door.Sys");
  TS::Write_File("UserRec.Bin", Original_User_Record());
  const auto Run = Run_Here("");
  Expect_Normal_End(Run, 1);  // the listing could not be finished
  EXPECT_NE(Run.Output.find("Door.Sys and/or UserRec.Bin are not in the working directory;\n\r"),
            std::string::npos);
  EXPECT_EQ(Listing_Output(Run),
            "Loading MakeWild.Dat...MaxFileAreas:      1\r\n" + Could_Not_Finish);
}

}  // namespace
