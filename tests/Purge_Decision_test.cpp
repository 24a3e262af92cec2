// One reading of Vantorix.Use must keep or purge exactly the records that a
// scan of the list per record would.
#include "door/Use_List.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/Failures.h"
#include "lib/FileZN.h"
#include "tests/support/Console_Capture.h"
#include "tests/support/Walk_Names.h"
#include "tools/Text_Fixtures.h"

namespace {

using Board_Fixtures::Lower;
using Board_Fixtures::Trimmed;
using Test_Support::Record_Walk;
using Test_Support::Scratch_Dir;
using Test_Support::Write_File;

// A list that holds the names in every way that matters to the search: in a
// column, at line ends with and without blanks on the next line, split across
// two lines, in lower case, inside longer words, followed by too few blanks,
// after a Ctrl-Z inside the text; with CR LF, LF and lone CR in the text, and
// the end-of-file mark.
std::string Use_Text(const std::vector<std::string>& Names, unsigned Seed) {
  std::mt19937 Random(Seed);
  std::string Text = "Files of the board\r\n";
  for (const std::string& Name : Names) {
    const std::string Short = Trimmed(Name);
    const std::string Gap(12 - Short.size(), ' ');
    switch (Random() % 12) {
      case 0: Text += Name + "  1234 bytes\r\n"; break;                 // a column
      case 1: Text += Lower(Name) + "x\r\n"; break;                     // lower case
      case 2: Text += "junk" + Short + Gap + "more\r\n"; break;         // inside a word
      case 3: Text += Short + "\r\n" + Gap + "next line\r\n"; break;    // blanks on the next line
      case 4: Text += Short + "\r\nno blanks here\r\n"; break;          // line end, no blanks
      case 5: {                                                          // split across lines
        const std::size_t Cut = 1 + Random() % (Name.size() - 1);
        Text += "a " + Name.substr(0, Cut) + "\n" + Name.substr(Cut) + " b\r\n";
        break;
      }
      case 6:                                                            // too few blanks
        if (!Gap.empty()) Text += Short + Gap.substr(1) + "|\r\n";
        else Text += Short.substr(0, 11) + "\r\r\n";
        break;
      case 7: Text += Short + Gap + "\r\n\r\n"; break;                  // blanks, then empty line
      case 8: Text += Short.substr(1) + Gap + "\r\n"; break;            // first letter lost
      case 9: Text += "\r" + Name + "\r\n"; break;                      // after a lone CR
      case 10: Text += "\x1a" + Name + "\r\n"; break;                   // after a Ctrl-Z inside
      default: break;                                                    // not listed at all
    }
  }
  return Text + "\x1a\x1a";
}

void Make_Records(int Count, unsigned Seed) {
  std::mt19937 Random(Seed);
  std::filesystem::create_directory("FileUser");
  const std::string Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
  for (int I = 0; I < Count; ++I) {
    std::string Base, Extension;
    const std::size_t Base_Length = 1 + Random() % 8;
    for (std::size_t J = 0; J < Base_Length; ++J) Base += Letters[Random() % Letters.size()];
    const std::size_t Extension_Length = Random() % 4;
    for (std::size_t J = 0; J < Extension_Length; ++J) Extension += Letters[Random() % 26];
    const std::string Name = Extension.empty() ? Base : Base + "." + Extension;
    Write_File("FileUser/" + (Random() % 3 == 0 ? Lower(Name) : Name), "");
  }
}

TEST(Purge_Decision, OneReadingDecidesAsTheScanOfEachName) {
  for (unsigned Seed = 1; Seed <= 5; ++Seed) {
    Scratch_Dir Dir;
    Make_Records(400, Seed);
    const std::vector<std::string> Names = Record_Walk();
    ASSERT_GT(Names.size(), 300u);
    Write_File("Vantorix.Use", Use_Text(Names, Seed));

    Vantorix::Use_List_Type List;
    Vantorix::Read_Use_List("Vantorix.Use", Names, List);
    int Kept = 0, Purged = 0;
    for (const std::string& Name : Names) {
      const std::int32_t Expected = FileZN::Scan("Vantorix.Use", Name, false);
      ASSERT_EQ(Vantorix::Scan_Result(List, Name), Expected) << "seed " << Seed << " [" << Name << "]";
      (Expected > 0 ? Kept : Purged) += 1;
    }
    EXPECT_GT(Kept, 100);
    EXPECT_GT(Purged, 100);
  }
}

TEST(Purge_Decision, EveryNameListedStopsEarlyWithTheSamePositions) {
  Scratch_Dir Dir;
  Make_Records(50, 7);
  const std::vector<std::string> Names = Record_Walk();
  std::string Text;
  for (const std::string& Name : Names) Text += Lower(Name) + "\r\n";
  Text += "trailing text that is never needed\r\n";
  Write_File("Vantorix.Use", Text);
  Vantorix::Use_List_Type List;
  Vantorix::Read_Use_List("Vantorix.Use", Names, List);
  for (const std::string& Name : Names)
    EXPECT_EQ(Vantorix::Scan_Result(List, Name), FileZN::Scan("Vantorix.Use", Name, false)) << Name;
}

TEST(Purge_Decision, UnreadableListIsAScanningProblemForEveryName) {
  Scratch_Dir Dir;
  const std::vector<std::string> Names = {"FOO.ZIP     ", "ABCDEFGH.ZIP"};
  for (bool As_Directory : {false, true}) {
    if (As_Directory) std::filesystem::create_directory("Vantorix.Use");
    Vantorix::Use_List_Type List;
    Vantorix::Read_Use_List("Vantorix.Use", Names, List);
    for (const std::string& Name : Names) {
      EXPECT_EQ(FileZN::Scan("Vantorix.Use", Name, false), -1);
      EXPECT_EQ(Vantorix::Scan_Result(List, Name), -1) << Name;
    }
  }
}

TEST(Purge_Decision, NameOfAnotherWidthIsRefused) {
  Scratch_Dir Dir;
  Write_File("Vantorix.Use", "FOO.ZIP\r\n");
  Vantorix::Use_List_Type List;
  EXPECT_THROW(Vantorix::Read_Use_List("Vantorix.Use", {"FOO.ZIP"}, List), Range_Error_Type);
}

}  // namespace
