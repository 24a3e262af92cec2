// Option 2 through build/vantorix: which records are listed, the selection it
// hands to option 3, and a key that stops the walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Visit_Fixture.h"

using Test_Support::Scratch_Dir;
using namespace Visit;

namespace {

const std::string Hint = "Press any key to discontinue unevaluated downloaded files search.";
const std::string None_Found = Screen(
    {"No unevaluated downloaded files found.", "Perhaps your more recent downloads have not been",
     "scanned in from the activity log and recorded yet.", "Please try again tomorrow."});

std::string Listed_Block(const std::string& Name) {
  std::string Padded = Name;
  Padded.resize(12, ' ');
  return End + Padded + End + Hint + End;
}

}  // namespace

TEST(Unevaluated, ListsDownloadsWithoutAVoteAndSelectsTheLastListed) {
  const std::vector<std::string> Listed = {"BLANK.ZIP", "SHORT.ZIP", "CASE.ZIP"};
  Board_Type Board;
  Board.Records = {
      {"BLANK.ZIP", Crlf_Lines({Entry("Ann Other", ' ', 'D', 'Y'), Entry("JOHN SMITH", ' ', 'D', ' ')})},
      {"SHORT.ZIP", Crlf_Lines({"JOHN SMITH" + std::string(15, ' ') + " D"})},  // ends at column 27
      {"CASE.ZIP", Crlf_Lines({Entry("john smith", ' ', 'd', ' ')})},
      {"ABSTAIN.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'A')})},
      {"YES.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'Y')})},
      {"NO.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'N')})},
      {"LOWA.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'a')})},
      {"LOWY.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'y')})},
      {"LOWN.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'n')})},
      {"UPLOAD.ZIP", Crlf_Lines({Entry("JOHN SMITH", 'U', ' ', ' ')})},
      {"LONGER.ZIP", Crlf_Lines({Entry("JOHN SMITHERS", ' ', 'D', ' ')})},
      {"EMPTY.ZIP", ""},
  };
  // Option 2 and its pause, option 3 accepting the selection and abstaining,
  // then option 3 once more, which no longer has a selection to offer.
  auto R = Run_Visit(Board, "2\r\r\r\r\r3\r\r0\r");
  const std::string Start = Menu_Chosen(2, "2") + Hint + End;
  const std::string Finish =
      End + "Select option 3 to evaluate one of these files." + End + End + Paused;
  std::size_t Begin = R.Output.find(Start), Stop = R.Output.find(Finish);
  ASSERT_NE(Begin, std::string::npos);
  ASSERT_NE(Stop, std::string::npos);
  std::string Walk = R.Output.substr(Begin + Start.size(), Stop - Begin - Start.size());

  // Each listed record once, in the order of the walk; the last becomes the selection.
  std::string Last;
  std::size_t Last_At = 0;
  for (const std::string& Name : Listed) {
    const std::size_t At = Walk.find(Listed_Block(Name));
    ASSERT_NE(At, std::string::npos) << Name;
    if (At >= Last_At) {
      Last_At = At;
      Last = Name;
    }
  }
  for (const std::string& Name : Listed)
    Walk.erase(Walk.find(Listed_Block(Name)), Listed_Block(Name).size());
  // What is left is one full stop per record.
  EXPECT_EQ(Walk, std::string(Board.Records.size(), '.'));

  EXPECT_NE(
      R.Output.find(Finish + Menu_Chosen(3, "") + "Please enter the name of the downloaded file [" +
                    Last + "]:  \r" + End + "Searching for record of \"" + Last + "\"..."),
      std::string::npos);
  EXPECT_NE(
      R.Output.find(Menu_Chosen(2, "3") +
                    "Option 2 will automatically select a file for you to evaluate." + End +
                    "Please enter the name of the downloaded file:  \r" + End + Menu_Screen(2)),
      std::string::npos);
  EXPECT_EQ(Offered_Defaults(R.Output), (std::vector<int>{2, 3, 2, 2}));
}

TEST(Unevaluated, NothingListedOrNoRecordDirectoryGivesTheFourLines) {
  struct Case {
    bool File_User;
    std::string Dots;
  } Cases[] = {{true, "."}, {false, ""}};
  for (const Case& C : Cases) {
    Board_Type Board;
    Board.File_User = C.File_User;
    if (C.File_User) Board.Records = {{"YES.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'Y')})}};
    auto R = Run_Visit(Board, "2\r\r0\r");
    EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "2") + Hint + End + C.Dots + End + None_Found +
                            End + Paused + Menu_Chosen(4, "0") + Closing())
        << C.File_User;
  }
}

// On a terminal, Enter pressed during a long walk stops it early, and the same
// key then answers the pause: the poll did not take it.
TEST(Unevaluated, KeyPressedDuringTheWalkStopsItAndStaysForTheNextPrompt) {
  const int Records = 4000;
  Scratch_Dir Dir;
  Board_Type Board;
  Write_Board(Board);
  const std::string Other =
      Crlf_Lines({Entry("Ann Other", ' ', 'D', 'Y'), Entry("Bob Other", ' ', 'D', 'N')});
  for (int I = 0; I < Records; ++I)
    Test_Support::Write_File("FileUser/F" + std::to_string(I) + ".ZIP", Other);

  Test_Support::Pty_Session_Type S;
  Test_Support::Pty_Start(S, Dir.Path);
  ASSERT_TRUE(Test_Support::Pty_Read_Until(S, Option_Prompt(2)));
  Test_Support::Pty_Send(S, "2\r");
  ASSERT_TRUE(Test_Support::Pty_Read_Until(S, Hint + End + "."));
  Test_Support::Pty_Send(S, "\r");
  ASSERT_TRUE(Test_Support::Pty_Read_Until(S, Option_Prompt(4)));
  Test_Support::Pty_Send(S, "0\r");
  ASSERT_TRUE(Test_Support::Pty_Wait(S));

  const std::string Start = Hint + End;
  const std::size_t Begin = S.Output.find(Start) + Start.size();
  const std::size_t Dots = S.Output.find_first_not_of('.', Begin) - Begin;
  EXPECT_GE(Dots, 1u);
  EXPECT_LT(Dots, static_cast<std::size_t>(Records));
  // The pause returned on the key typed during the walk; nothing else was typed.
  EXPECT_NE(
      S.Output.find(std::string(Dots, '.') + End + None_Found + End + Paused + Menu_Screen(4)),
      std::string::npos);
  EXPECT_TRUE(S.Output.ends_with(Closing()));
}
