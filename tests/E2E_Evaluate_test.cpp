// Option 3 through build/vantorix: what is stored and credited for every
// previous vote and answer, how the record is rewritten, the messages, and a
// rewrite that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/Visit_Fixture.h"

using Board_Fixtures::Trimmed;
using Test_Support::Scratch_Dir;
using namespace Visit;

namespace {

// The bracketed default is left out because it depends on the caller's previous vote; each test
// appends its own, such as "[A]:  ".
const std::string Vote_Question = "Did you find this file personally worth downloading? (Y/N/A) ";
const std::string Explanation =
    Screen({"", "Y = Yes, I personally found this file to be worth downloading.",
            "N = No, this file was not worth downloading to me.",
            "A = Abstain, I do not wish to decide at this time.", "",
            "It is better to answer \"No\" than \"Abstain\".",
            "Even trivial reasons for voting \"No\" are better than",
            "no evaluation (abstaining).  You can always change your",
            "evaluation later if you change your mind.", ""});
const int Start_Downloads = 17;  // the fixture's door and account counts

// A credited visit: the printed random value, bonus and new count agree with
// each other and with the saved account, which differs from the original only
// in its download counter.
void Expect_Consistent_Credit(const std::string& Output, const std::string& Saved_User, int Whole,
                              int Threshold, int Bonus_If_Granted) {
  // The label only locates the numbers. The threshold is the two characters right after it, and
  // the random value is the two characters seven further on, past those two digits and five
  // characters of text. A change in the wording between them moves the second offset. std::stoi
  // skips a leading blank, so a padded single digit still parses.
  const std::string Bonus_Label = "Plus random bonus (";
  std::size_t At = Output.find(Bonus_Label);
  // A fatal assertion returns from this helper alone, so it keeps the substr calls below from
  // working on npos, while the calling test carries on with its remaining checks.
  ASSERT_NE(At, std::string::npos);
  const int Shown_Threshold = std::stoi(Output.substr(At + Bonus_Label.size(), 2));
  const int Random = std::stoi(Output.substr(At + Bonus_Label.size() + 7, 2));
  const int Bonus = Shown_Number(Output, "%)...: ");
  EXPECT_EQ(Shown_Threshold, Threshold);
  EXPECT_GE(Random, 0);
  EXPECT_LE(Random, 99);
  // The comparison includes the threshold itself: with 10 the values 0 to 10 grant the bonus, and
  // with 0 only a random value of 0 does. The granted bonus may be negative.
  EXPECT_EQ(Bonus, Random <= Threshold ? Bonus_If_Granted : 0) << "random " << Random;
  EXPECT_EQ(Shown_Number(Output, "Your download compensation.......: "), Whole);
  // Compensation is taken off the download count. From 17, a whole credit of 1 with a bonus of 1
  // gives 15, and a credit of 0 with a bonus of -1 gives 18.
  const int New_Count = Start_Downloads - (Whole + Bonus);
  EXPECT_EQ(Shown_Number(Output, "Your new downloads...............: "), New_Count);
  std::string Expected = Original_User_Record();
  // The counter is a 16-bit value at offset 632, low byte first, so 15 is stored as 0F 00.
  // Comparing the whole record afterwards also catches a change to any other byte.
  Expected[632] = static_cast<char>(New_Count & 0xFF);
  Expected[633] = static_cast<char>(New_Count >> 8);
  EXPECT_EQ(Saved_User, Expected);
}

}  // namespace

TEST(Evaluate, PreviousVoteByAnswerDecidesWhatIsStoredAndCredited) {
  // Two rules produce the table. A vote is stored when the answer differs from the previous one,
  // with a blank counting as A; it is credited only when the previous vote was blank and the
  // answer is Y or N. So changing A to Y rewrites the record but earns nothing.
  struct Case {
    char Previous, Answer;
    bool Stored, Credited;
  } Cases[] = {{' ', 'Y', true, true},   {' ', 'N', true, true},   {' ', 'A', false, false},
               {'Y', 'Y', false, false}, {'Y', 'N', true, false},  {'Y', 'A', true, false},
               {'N', 'Y', true, false},  {'N', 'N', false, false}, {'N', 'A', true, false},
               {'A', 'Y', true, false},  {'A', 'N', true, false},  {'A', 'A', false, false}};
  for (const Case& C : Cases) {
    // The three extra blanks make a rewrite visible: a stored vote must strip them, while an
    // answer that changes nothing must leave the record byte for byte as it was, blanks included.
    const std::string Other = Entry("Ann Other", ' ', 'D', 'Y') + "   ";
    const std::string Uploader = Entry("Bob Uploader", 'U', ' ', ' ');
    const std::string Original = Crlf_Lines({Other, Entry("JOHN SMITH", ' ', 'D', C.Previous), Uploader});
    Board_Type Board;
    Board.Records = {{"FOO.ZIP", Original}};
    // Only a credited vote gets an extra return before the 0 that leaves the menu; the uncredited
    // cases go straight back to it.
    auto R = Run_Visit(
        Board, "3\rFOO.ZIP\r" + std::string(1, C.Answer) + "\r" + (C.Credited ? "\r" : "") + "0\r");
    const std::string Where = std::string("previous '") + C.Previous + "' answer " + C.Answer;
    // A blank previous vote and an earlier A both offer A as the default, so the prompt alone does
    // not tell them apart.
    const char Default = C.Previous == 'Y' || C.Previous == 'N' ? C.Previous : 'A';
    EXPECT_NE(R.Output.find("Searching for record of \"FOO.ZIP\"..." + End + Explanation +
                            Vote_Question + "[" + Default + "]:  " + C.Answer + "\r" + End),
              std::string::npos)
        << Where;
    EXPECT_EQ(R.Files["FileUser/FOO.ZIP"],
              C.Stored ? Crlf_Lines({Trimmed(Other), Entry("JOHN SMITH", ' ', 'D', C.Answer),
                               Trimmed(Uploader)})
                       : Original)
        << Where;
    EXPECT_EQ(R.Output.find("Thank you for your evaluation.") != std::string::npos, C.Credited)
        << Where;
    // With a whole credit of 1, a threshold of 10 and a bonus of 1, the saved count is 15 or 16
    // depending on the random value, which is why the helper derives it from the output.
    if (C.Credited)
      Expect_Consistent_Credit(R.Output, R.Files["UserRec.Bin"], 1, 10, 1);
    else
      EXPECT_EQ(R.Files["UserRec.Bin"], Original_User_Record()) << Where;
    EXPECT_TRUE(R.Output.ends_with(Closing())) << Where;
  }
}

TEST(Evaluate, ZeroCompensationCreditsOnlyTheChancesBonus) {
  Board_Type Board;
  // These settings give no whole credit, a threshold of 0 and a bonus of -1. The count therefore
  // stays at 17, or rises to 18 when the random value is 0.
  Board.Cfg = "settings\r\n0.0\r\n30\r\n";
  Board.Records = {{"FOO.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' ')})}};
  auto R = Run_Visit(Board, "3\rFOO.ZIP\rN\r\r0\r");
  EXPECT_NE(R.Output.find("Evaluation compensation..........:  0.00" + End), std::string::npos);
  Expect_Consistent_Credit(R.Output, R.Files["UserRec.Bin"], 0, 0, -1);
}

TEST(Evaluate, VoteGoesToEveryLineOfTheCallerAndEveryLineLosesItsTrailingBlanks) {
  const std::string Pad = std::string(15, ' ');  // "JOHN SMITH" filled to 25
  Board_Type Board;
  // Each line tries one rule: the name matches regardless of case, a longer name that starts the
  // same does not match, a line without a download mark still takes the vote, text behind the vote
  // column survives, a line too short for the columns is kept, and a trailing tab is stripped like
  // a blank.
  Board.Records = {
      {"FOO.ZIP", Crlf_Lines({Entry("John Smith", ' ', 'D', ' '), Entry("JOHN SMITHERS", ' ', 'D', ' '),
                        Entry("JOHN SMITH", ' ', ' ', 'A') + "  carried over  ", "Ann Other    ",
                        Entry("Zed", ' ', 'D', 'N') + "\t"})}};
  auto R = Run_Visit(Board, "3\rFOO.ZIP\rY\r\r0\r");
  EXPECT_EQ(R.Files["FileUser/FOO.ZIP"],
            Crlf_Lines({"John Smith" + Pad + " DY", "JOHN SMITHERS" + std::string(12, ' ') + " D",
                  "JOHN SMITH" + Pad + "  Y  carried over", "Ann Other",
                  "Zed" + std::string(22, ' ') + " DN"}));
  // The first line of the caller held a download and no vote: a first vote.
  EXPECT_NE(R.Output.find("Thank you for your evaluation."), std::string::npos);
}

TEST(Evaluate, MessagesForNamesWithoutARecordOrDownloadAndForUnsafeNames) {
  Board_Type Board;
  Board.Records = {{"FOO.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' ')})},
                   {"UP.ZIP", Crlf_Lines({Entry("JOHN SMITH", 'U', ' ', ' ')})},
                   {"LONG.ZIP", Crlf_Lines({Entry("JOHN SMITHERS", ' ', 'D', ' ')})},
                   {"OTHER.ZIP", Crlf_Lines({Entry("Ann Other", ' ', 'D', ' ')})}};
  // A record-like file outside FileUser\ that an unsafe name would reach.
  const std::string Evil = Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' ')});
  Board.Files = {{"EVIL.ZIP", Evil}};
  const std::string Ask = "Option 2 will automatically select a file for you to evaluate." + End +
                          "Please enter the name of the downloaded file:  ";
  auto Searching = [](const std::string& Name) {
    return "Searching for record of \"" + Name + "\"..." + End;
  };
  // Two names are needed because the prompt echoes what was typed while the later lines show it in
  // capitals: "../evil.zip" is searched for as "../EVIL.ZIP".
  auto Not_Found = [&](const std::string& Typed, const std::string& Name) {
    return Ask + Typed + "\r" + End + Searching(Name) + Name +
           " could not be found.  Please check the spelling." + End + Paused;
  };
  auto Not_Downloaded = [&](const std::string& Name) {
    return Ask + Name + "\r" + End + Searching(Name) + "You have not previously downloaded " +
           Name + "." + End + "Please choose a file which you have downloaded." + End + Paused;
  };
  // The second return in an input answers the pause after a message. The empty name shows no
  // message, so it has just the one; another would shift the input of the cases that follow.
  struct Case {
    std::string Input, Screen;
  } Cases[] = {
      {"\r", Ask + "\r" + End},  // no name, no selection: back at once, no Searching line
      {"NOPE.ZIP\r\r", Not_Found("NOPE.ZIP", "NOPE.ZIP")},
      {"UP.ZIP\r\r", Not_Downloaded("UP.ZIP")},        // only his upload
      {"LONG.ZIP\r\r", Not_Downloaded("LONG.ZIP")},    // a longer name is someone else
      {"OTHER.ZIP\r\r", Not_Downloaded("OTHER.ZIP")},  // no line of his
      {"..\\EVIL.ZIP\r\r", Not_Found("..\\EVIL.ZIP", "..\\EVIL.ZIP")},
      {"../evil.zip\r\r", Not_Found("../evil.zip", "../EVIL.ZIP")},
      {"C:EVIL.ZIP\r\r", Not_Found("C:EVIL.ZIP", "C:EVIL.ZIP")},
      {"..\r\r", Not_Found("..", "..")},
      {".\r\r", Not_Found(".", ".")},
  };
  std::string Input;
  // All cases run in a single visit, so each must also leave the menu as it found it for the next
  // one.
  for (const Case& C : Cases) Input += "3\r" + C.Input;
  // Last, typed in lower case: found as the record of FOO.ZIP.
  auto R = Run_Visit(Board, Input + "3\rfoo.zip\rA\r0\r");
  std::size_t At = 0;
  for (const Case& C : Cases) {
    // Searching from the previous match enforces the order of the screens. The position then moves
    // on by one character, not past the whole match, because the menu that ends one case may also
    // begin the next.
    At = R.Output.find(Menu_Chosen(2, "3") + C.Screen + Menu_Screen(2), At);
    ASSERT_NE(At, std::string::npos) << C.Input;
    ++At;
  }
  EXPECT_NE(
      R.Output.find(Menu_Chosen(2, "3") + Ask + "foo.zip\r" + End + Searching("FOO.ZIP") + End +
                        "Y = Yes, I personally found this file to be worth downloading.",
                    At),
      std::string::npos);
  EXPECT_EQ(R.Output.find(Vote_Question), R.Output.rfind(Vote_Question));  // asked for FOO.ZIP only
  EXPECT_EQ(R.Files["EVIL.ZIP"], Evil);
  // The one vote cast is an A on a blank, which earns no credit, so the account must be unchanged.
  EXPECT_EQ(R.Files["UserRec.Bin"], Original_User_Record());
}

TEST(Evaluate, EndOfInputAtTheVotePromptSavesTheCreditsAlreadyEarned) {
  Board_Type Board;
  const std::string Bar = Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' ')});
  Board.Records = {{"FOO.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' ')})}, {"BAR.ZIP", Bar}};
  // The input stops right after the second file name, when the first vote has already been
  // credited and the second question is waiting for its answer.
  auto R = Run_Visit(Board, "3\rFOO.ZIP\rY\r\r3\rBAR.ZIP\r");
  EXPECT_EQ(R.Exit_Status, 0);
  EXPECT_TRUE(R.Output.ends_with(Vote_Question + "[A]:  " + End + Closing()));
  EXPECT_EQ(R.Files["FileUser/BAR.ZIP"], Bar);
  EXPECT_EQ(R.Files["FileUser/FOO.ZIP"], Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'Y')}));
  Expect_Consistent_Credit(R.Output, R.Files["UserRec.Bin"], 1, 10, 1);
}

// The record directory disappears while the caller is asked for his vote, so
// storing it fails: the driver's failure lines and delay, no account saved.
TEST(Evaluate, FailedRecordRewriteTakesTheOuterFailurePath) {
  Scratch_Dir Dir;
  Board_Type Board;
  Board.Records = {{"FOO.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' ')})}};
  Write_Board(Board);
  // A terminal session is used in place of Run_Visit because the directory has to vanish between
  // the question and the answer, which input supplied in advance cannot time.
  Test_Support::Pty_Session_Type S;
  Test_Support::Pty_Start(S, Dir.Path);
  ASSERT_TRUE(Test_Support::Pty_Read_Until(S, Option_Prompt(2)));
  Test_Support::Pty_Send(S, "3\rFOO.ZIP\r");
  // Waiting for the question shows that the record has been found. Renaming earlier could make the
  // search itself fail and lead to a different message.
  ASSERT_TRUE(Test_Support::Pty_Read_Until(S, Vote_Question + "[A]:  "));
  // Renaming, unlike deleting, keeps the record readable under its new path, so the last check can
  // compare its contents.
  std::filesystem::rename("FileUser", "Gone");
  Test_Support::Pty_Send(S, "Y\r");
  ASSERT_TRUE(Test_Support::Pty_Wait(S));
  EXPECT_EQ(S.Exit_Status, 0);
  EXPECT_TRUE(S.Output.ends_with(
      Vote_Question + "[A]:  Y\r" + End +
      Screen({"", "Error!", "Perhaps the sub-directory FileUser has not been created yet.", "",
              "Delaying 5 seconds before returning..."})));
  EXPECT_EQ(S.Output.find("Saving updated UserRec.Bin"), std::string::npos);
  EXPECT_EQ(Test_Support::Read_File("UserRec.Bin"), Original_User_Record());
  EXPECT_EQ(Test_Support::Read_File("Gone/FOO.ZIP"), Board.Records[0].second);
}
