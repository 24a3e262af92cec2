/*
 * Feeds typed input to the prompt functions and compares both the value they return and every byte
 * they put on the console. Each case makes its own Console_Capture, which supplies the input and
 * collects the output, so nothing typed or shown carries over to the next. The functions that ask
 * repeat their prompt until an answer fits and raise Caller_Gone_Type when the input runs out,
 * while the pauses simply return. Output is compared whole, since the order of CR and LF differs
 * between an echoed Enter and a line end.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/ConsZN.h"
#include "lib/ConsZND.h"
#include "platform/Failures.h"
#include "lib/InteZND.h"
#include "platform/Console.h"
#include "tests/support/Console_Capture.h"

namespace {

const std::string Enter_Echo = "\r\n\r";  // the echoed CR, then the line end

// ---- ConsZND.Ask, choice form ----------------------------------------------

struct Choice_Case {
  const char* Name;
  std::string Prompt;
  // A NUL means that there is no default: the prompt shows no brackets, and Enter alone is refused
  // if Valid lists any answers.
  char Default;
  // When empty, any character is accepted, and Enter without a default returns NUL.
  std::string Valid;
  // Folds the typed answer and the default to upper case before they are checked, but neither the
  // echo nor the default in the prompt.
  bool Upcase;
  std::string Input;
  char Expected;
  std::string Output;
};

TEST(ConsZND, ChoiceFormShowsPromptAndTakesTheRightAnswer) {
  // Ask adds the list and the brackets itself: "Vote " with "YNA" and 'A' becomes "Vote (Y/N/A)
  // [A]:  ". With neither valid answers nor a default it adds nothing, as the "Go " cases show.
  const std::string Vote = "Vote (Y/N/A) [A]:  ";
  const std::string Yes_No = "Vote (Y/N):  ";
  // In "yn" the field is full after the y, so the n is neither echoed nor read, and the y folds to
  // Y. With default 'x' and valid "YN", Enter gives X, which is not in the list, so the whole
  // prompt comes again, still showing [x].
  const Choice_Case Cases[] = {
      {"EnterGivesDefault", "Vote ", 'A', "YNA", true, "\n", 'A', Vote + Enter_Echo},
      {"LowerCaseIsFolded", "Vote ", 'A', "YNA", true, "n\n", 'N', Vote + "n" + Enter_Echo},
      {"OnlyOneCharacterFits", "Vote ", 'A', "YNA", true, "yn\n", 'Y', Vote + "y" + Enter_Echo},
      {"InvalidRepeatsWholePrompt", "Vote ", 'A', "YNA", true, "x\ny\n", 'Y',
       Vote + "x" + Enter_Echo + Vote + "y" + Enter_Echo},
      {"NoDefaultEnterRepeats", "Vote ", '\0', "YN", true, "\ny\n", 'Y',
       Yes_No + Enter_Echo + Yes_No + "y" + Enter_Echo},
      {"UpcaseFalseRefusesLowerCase", "Vote ", 'A', "YNA", false, "y\nY\n", 'Y',
       Vote + "y" + Enter_Echo + Vote + "Y" + Enter_Echo},
      {"FoldedDefaultOutsideValidRepeats", "Vote ", 'x', "YN", true, "\nN\n", 'N',
       "Vote (Y/N) [x]:  " + Enter_Echo + "Vote (Y/N) [x]:  N" + Enter_Echo},
      {"NoValidAnswersReturnsNulForEnter", "Go ", '\0', "", false, "\n", '\0', "Go " + Enter_Echo},
      {"NoValidAnswersReturnsAnyCharacter", "Go ", '\0', "", false, "q\n", 'q',
       "Go q" + Enter_Echo},
      {"DefaultShownWithoutValidAnswersAndFolded", "Go ", 'b', "", true, "\n", 'B',
       "Go [b]:  " + Enter_Echo},
  };
  for (const Choice_Case& C : Cases) {
    Test_Support::Console_Capture Cap(C.Input);
    char Answer = ConsZND::Ask(C.Prompt, C.Default, C.Valid, C.Upcase);
    EXPECT_EQ(Answer, C.Expected) << C.Name;
    EXPECT_EQ(Cap.Output(), C.Output) << C.Name;
  }
}

// Three ways to run out of input: nothing at all, a refused answer with nothing after it, and a
// valid key without its Enter. The last must not count as an answer.
TEST(ConsZND, ChoiceFormRaisesCallerGoneInsteadOfLooping) {
  for (const char* Input : {"", "x\n", "y"}) {
    Test_Support::Console_Capture Cap(Input);
    EXPECT_THROW(ConsZND::Ask("Vote ", 'A', "YNA", true), Caller_Gone_Type) << Input;
  }
}

// ---- ConsZND.Ask, text form --------------------------------------------------

TEST(ConsZND, TextFormFillsAnswerAndPadsWithNul) {
  struct Case {
    const char* Name;
    // The width of the answer, which Ask keeps: shorter text is filled up with NULs and longer
    // typing is cut off.
    std::size_t Size;
    std::string Default;
    std::string Input;
    std::string Expected;
    std::string Output;
  };
  const std::string Nul(1, '\0');
  // "FILE.ZIP" has 8 characters, so an answer of 12 ends in 4 NULs; they are built with a count
  // because a plain literal would stop at the first one. Of "ABCDE" typed into 3 columns only
  // "ABC" is echoed and kept.
  const Case Cases[] = {
      {"TypedWithoutDefault", 12, "", "FILE.ZIP\n", "FILE.ZIP" + std::string(4, '\0'),
       "File? FILE.ZIP" + Enter_Echo},
      {"EnterWithoutDefaultIsAllNul", 12, "", "\n", std::string(12, '\0'), "File? " + Enter_Echo},
      {"EnterGivesDefault", 12, "FOO.ZIP", "\n", "FOO.ZIP" + std::string(5, '\0'),
       "File? [FOO.ZIP]:  " + Enter_Echo},
      {"TypedOverridesDefault", 12, "FOO.ZIP", "BAR\n", "BAR" + std::string(9, '\0'),
       "File? [FOO.ZIP]:  BAR" + Enter_Echo},
      {"AsManyAsAnswerHolds", 3, "", "ABCDE\n", "ABC", "File? ABC" + Enter_Echo},
      {"DefaultAsLongAsAnswer", 3, "FOO", "\n", "FOO", "File? [FOO]:  " + Enter_Echo},
  };
  for (const Case& C : Cases) {
    Test_Support::Console_Capture Cap(C.Input);
    std::string Answer(C.Size, 'x');  // old contents must not show through
    ConsZND::Ask(Answer, "File? ", C.Default);
    EXPECT_EQ(Answer, C.Expected) << C.Name;
    EXPECT_EQ(Cap.Output(), C.Output) << C.Name;
  }
}

// The default has 7 characters and the answer only 3. The error comes before the prompt is
// written, so the output stays empty.
TEST(ConsZND, TextFormDefaultLongerThanAnswerIsRangeError) {
  Test_Support::Console_Capture Cap("\n");
  std::string Answer(3, '\0');
  EXPECT_THROW(ConsZND::Ask(Answer, "File? ", "FOO.ZIP"), Range_Error_Type);
  EXPECT_EQ(Cap.Output(), "");
}

// "FOO" has no Enter after it, so neither the half-typed text nor the default may be returned.
TEST(ConsZND, TextFormRaisesCallerGoneAtEndOfInput) {
  Test_Support::Console_Capture Cap("FOO");
  std::string Answer(12, '\0');
  EXPECT_THROW(ConsZND::Ask(Answer, "File? ", "BAR.ZIP"), Caller_Gone_Type);
}

// ---- Pauses -------------------------------------------------------------------

TEST(ConsZND, PauseTakesOneLineIgnoringKeysAndEndsIt) {
  // The keys of "abc" are swallowed without an echo; only the Enter shows.
  Test_Support::Console_Capture Cap("abc\ny\n");
  ConsZND::Pause("Please press ENTER to continue...");
  EXPECT_EQ(Cap.Output(), "Please press ENTER to continue..." + Enter_Echo);
  EXPECT_EQ(ConsZND::Ask("", '\0', "", false), 'y');  // the next line is left for the next read
}

// A pause has no answer to give, so the end of input ends it without an exception. The line is
// still ended, but the CR of an echoed Enter is absent. The caller's absence stays visible through
// Caller_Gone.
TEST(ConsZND, PauseReturnsAtEndOfInput) {
  Test_Support::Console_Capture Cap("");
  ConsZND::Pause("Wait ");
  EXPECT_TRUE(Console::Caller_Gone());
  EXPECT_EQ(Cap.Output(), "Wait \n\r");
}

TEST(ConsZN, PauseOnStandardTextWritesNoLineEndOfItsOwn) {
  Test_Support::Console_Capture Cap("x\ny\n");
  ConsZN::Pause("Press ");
  EXPECT_EQ(Cap.Output(), "Press \r");  // only the echoed Enter
  EXPECT_EQ(Console::Read_Line(5), "y");
}

// With no Enter to echo and no line end of its own, this pause leaves just the prompt.
TEST(ConsZN, PauseReturnsAtEndOfInput) {
  Test_Support::Console_Capture Cap("");
  ConsZN::Pause("Press ");
  EXPECT_EQ(Cap.Output(), "Press ");
}

// ---- InteZND.Ask ------------------------------------------------------------------

const std::string Menu_Prompt = "Please enter your option ( 0.. 6) [ 2]: ";

// The default is 2 and the range 0 to 6, as Menu_Prompt shows them: each number takes two columns,
// so a single digit has a blank before it.
int Ask_Menu() { return InteZND::Ask("Please enter your option ", 2, 0, 6, 6); }

TEST(InteZND, AskShowsRangeAndDefaultAndEnterGivesDefault) {
  Test_Support::Console_Capture Cap("\n");
  EXPECT_EQ(Ask_Menu(), 2);
  EXPECT_EQ(Cap.Output(), Menu_Prompt + Enter_Echo);
}

// Each case types one wrong answer and then 3. The expected output is therefore the prompt, the
// echo, the message for that kind of mistake, and the prompt once more.
TEST(InteZND, AskCorrectsEveryWrongAnswerWithItsMessage) {
  const std::string Less = "Please enter a value less than or equal to  6.\n\r";
  const std::string Greater = "Please enter a value greater than or equal to  0.\n\r";
  const std::string Between = "Please enter an integer number between  0 and  6 inclusive.\n\r";
  struct Case {
    std::string Typed;  // followed by a good answer, 3
    // What the console shows of Typed; it differs only where the field is full.
    std::string Echo;
    std::string Message;
  };
  // "123456" is cut to 12345, which is still a 16-bit integer and so merely too large. 99999 does
  // not fit 16 bits and counts as no integer at all, which brings the other message. "3.0" is
  // refused for its form, although its value lies in the range.
  const Case Cases[] = {
      {"7", "7", Less},
      {"-1", "-1", Greater},
      {"abc", "abc", Between},
      {"123456", "12345", Less},  // a sixth character cannot be typed
      {"99999", "99999", Between},  // beyond 16 bits
      {"1 2", "1 2", Between},
      {"3.0", "3.0", Between},
  };
  for (const Case& C : Cases) {
    Test_Support::Console_Capture Cap(C.Typed + "\n3\n");
    EXPECT_EQ(Ask_Menu(), 3) << C.Typed;
    EXPECT_EQ(Cap.Output(),
              Menu_Prompt + C.Echo + Enter_Echo + C.Message + Menu_Prompt + "3" + Enter_Echo)
        << C.Typed;
  }
}

// Blanks around the number are ignored, whereas a blank inside it, as in "1 2" above, is refused.
TEST(InteZND, AskAcceptsBlanksAndSign) {
  for (const char* Typed : {" 4 ", "+4", "04"}) {
    Test_Support::Console_Capture Cap(std::string(Typed) + "\n");
    EXPECT_EQ(Ask_Menu(), 4) << Typed;
  }
}

// Enter takes the default 9, which is above 6, so the message for a large value follows and the
// prompt offers 9 again. Only a typed value within the range ends the loop.
TEST(InteZND, AskChecksADefaultOutsideTheRangeLikeATypedValue) {
  Test_Support::Console_Capture Cap("\n5\n");
  EXPECT_EQ(InteZND::Ask("Option ", 9, 0, 6, 6), 5);
  EXPECT_EQ(Cap.Output(), "Option ( 0.. 6) [ 9]: " + Enter_Echo +
                              "Please enter a value less than or equal to  6.\n\r" +
                              "Option ( 0.. 6) [ 9]: 5" + Enter_Echo);
}

// The "7" is refused and then the input ends; the "3" would be a good answer but its Enter never
// comes.
TEST(InteZND, AskRaisesCallerGoneInsteadOfLooping) {
  for (const char* Input : {"", "7\n", "3"}) {
    Test_Support::Console_Capture Cap(Input);
    EXPECT_THROW(Ask_Menu(), Caller_Gone_Type) << Input;
  }
}

// 32768 is one more than a signed 16-bit integer holds. A default of -1 is refused outright,
// unlike the 9 above, which is only asked about again. Both errors come before any prompt is
// written.
TEST(InteZND, AskRefusesValuesOutsideItsType) {
  Test_Support::Console_Capture Cap("\n");
  EXPECT_THROW(InteZND::Ask("Option ", -1, 0, 6, 6), Range_Error_Type);
  EXPECT_THROW(InteZND::Ask("Option ", 2, 0, 32768, 6), Range_Error_Type);
  EXPECT_EQ(Cap.Output(), "");
}

}  // namespace
