/*
 * Checks console output and line input by running the TextZND calls under a Console_Capture and
 * comparing the captured bytes exactly. Output tests pin the line end as LF then CR. Input tests
 * hand the typed keys to the capture's constructor, then look at the text kept, the count in Last
 * and the echo.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/TextZND.h"
#include "platform/Console.h"
#include "tests/support/Console_Capture.h"

namespace {

TEST(TextZND, PutLineEndsWithLfThenCr) {
  Test_Support::Console_Capture Cap;
  TextZND::Put_Line("abc");
  TextZND::Put_Line("");
  EXPECT_EQ(Cap.Output(), "abc\n\r\n\r");
}

TEST(TextZND, PutWritesBytesUnchanged) {
  Test_Support::Console_Capture Cap;
  TextZND::Put('x');
  TextZND::Put("");
  // The explicit length of 4 keeps the NUL and the y after it; a string built from the literal
  // alone would stop at the NUL.
  TextZND::Put(std::string("\xE9z\0y", 4));
  EXPECT_EQ(Cap.Output(), std::string("x\xE9z\0y", 5));
}

TEST(TextZND, NewLineWritesCountLineEndsAndNothingBelowOne) {
  struct Case {
    int Count;
    std::string Expected;
  };
  const Case Cases[] = {{3, "\n\r\n\r\n\r"}, {1, "\n\r"}, {0, ""}, {-2, ""}};
  for (const Case& C : Cases) {
    Test_Support::Console_Capture Cap;
    TextZND::New_Line(C.Count);
    EXPECT_EQ(Cap.Output(), C.Expected) << "Count " << C.Count;
  }
}

TEST(TextZND, GetLineAcceptsOneLessThanItemLength) {
  Test_Support::Console_Capture Cap("ABCDEFGHIJKLMNOPQRST\rnext\r");
  // Thirteen positions take twelve letters, A to L. M to T are dropped without echo, and the # in
  // the last position stays.
  std::string Item(13, '#');
  int Last = -1;
  TextZND::Get_Line(Item, Last);
  EXPECT_EQ(Last, 12);
  EXPECT_EQ(Item, "ABCDEFGHIJKL#");
  // Echo of what was kept, the CR of Enter, then the line end: the next output
  // starts at the beginning of a new line.
  EXPECT_EQ(Cap.Output(), "ABCDEFGHIJKL\r\n\r");
  EXPECT_FALSE(Console::Caller_Gone());
}

TEST(TextZND, GetLineLeavesPositionsAfterTheAnswerAlone) {
  Test_Support::Console_Capture Cap("ab\n");
  std::string Item = "XXXXX";
  int Last = -1;
  TextZND::Get_Line(Item, Last);
  EXPECT_EQ(Item, "abXXX");
  EXPECT_EQ(Last, 2);
}

TEST(TextZND, GetLineOneCharacterItemTakesOnlyEnter) {
  Test_Support::Console_Capture Cap("abc\n");
  std::string Item = "Z";
  int Last = -1;
  TextZND::Get_Line(Item, Last);
  EXPECT_EQ(Last, 0);
  EXPECT_EQ(Item, "Z");
  EXPECT_EQ(Cap.Output(), "\r\n\r");
}

TEST(TextZND, GetLineAtEndOfInputReturnsWhatWasTypedAndEndsTheLine) {
  Test_Support::Console_Capture Cap("ab");
  std::string Item(5, '\0');
  int Last = -1;
  TextZND::Get_Line(Item, Last);
  EXPECT_EQ(Last, 2);
  EXPECT_EQ(Item.substr(0, 2), "ab");
  // Running out of input marks the caller as gone, and with no Enter typed there is no CR to echo
  // before the line end.
  EXPECT_TRUE(Console::Caller_Gone());
  EXPECT_EQ(Cap.Output(), "ab\n\r");
}

}  // namespace
