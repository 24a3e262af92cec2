// The caller's menu through build/vantorix: its screen, its prompt, the
// chained defaults and the options that only the menu decides about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Visit_Fixture.h"

using namespace Visit;

namespace {

// Builds the expected text of option 1's screen up to and including its pause. Both values arrive
// already formatted: Bias brings its own leading blank, so " 30" follows the label's single blank
// as two blanks and the number.
std::string Information_Screen(const std::string& Compensation, const std::string& Bias) {
  return Screen({Vantorix::Banner, "", "By evaluating files that we have downloaded, we can",
                 "minimize our time downloading undesirable files,",
                 "provide feedback as to which files should be kept,",
                 "and quantify the contributions of the users.",
                 "Vantorix is a tool for the age of information overload.", "",
                 "SETTINGS as set by the SysOp in Vantorix.Cfg", "",
                 "Evaluation compensation...:  " + Compensation,
                 "Bias Count................: " + Bias}) +
         Paused;
}

}  // namespace

TEST(Menu, QuitAtOnceShowsTheWholeScreenAndSavesTheAccountUnchanged) {
  auto R = Run_Visit(Board_Type{}, "0\r");
  EXPECT_EQ(R.Exit_Status, 0);
  // The whole output is compared, not searched, so one extra line or a second menu anywhere in the
  // visit fails the test.
  EXPECT_EQ(R.Output, Opening() + Menu_Chosen(2, "0") + Closing());
  EXPECT_EQ(R.Files["UserRec.Bin"], Original_User_Record());
}

TEST(Menu, PromptRefusesValuesOutsideTheRangeAndNonNumbers) {
  auto R = Run_Visit(Board_Type{}, "7\r-1\rabc\r0\r");
  // Each refusal is followed by the prompt alone, still offering 2; the menu screen is drawn only
  // once. The three inputs cover both ends of the range, 7 above 6 and -1 below 0, and then text
  // that is no number.
  EXPECT_EQ(R.Output,
            Opening() + Menu_Screen(2) + "7\r" + End +
                "Please enter a value less than or equal to  6." + End + Option_Prompt(2) + "-1\r" +
                End + "Please enter a value greater than or equal to  0." + End + Option_Prompt(2) +
                "abc\r" + End + "Please enter an integer number between  0 and  6 inclusive." +
                End + Option_Prompt(2) + "0\r" + End + End + Closing());
}

TEST(Menu, DefaultsChainTwoThreeWhileOptionTwoFindsFiles) {
  Board_Type Board;
  Board.Records = {{"FOO.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' ')})}};
  // 2 and its pause, 3 accepting the selection and abstaining, 2 again.
  auto R = Run_Visit(Board, "\r\r\r\r\r\r\r0\r");
  // Of the seven Enters, two go to option 2 and its pause, three to option 3, its file name and
  // the abstention, and two to option 2 again. The second 3 shows that abstaining leaves FOO.ZIP
  // waiting for a vote; the typed 0 then ends the visit there.
  EXPECT_EQ(Offered_Defaults(R.Output), (std::vector<int>{2, 3, 2, 3}));
  EXPECT_NE(R.Output.find("Please enter the name of the downloaded file [FOO.ZIP]:  \r"),
            std::string::npos);
  EXPECT_TRUE(R.Output.ends_with(Closing()));
}

TEST(Menu, DefaultsChainTwoFourFiveZeroWhenNothingIsFound) {
  // Enter alone all the way: 2 and its pause, 4, 5 (an empty list has no pause), 0.
  auto R = Run_Visit(Board_Type{}, "\r\r\r\r\r");
  EXPECT_EQ(Offered_Defaults(R.Output), (std::vector<int>{2, 4, 5, 0}));
  // The heading is joined directly to the next menu, so a pause or a listed file between them
  // would break the match.
  EXPECT_NE(
      R.Output.find(Menu_Chosen(5, "") + "Rating    Count    Filename" + End + Menu_Screen(0)),
      std::string::npos);
  EXPECT_TRUE(R.Output.ends_with(Menu_Chosen(0, "") + Closing()));
  EXPECT_EQ(R.Files["UserRec.Bin"], Original_User_Record());
}

TEST(Menu, ProductInformationShowsTheSettingsInForceAndLeadsBackToTwo) {
  struct Case {
    std::string Cfg, Compensation, Bias;
  } Cases[] = {{"", "1.10", " 30"}, {"Vantorix settings\r\n2.5\r\n12\r\n", "2.50", " 12"}};
  for (const Case& C : Cases) {
    Board_Type Board;
    Board.Cfg = C.Cfg;
    // Option 2 finds nothing (default 4), then option 1.
    auto R = Run_Visit(Board, "\r\r1\r\r0\r");
    // The two Enters run option 2 and its pause, "1" overrides the offered 4, and the next Enter
    // answers the pause of the information screen. The 0 is typed where 2 is offered.
    EXPECT_EQ(Offered_Defaults(R.Output), (std::vector<int>{2, 4, 2})) << C.Cfg;
    // Values appear in a fixed form whatever the settings file holds: 2.5 is shown as 2.50, and 12
    // is padded to three columns.
    EXPECT_NE(R.Output.find(Menu_Chosen(4, "1") + Information_Screen(C.Compensation, C.Bias) +
                            Menu_Screen(2)),
              std::string::npos)
        << C.Cfg;
  }
}

TEST(Menu, OptionSixPurgesOnlyForTheSysop) {
  struct Case {
    const char* Caller;
    bool Make_Wild;
    bool Purges;
  } Cases[] = {{"JOHN SMITH", true, false},   // the SysOp is SAM SYSOP
               {"Sam Sysop", true, true},     // case and trailing blanks ignored
               {"Sam Sysop", false, false}};  // no configuration: nobody is the SysOp
  for (const Case& C : Cases) {
    Board_Type Board;
    Board.Door.Name_Full = C.Caller;
    Board.Records = {{"OLD.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'Y')})},
                     {"KEEP.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'N')})}};
    // Vantorix.Use lists KEEP.ZIP alone, which makes OLD.ZIP the one record a purge may delete.
    Board.Files = {{"Vantorix.Use", "KEEP.ZIP       12345  A file we keep\r\n"}};
    if (C.Make_Wild) {
      Board_Fixtures::MakeWild_Values_Type Config;
      Config.SysopName.Text = "SAM SYSOP  ";
      Board.Files.push_back({"MakeWild.Dat", Board_Fixtures::MakeWild_Bytes(Config)});
    }
    // The refusal ends in a pause and needs one more Enter; the purge returns to the menu without
    // one.
    auto R = Run_Visit(Board, C.Purges ? "6\r0\r" : "6\r\r0\r");
    const std::string Reserved = "Option 6 is reserved for the SysOp." + End + Paused;
    // Comparing the search result with !C.Purges checks both directions: the refusal must appear
    // for the other callers and must be absent for the SysOp.
    EXPECT_EQ(R.Output.find(Menu_Chosen(2, "6") + Reserved + Menu_Screen(4)) != std::string::npos,
              !C.Purges)
        << C.Caller;
    EXPECT_EQ(R.Files.count("FileUser/OLD.ZIP"), C.Purges ? 0u : 1u) << C.Caller;
    EXPECT_EQ(R.Files.count("FileUser/KEEP.ZIP"), 1u) << C.Caller;
    EXPECT_EQ(Offered_Defaults(R.Output), (std::vector<int>{2, 4})) << C.Caller;
  }
}

TEST(Menu, OptionFivePagesByTheAccountsLinesPerPageAndZeroMeansNoPaging) {
  const std::string Header = "Rating    Count    Filename";
  const std::string A = "1.00000000012   A.ZIP          ", B = "0.90000000003   B.ZIP          ",
                    C = "0.50000000040   C.ZIP          ";
  // Input holds one Enter for each pause in Listing. With 2 lines per page, A and B fill the first
  // page; the second repeats the heading, shows C and is filled up with an empty line. With 0, all
  // three entries precede a single pause.
  struct Case {
    int Lines_Per_Page;
    std::string Input, Listing;
  } Cases[] = {
      {0, "5\r\r0\r", Screen({Header, A, B, C}) + Paused},
      {2, "5\r\r\r0\r", Screen({Header, A, B}) + Paused + Screen({Header, C, ""}) + Paused}};
  for (const Case& K : Cases) {
    Board_Type Board;
    Board.User.LinesPerPage = static_cast<WC_Type::Byte>(K.Lines_Per_Page);
    Board.Files = {{"Vantorix.Txt", Crlf_Lines({A, B, C})}};
    auto R = Run_Visit(Board, K.Input);
    EXPECT_EQ(R.Output,
              Opening() + Menu_Chosen(2, "5") + K.Listing + Menu_Chosen(0, "0") + Closing())
        << K.Lines_Per_Page;
  }
}

TEST(Menu, EndOfInputAtThePromptEndsTheVisitAndSavesTheAccount) {
  // The second input is a "1" without its Enter. It is echoed but not carried out: the expected
  // output goes straight to the closing, with no information screen.
  for (const std::string& Input : {std::string(), std::string("1")}) {
    auto R = Run_Visit(Board_Type{}, Input);
    EXPECT_EQ(R.Exit_Status, 0);
    EXPECT_EQ(R.Output, Opening() + Menu_Screen(2) + Input + End + Closing()) << Input;
    EXPECT_EQ(R.Files["UserRec.Bin"], Original_User_Record());
  }
}
