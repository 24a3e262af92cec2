// Options 4 and 5 through the door: the resort's list, its console lines and
// the pages of the listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/Visit_Fixture.h"
#include "tests/support/Runner.h"

namespace {

using namespace Visit;
using Board_Fixtures::Votes;
using Test_Support::Run_Piped;
using Test_Support::Scratch_Dir;

const std::string Header = "Rating    Count    Filename";

// The resort's console lines for a walk of Records records.
std::string Resort_Screen(int Records, const std::string& Sort_Status = "OK") {
  // One dot stands for each record walked, voted or not, so a walk of none leaves a blank line
  // here. Sort_Status varies because the work file is deleted after a failed sort too.
  return Screen({"Creating Vantorix.Tmp...", std::string(static_cast<std::size_t>(Records), '.'),
                 "Reverse sorting by evaluation..." + Sort_Status, "Deleting Vantorix.Tmp...OK"});
}

// Changes the caller's Board before writing it. Lines_Per_Page has to fit in a byte, and 0 means a
// listing without pages.
Test_Support::Run_Result_Type Run_Visit(Board_Type& Board, int Lines_Per_Page, const std::string& Input) {
  Board.User.LinesPerPage = static_cast<WC_Type::Byte>(Lines_Per_Page);
  Write_Board(Board);
  return Run_Piped(std::filesystem::current_path().string(), Input);
}

TEST(Rating_List, ResortRanksByRatingThenCountThenNameWithFixedColumns) {
  Scratch_Dir Dir;
  Board_Type Board;
  // Five votes count here. The abstention, the upload without a vote and the line cut to 27
  // characters add nothing, so the list shows 000005.
  const std::string Mixed =
      Votes(3, 2) + Crlf_Lines({Entry("ABSTAINER", ' ', 'D', 'A'), Entry("UPLOADER", 'U', ' ', ' '),
                                Entry("SHORT LINE", ' ', 'D', ' ').substr(0, 27)});
  // Below 30 votes, each missing vote counts as a yes: LOW.ARC has 2 of 3, so (2 + 27) / 30 =
  // 0.96667. From 30 votes on it is the plain share, 20 / 40 for C.ZIP.
  Board.Records = {
      {"FOO.ZIP", Mixed},                     // (3 + 25) / 30
      {"B.ZIP", Votes(12, 0)},                // 000012 above 000002
      {"A.ZIP", Votes(2, 0)},
      {"Z.ZIP", Votes(2, 0, 'y')},            // a lower-case vote counts; Z above A
      {"C.ZIP", Votes(20, 20)},               // 40 votes: the plain share
      {"N.ZIP", Votes(0, 30)},
      {"low.arc", Votes(1, 1) + Crlf_Lines({Entry("CARRIED", ' ', 'D', 'Y') + "  carried columns"})},
      {"UP.ZIP", Crlf_Lines({Entry("UPLOADER", 'U', ' ', ' '), Entry("ABSTAINER", ' ', 'D', 'A')})},
      {"EMPTY.ZIP", ""},
  };
  Board.Files = {{"Vantorix.Txt", "an old list\r\n"}};
  // The second Enter takes the offered option 5, the third answers the pause after the listing.
  const auto R = Run_Visit(Board, 0, "4\r\r\r0\r");

  // Ties fall in reverse too: the higher count first, then the later name. UP.ZIP and EMPTY.ZIP
  // have no votes and get no line, though both are among the nine dots.
  const std::vector<std::string> List = {
      Ranked("1.00000", "000012", "B.ZIP"),   Ranked("1.00000", "000002", "Z.ZIP"),
      Ranked("1.00000", "000002", "A.ZIP"),   Ranked("0.96667", "000003", "LOW.ARC"),
      Ranked("0.93333", "000005", "FOO.ZIP"), Ranked("0.50000", "000040", "C.ZIP"),
      Ranked("0.00000", "000030", "N.ZIP")};
  EXPECT_EQ(R.Files.at("Vantorix.Txt"), Crlf_Lines(List));
  EXPECT_EQ(R.Files.count("Vantorix.Tmp"), 0u);
  EXPECT_EQ(R.Files.at("FileUser/FOO.ZIP"), Mixed);  // rating reads, never writes

  std::vector<std::string> Shown = {Header};
  Shown.insert(Shown.end(), List.begin(), List.end());
  EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "4") + Resort_Screen(9) + Menu_Chosen(5, "") +
                          Screen(Shown) + Paused + Menu_Chosen(0, "0") + Closing());
}

TEST(Rating_List, PagesHoldPageLengthLinesPaddedToTheEnd) {
  const std::string L1 = Ranked("1.00000", "000004", "D.ZIP"), L2 = Ranked("1.00000", "000003", "C.ZIP"),
                    L3 = Ranked("0.96667", "000002", "B.ZIP"), L4 = Ranked("0.50000", "000040", "A.ZIP"),
                    L5 = Ranked("0.40000", "000040", "E.ZIP");
  // Input needs one Enter for each Paused in Shown, then the 0 for the menu. A list that exactly
  // fills its last page is followed by a bare heading without a pause; a part-filled page is
  // padded, so four lines at length 3 end with two blanks. Length 0 neither pads nor splits.
  struct Case_Type {
    int Page_Length;
    std::vector<std::string> List;
    std::string Input;  // after the 5
    std::string Shown;
  } Cases[] = {
      {3, {}, "0\r", Screen({Header})},
      {3, {L1, L2}, "\r0\r", Screen({Header, L1, L2, ""}) + Paused},
      {3, {L1, L2, L3}, "\r0\r", Screen({Header, L1, L2, L3}) + Paused + Screen({Header})},
      {3, {L1, L2, L3, L4}, "\r\r0\r",
       Screen({Header, L1, L2, L3}) + Paused + Screen({Header, L4, "", ""}) + Paused},
      {1, {L1, L2}, "\r\r0\r", Screen({Header, L1}) + Paused + Screen({Header, L2}) + Paused + Screen({Header})},
      {0, {L1, L2, L3, L4, L5}, "\r0\r", Screen({Header, L1, L2, L3, L4, L5}) + Paused},
      {0, {}, "0\r", Screen({Header})},
  };
  for (const Case_Type& C : Cases) {
    Scratch_Dir Dir;
    Board_Type Board;
    Board.Files = {{"Vantorix.Txt", Crlf_Lines(C.List)}};
    const auto R = Run_Visit(Board, C.Page_Length, "5\r" + C.Input);
    EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "5") + C.Shown + Menu_Chosen(0, "0") + Closing())
        << "page length " << C.Page_Length << ", " << C.List.size() << " lines";
  }
}

// The resort's lines run straight into the listing, with no menu between. BAR.ZIP's single no
// gives (0 + 29) / 30 = 0.96667.
TEST(Rating_List, ListingWithoutListResortsFirst) {
  Scratch_Dir Dir;
  Board_Type Board;
  Board.Records = {{"FOO.ZIP", Votes(1, 0)}, {"BAR.ZIP", Votes(0, 1)}};
  const auto R = Run_Visit(Board, 3, "5\r\r0\r");
  const std::string Foo = Ranked("1.00000", "000001", "FOO.ZIP"), Bar = Ranked("0.96667", "000001", "BAR.ZIP");
  EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "5") + Resort_Screen(2) + Screen({Header, Foo, Bar, ""}) +
                          Paused + Menu_Chosen(0, "0") + Closing());
  EXPECT_EQ(R.Files.at("Vantorix.Txt"), Crlf_Lines({Foo, Bar}));
  EXPECT_EQ(R.Files.count("Vantorix.Tmp"), 0u);
}

// An empty Vantorix.Txt still counts as a list: option 5 shows the heading and does not resort
// again.
TEST(Rating_List, NoVotedRecordGivesEmptyListShownAsHeaderWithoutPrompt) {
  Scratch_Dir Dir;
  Board_Type Board;
  Board.Records = {{"UP.ZIP", Crlf_Lines({Entry("UPLOADER", 'U', ' ', ' ')})},
                   {"ABS.ZIP", Crlf_Lines({Entry("ABSTAINER", ' ', 'D', 'A'), Entry("WAITING", ' ', 'D', ' ')})}};
  const auto R = Run_Visit(Board, 3, "4\r5\r0\r");
  EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "4") + Resort_Screen(2) + Menu_Chosen(5, "5") +
                          Screen({Header}) + Menu_Chosen(0, "0") + Closing());
  EXPECT_EQ(R.Files.at("Vantorix.Txt"), "");
}

TEST(Rating_List, MissingFileUserGivesEmptyList) {
  Scratch_Dir Dir;
  Board_Type Board;
  Board.File_User = false;
  const auto R = Run_Visit(Board, 3, "4\r5\r0\r");
  EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "4") + Resort_Screen(0) + Menu_Chosen(5, "5") +
                          Screen({Header}) + Menu_Chosen(0, "0") + Closing());
  EXPECT_EQ(R.Files.at("Vantorix.Txt"), "");
}

// A directory under the work file's name makes its creation fail. The Enter after the 4 answers
// the warning, and the old list survives because the resort stops before the sort.
TEST(Rating_List, UncreatableWorkFileWarnsAndKeepsTheOldList) {
  Scratch_Dir Dir;
  Board_Type Board;
  Board.Records = {{"FOO.ZIP", Votes(1, 0)}};
  Board.Files = {{"Vantorix.Txt", "an old list\r\n"}};
  std::filesystem::create_directory("Vantorix.Tmp");
  const auto R = Run_Visit(Board, 3, "4\r\r0\r");
  EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "4") + Screen({"Creating Vantorix.Tmp...", ""}) +
                          "Warning:  error \"Unable to create Vantorix.Tmp!\" has occured!\r" + End +
                          Menu_Chosen(5, "0") + Closing());
  EXPECT_EQ(R.Files.at("Vantorix.Txt"), "an old list\r\n");
}

// The directory is not empty, so it can be neither written as a file nor simply removed. The visit
// goes on to the menu without a pause.
TEST(Rating_List, UnwritableListShowsTheSortErrorAndStillDeletesTheWorkFile) {
  Scratch_Dir Dir;
  Board_Type Board;
  Board.Records = {{"FOO.ZIP", Votes(1, 0)}};
  std::filesystem::create_directories("Vantorix.Txt/in the way");
  const auto R = Run_Visit(Board, 3, "4\r0\r");
  const std::string Sorting = "Reverse sorting by evaluation...";
  const std::size_t At = R.Output.find(Sorting);
  ASSERT_NE(At, std::string::npos) << R.Output;
  // The error's name depends on the system, so it is cut from the output and put into the expected
  // screen. With At 100 and the line's end at 145, 145 - 100 - 32 leaves 13 characters.
  const std::string Status = R.Output.substr(At + Sorting.size(), R.Output.find(End, At) - At - Sorting.size());
  EXPECT_NE(Status, "OK");
  EXPECT_EQ(Status.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789"), std::string::npos) << Status;
  EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "4") + Resort_Screen(1, Status) + Menu_Chosen(5, "0") + Closing());
  EXPECT_TRUE(std::filesystem::is_directory("Vantorix.Txt"));
  EXPECT_EQ(R.Files.count("Vantorix.Tmp"), 0u);
}

}  // namespace
