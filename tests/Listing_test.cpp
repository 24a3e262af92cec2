// The AllFiles.Txt listing in process: the work-file lines, the sort, the
// report, the failure paths of the job, and the one-pass extraction proved
// against the straightforward pass over AllFiles.Dat per area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "bbsdata/Eval_Record.h"
#include "bbsdata/Product.h"
#include "bbsdata/WC_Type.h"
#include "platform/Failures.h"
#include "lib/FloaZND.h"
#include "lib/InteZND.h"
#include "lib/StriZN.h"
#include "lib/TimeZN.h"
#include "listing/AllFiles.h"
#include "listing/Extract.h"
#include "listing/Report.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "tests/support/Console_Capture.h"
#include "tools/Listing_Fixtures.h"
#include "tools/Record_Fixtures.h"

namespace TS = Test_Support;

namespace {

using Board_Fixtures::Crlf_Lines;
using Board_Fixtures::File_Entry;
using Board_Fixtures::Pad;
using Board_Fixtures::Votes;
using Entry_Type = Board_Fixtures::File_Entry_Values_Type;
using Files_Type = std::map<std::string, std::string>;

// One test board as values, before Lay_Out turns it into files. Entries keep their order in
// AllFiles.Dat, which decides which bad record is met first. A Tail shorter than a record makes
// the file end in a truncated one, and Have_Areas = false leaves out FileArea.Dat altogether,
// which is a different case from an empty Areas.
struct Board_Type {
  Board_Fixtures::MakeWild_Values_Type Config;
  std::vector<Entry_Type> Entries;
  std::string Tail;  // bytes after the last whole record
  bool Have_Areas = true;
  std::vector<Board_Fixtures::File_Area_Values_Type> Areas;
  Files_Type Records;  // FileUser/<name> -> content
};

void Lay_Out(const Board_Type& Board) {
  TS::Write_File("MakeWild.Dat", Board_Fixtures::MakeWild_Bytes(Board.Config));
  TS::Write_File("AllFiles.Dat", Board_Fixtures::All_Files_Bytes(Board.Entries) + Board.Tail);
  if (Board.Have_Areas) TS::Write_File("FileArea.Dat", Board_Fixtures::File_Areas_Bytes(Board.Areas));
  std::filesystem::create_directories("FileUser");
  for (const auto& [Name, Content] : Board.Records) {
    // A record name may hold a folder, such as SUB/X.ZIP, so the folder has to exist before the
    // file is written.
    std::filesystem::create_directories(std::filesystem::path("FileUser/" + Name).parent_path());
    TS::Write_File("FileUser/" + Name, Content);
  }
}

// The report's first line names the minute it was written; two runs compared
// byte for byte get that field blanked.
void Blank_Time(Files_Type& Files) {
  // The text before the time, "     AllFiles.Txt generated at time ", is 36 characters long, and
  // the time as YYYY/MM/DD HH:MM takes 16, which ends at 52. A shorter report is left alone:
  // replace would throw for a start past its end, or lengthen it.
  auto Report = Files.find("AllFiles.Txt");
  if (Report != Files.end() && Report->second.size() >= 52) Report->second.replace(36, 16, 16, '#');
}

struct Outcome_Type {
  bool Failed = false;
  std::string Output;
  Files_Type Files;
  long Files_Listed = 0;  // as the job's tally counts them
};

// Runs one job on a freshly laid out board in its own scratch directory and records all that a
// caller could observe. A Failure_Type becomes part of the outcome, so that a failing job can be
// compared too; an exception of another kind passes through and fails the test. Job receives the
// tally by reference, so the count reached before a failure is kept.
template <typename Job_Type>
Outcome_Type Run_Job(const Board_Type& Board, Job_Type Job, bool Without_All_Files = false) {
  TS::Scratch_Dir Dir;
  Lay_Out(Board);
  if (Without_All_Files) std::filesystem::remove("AllFiles.Dat");
  Outcome_Type Outcome;
  {
    TS::Console_Capture Cap;
    AllFiles::Tally_Type Tally;
    try {
      Job(Tally);
    } catch (const Failure_Type&) {
      Outcome.Failed = true;
    }
    // The output is read while the capture still exists; the files are collected after that scope,
    // also for a failed job, because what a failure leaves behind is part of the comparison.
    Outcome.Files_Listed = Tally.Files_Listed;
    Outcome.Output = Cap.Output();
  }
  Outcome.Files = TS::Directory_Files(".");
  Blank_Time(Outcome.Files);
  return Outcome;
}

// ---- The reference: the job with one full pass over AllFiles.Dat per area ----

// Counts in Files_Listed each line it writes, also before a failure.
void Reference_Extract_Area(int Area, long& Files_Listed) {
  char Pre_Name[16];
  std::snprintf(Pre_Name, sizeof Pre_Name, "All%05d.Pre", Area);
  Files::Record_File_Type Dat;
  Files::Open_Records(Dat, "AllFiles.Dat", 316);
  Files::Writer_Type Pre;
  try {
    Files::Create(Pre, Pre_Name);
    while (!Files::End_Of_File(Dat)) {
      // Layout of the 316-byte record as read here: size in bytes 4 to 7, filename from 8,
      // uploader from 48, description from 78, cost at 160, area at 162 and status at 310. Each
      // text is a length byte followed by its full width, so the filename takes 1 + 12 = 13 bytes,
      // the uploader 1 + 25 and the description 1 + 75.
      const WC_Type::Byte_Array R = Files::Read_Record(Dat);
      // The status is tested before the area is converted, so an unlisted record with a bad area
      // does no harm. The order of the next test matters as well: a listed record's area is
      // converted in the pass of each area, so a bad one already fails area 1, whereas a bad text
      // fails just the area it belongs to.
      if (R[310] != '6') continue;
      if (WC_Type::Convert_Natural({R[162], R[163]}) != Area) continue;
      // The line is written piece by piece, in column order. When a later field is bad, the pieces
      // before it are already in the work file, and the comparison covers those bytes too.
      WC_Type::Put(Pre.Out, WC_Type::Slice(R, 8, 13), false);
      const std::string Name = WC_Type::Convert_Text(WC_Type::Slice(R, 8, 13)).substr(0, R[8]);
      // A file without a usable vote record is rated 1.00000 with a count of 0. The same values
      // are set again in the handler, because Rating works directly on these two variables and may
      // have changed them before it threw.
      double Rating = 1.0;
      int Count = 0;
      if (Vantorix::Is_Plain_Name(Name)) {
        try {
          Vantorix::Rating("FileUser\\" + Name, Rating, Count);
        } catch (...) {
          Rating = 1.0;
          Count = 0;
        }
      }
      const auto Size = static_cast<std::int32_t>(R[4] | R[5] << 8 | R[6] << 16 | R[7] << 24);
      // The cost is a signed 16-bit number of hundredths: 150 prints as 1.50, and the bytes 00 80
      // give -32768, printed as -327.68.
      const auto Cost = static_cast<std::int16_t>(R[160] | R[161] << 8);
      Files::Put(Pre, FloaZND::Image(Rating, 2, 5, 0) + InteZND::Image(Count, 6) +
                          InteZND::Image(Size, 11) + FloaZND::Image(Cost / 100.0, 4, 2, 0) + " ");
      WC_Type::Put(Pre.Out, WC_Type::Slice(R, 48, 26), false);
      Files::Put(Pre, " ");
      WC_Type::Put_Line(Pre.Out, WC_Type::Slice(R, 78, 76), true);
      // Counted after the line end is written, so a record that fails halfway leaves a partial
      // line but is not in the tally.
      ++Files_Listed;
    }
  } catch (...) {
    // Closing the work file here leaves the partial .Pre in the directory, where Run_Job collects
    // it.
    Files::Close(Pre);
    Files::Close(Dat);
    throw;
  }
  Files::Close(Pre);
  Files::Close(Dat);
}

// Uses the real Sort_Area and Write_Report, so a difference from Build_Listing points to the
// extraction or to the order of the steps. Its console texts have to stay equal to those of the
// real job, since the output is compared as well.
void Reference_Build_Listing(AllFiles::Tally_Type& Tally) {
  Console::Std_Put("Loading MakeWild.Dat...");
  WC_Type::WC_MakeWild_Type Config;
  try {
    WC_Type::Load_MakeWild(Config);
  } catch (...) {
    Console::Std_Put_Line("A copy of MakeWild.Dat is not in the working directory.");
    throw;
  }
  Console::Std_Put("MaxFileAreas: ");
  WC_Type::Put_Line(Config.MaxFileAreas);
  for (int Area = 1; Area <= Config.MaxFileAreas; ++Area) {
    Reference_Extract_Area(Area, Tally.Files_Listed);
    // Each area is sorted before the next one is extracted. A failure in area 3 therefore leaves
    // All00001.Txt and All00002.Txt finished, All00003.Pre partial and nothing for areas 4 and 5.
    AllFiles::Sort_Area(Area);
  }
  const std::string Phone = StriZN::Trim_Right(WC_Type::Convert_Text(Config.Phone));
  const std::string Name = StriZN::Trim_Right(WC_Type::Convert_Text(Config.BBSName));
  AllFiles::Write_Report(Config.MaxFileAreas, Name, Phone);
}

// Both jobs get the same board, each in a directory of its own. Four things must agree: whether
// the job failed, its console output, the content of the files left behind and the tally. What
// names the case in the message.
void Expect_Same_As_Reference(const Board_Type& Board, const std::string& What,
                              bool Without_All_Files = false) {
  const Outcome_Type Expected = Run_Job(Board, Reference_Build_Listing, Without_All_Files);
  const Outcome_Type Actual = Run_Job(Board, AllFiles::Build_Listing, Without_All_Files);
  EXPECT_EQ(Actual.Failed, Expected.Failed) << What;
  EXPECT_EQ(Actual.Output, Expected.Output) << What;
  EXPECT_EQ(Actual.Files, Expected.Files) << What;
  EXPECT_EQ(Actual.Files_Listed, Expected.Files_Listed) << What;
}

// The base board for the one-pass tests: areas 1 to 5 with three files each, F10.ZIP to F52.ZIP,
// where the first digit is the area. The shuffle mixes the areas, so that an area's records do not
// lie together in AllFiles.Dat. Because the mixed order depends on the library, tests look entries
// up with First_Of and not by a fixed index.
Board_Type Five_Areas() {
  Board_Type Board;
  Board.Config.MaxFileAreas = 5;
  for (int Area = 1; Area <= 5; ++Area) {
    Board.Areas.push_back(Board_Fixtures::Named_Area("AREA " + std::to_string(Area)));
    for (int I = 0; I < 3; ++I)
      Board.Entries.push_back(File_Entry("F" + std::to_string(Area) + std::to_string(I) + ".ZIP", Area,
                                   "file " + std::to_string(I), 100 * I, 25 * I));
  }
  std::shuffle(Board.Entries.begin(), Board.Entries.end(), std::mt19937(7));
  Board.Records["F10.ZIP"] = Votes(3, 2);
  Board.Records["F31.ZIP"] = Votes(0, 30);
  return Board;
}

// The position of the first entry of Area in Board.
std::size_t First_Of(const Board_Type& Board, int Area) {
  for (std::size_t I = 0; I < Board.Entries.size(); ++I)
    if (Board.Entries[I].Area == Area) return I;
  return Board.Entries.size();
}

}  // namespace

TEST(Work_File_Line, EveryFieldStandsInItsColumns) {
  TS::Scratch_Dir Dir;
  Board_Type Board;
  Board.Config.MaxFileAreas = 1;
  const std::string Long_Description(75, 'x');
  // Bytes of 0x80 and above in the uploader and the description come out as one blank each: "Caf",
  // E9, a blank, FF and "!" become "Caf", three blanks and "!". The columns keep their widths.
  Entry_Type Accented = File_Entry("ACCENT.ZIP", 1, "Caf\xE9 \xFF!");
  Accented.Uploader.Text = "J\xC9RGEN";
  Board.Entries = {File_Entry("FOO.ZIP", 1, "A fine file", 123456, 150),
                   File_Entry("NOREC.ARJ", 1),
                   File_Entry("LONG.TXT", 1, Long_Description, 0, 32767),
                   Accented,
                   File_Entry("low.zip", 1, "", -1, -32768),
                   File_Entry("SUB\\X.ZIP", 1),
                   File_Entry("../VOTES", 1),
                   File_Entry("", 1),
                   File_Entry("ABCDEFGH.ZIP", 1)};
  Entry_Type Other_Status = File_Entry("STATUS.ZIP", 1);
  Other_Status.Status = '5';
  // The three records put in at index 2 must leave no line: one has another status, and the others
  // belong to area 2 and area 0, on either side of the wanted area.
  Board.Entries.insert(Board.Entries.begin() + 2,
                       {Other_Status, File_Entry("AREA2.ZIP", 2), File_Entry("AREA0.ZIP", 0)});
  // The expected ratings fit 1 minus the second vote number divided by 30: Votes(3, 2) gives 28/30
  // = 0.93333 with a count of 5, and Votes(0, 1) gives 0.96667. The record LOW.ZIP is found for
  // the entry low.zip, so case does not matter in the lookup, while the line keeps the entry's own
  // spelling.
  Board.Records["FOO.ZIP"] = Votes(3, 2);
  Board.Records["LOW.ZIP"] = Votes(0, 1);
  // Names that are not plain would reach these; they must not be read.
  Board.Records["SUB/X.ZIP"] = Votes(0, 30);
  Lay_Out(Board);
  // This file lies beside FileUser, where "../VOTES" would lead. Reading it would give 0.00000 and
  // a count of 30 in place of the expected 1.00000 and 0.
  TS::Write_File("VOTES", Votes(0, 30));

  AllFiles::File_Index_Type Index;
  // The index has to be built first; Extract_Area then writes the lines of one area from it. The
  // area count of 1 leaves the AREA2.ZIP entry out of range.
  AllFiles::Index_Files(1, Index);
  AllFiles::Tally_Type Tally;
  // Starting from 7 shows that the tally is added to and not reset: nine lines bring it to 16.
  Tally.Files_Listed = 7;  // the areas before
  AllFiles::Extract_Area(1, Index, Tally);

  const std::string Uploader = Pad("JOHN SMITH", 25);
  const std::vector<std::string> Expected = {
      Pad("FOO.ZIP", 12) + " 0.93333" + "     5" + "     123456" + "   1.50 " + Uploader +
          " A fine file",
      Pad("NOREC.ARJ", 12) + " 1.00000" + "     0" + "       1000" + "   0.00 " + Uploader + " ",
      Pad("LONG.TXT", 12) + " 1.00000" + "     0" + "          0" + " 327.67 " + Uploader + " " +
          Long_Description,
      Pad("ACCENT.ZIP", 12) + " 1.00000" + "     0" + "       1000" + "   0.00 " +
          Pad("J RGEN", 25) + " Caf   !",
      Pad("low.zip", 12) + " 0.96667" + "     1" + "         -1" + "-327.68 " + Uploader + " ",
      Pad("SUB\\X.ZIP", 12) + " 1.00000" + "     0" + "       1000" + "   0.00 " + Uploader + " ",
      Pad("../VOTES", 12) + " 1.00000" + "     0" + "       1000" + "   0.00 " + Uploader + " ",
      Pad("", 12) + " 1.00000" + "     0" + "       1000" + "   0.00 " + Uploader + " ",
      "ABCDEFGH.ZIP" + std::string(" 1.00000") + "     0" + "       1000" + "   0.00 " + Uploader +
          " "};
  EXPECT_EQ(TS::Read_File("All00001.Pre"), Crlf_Lines(Expected));
  EXPECT_EQ(Tally.Files_Listed, 7 + static_cast<long>(Expected.size()));
  // With an empty description a line is 12 + 8 + 6 + 11 + 7 + 1 + 25 + 1 = 71 characters, from the
  // filename to the blank after the uploader. The longest description adds 75, which makes 146.
  EXPECT_EQ(Expected[1].size(), 71u);
  EXPECT_EQ(Expected[2].size(), 146u);
}

TEST(Sort_Area, EqualsTheSystemSortFromColumn13) {
  TS::Scratch_Dir Dir;
  // Equal keys fall back to the whole line, also reversed, so B.ZIP comes before A.ZIP. Counts are
  // right-aligned, which lets a byte comparison put 40 above 8. The CR belongs to the key: after
  // "abc", the byte 01 is lower than CR, so F.ZIP precedes E.ZIP; with the CR stripped first,
  // E.ZIP would be the longer and greater key.
  std::vector<std::string> Lines = {
      // Equal keys: the whole line decides. Equal ratings: the count decides.
      Pad("A.ZIP", 12) + " 1.00000     0       1000   0.00 " + Pad("X", 25) + " same",
      Pad("B.ZIP", 12) + " 1.00000     0       1000   0.00 " + Pad("X", 25) + " same",
      Pad("C.ZIP", 12) + " 0.50000    40       1000   0.00 " + Pad("X", 25) + " ",
      Pad("D.ZIP", 12) + " 0.50000     8       1000   0.00 " + Pad("X", 25) + " ",
      // A description ending in a control byte below CR, and one without it.
      Pad("E.ZIP", 12) + " 0.70000     1       1000   0.00 " + Pad("X", 25) + " abc\x01",
      Pad("F.ZIP", 12) + " 0.70000     1       1000   0.00 " + Pad("X", 25) + " abc"};
  std::mt19937 Random(11);
  const std::string Alphabet = " .0123456789ABCXYZabcxyz\x01\t\x7f\xA0\xFF";
  for (int I = 0; I < 300; ++I) {
    std::string Line;
    // Lengths from 1 to 40 include lines that end before column 13. Their key is empty, and the
    // whole line alone orders them.
    const std::size_t Length = 1 + Random() % 40;
    for (std::size_t J = 0; J < Length; ++J) Line += Alphabet[Random() % Alphabet.size()];
    Lines.push_back(Line);
  }
  TS::Write_File("All00001.Pre", Crlf_Lines(Lines));
  TS::Write_File("copy.pre", Crlf_Lines(Lines));
  std::string System_Sorted;
  // The C locale makes sort compare plain byte values, so A0 and FF rank above the letters. The
  // key runs from character 13 to the line's end, which skips the 12 filename columns.
  FILE* Pipe = popen("LC_ALL=C /usr/bin/sort -r -k1.13 copy.pre", "r");
  ASSERT_NE(Pipe, nullptr);
  char Buffer[4096];
  for (std::size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;)
    System_Sorted.append(Buffer, Got);
  ASSERT_EQ(pclose(Pipe), 0);

  TS::Console_Capture Cap;
  AllFiles::Sort_Area(1);
  EXPECT_EQ(Cap.Output(), "Reverse sorting by evaluation...OK\r\nDeleting All00001.Pre...OK\r\n");
  EXPECT_EQ(TS::Read_File("All00001.Txt"), System_Sorted);
  EXPECT_FALSE(TS::File_Exists("All00001.Pre"));
}

TEST(Sort_Area, MissingWorkFileShowsBothStatuses) {
  TS::Scratch_Dir Dir;
  TS::Console_Capture Cap;
  // A missing work file does not throw. Both the sort and the deletion report their status, and no
  // empty All00007.Txt may appear.
  AllFiles::Sort_Area(7);
  EXPECT_EQ(Cap.Output(),
            "Reverse sorting by evaluation...FILE_NOT_FOUND\r\nDeleting "
            "All00007.Pre...FILE_NOT_FOUND\r\n");
  EXPECT_FALSE(TS::File_Exists("All00007.Txt"));
}

TEST(Build_Listing, ConsoleLinesAndReportOfACompleteJob) {
  TS::Scratch_Dir Dir;
  Board_Type Board;
  Board.Config.MaxFileAreas = 2;
  // Without a telephone the heading leaves out the " at " part too, so the line reads "THE TEST
  // BOARD using".
  Board.Config.Phone.Text = "";
  Board.Have_Areas = false;
  Board.Entries = {File_Entry("ONE.ZIP", 1, "first"), File_Entry("TWO.ZIP", 1, "second")};
  Board.Records["TWO.ZIP"] = Votes(30, 0);
  Board.Records["ONE.ZIP"] = Votes(0, 30);
  Lay_Out(Board);
  // The first 16 characters reach down to the minute and sort as text in time order. Taking the
  // time before and after the job keeps the test valid when the minute changes in between.
  const std::string Before = TimeZN::Image(TimeZN::Clock_Now()).substr(0, 16);
  std::string Output;
  AllFiles::Tally_Type Tally;
  {
    TS::Console_Capture Cap;
    AllFiles::Build_Listing(Tally);
    Output = Cap.Output();
  }
  EXPECT_EQ(Tally.Files_Listed, 2);
  const std::string After = TimeZN::Image(TimeZN::Clock_Now()).substr(0, 16);
  EXPECT_EQ(Output,
            "Loading MakeWild.Dat...MaxFileAreas:      2\r\n"
            "Reverse sorting by evaluation...OK\r\nDeleting All00001.Pre...OK\r\n"
            "Reverse sorting by evaluation...OK\r\nDeleting All00002.Pre...OK\r\n"
            "FileArea.Dat is not in the working directory.\r\n"
            "File area names will not be included in AllFiles.Txt.\r\n"
            "Deleting All00001.Txt...OK\r\nDeleting All00002.Txt...OK\r\n");
  const std::string Report = TS::Read_File("AllFiles.Txt");
  std::smatch Time;
  ASSERT_TRUE(std::regex_search(Report, Time,
                                std::regex("^     AllFiles\\.Txt generated at time "
                                           "(\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d) for the\r\n")));
  EXPECT_LE(Before, Time[1].str());
  EXPECT_GE(After, Time[1].str());
  const std::string Frame = "     " + std::string(70, '=');
  const std::string Columns = "     Filename     Rating  Count Size       $ Cost Uploader";
  const std::string Dashes =
      "     ------------ ------- ----- ---------- ------ -------------------------";
  // TWO.ZIP, rated 1.00000, stands above ONE.ZIP, rated 0.00000, although ONE.ZIP comes first in
  // AllFiles.Dat. Area 2 has no files but still gets its heading and columns.
  EXPECT_EQ(
      Report.substr(Time[0].length()),
      Crlf_Lines({"     THE TEST BOARD using", "     " + Vantorix::Banner + ".", "", Frame,
                  "     File Area 00001:  ", Frame, Columns, Dashes, "",
                  "     TWO.ZIP      1.00000    30       1000   0.00 " + Pad("JOHN SMITH", 25),
                  "     second",
                  "     ONE.ZIP      0.00000    30       1000   0.00 " + Pad("JOHN SMITH", 25),
                  "     first", Frame, "     File Area 00002:  ", Frame, Columns, Dashes, ""}));
  const Files_Type Left = TS::Directory_Files(".");
  // rfind from position 0 tests for the prefix alone. It catches both the .Pre and the .Txt work
  // files, while AllFiles.Txt has another fourth character.
  for (const auto& [Name, Content] : Left)
    EXPECT_EQ(Name.rfind("All0", 0), std::string::npos) << Name;
}

// The heading's second line carries no control byte of MakeWild.Dat's BBS
// name or telephone: each is a blank there, so none can break the listing's
// lines or reach the terminal of a caller who reads it. Trailing blanks, TABs
// and NULs are still stripped first.
TEST(Build_Listing, ControlBytesOfTheBoardsNameAndTelephoneAreBlanks) {
  struct Case {
    const char* What;
    std::string Name, Phone, Line;
  };
  // Stripping comes first and the control bytes that remain each become one blank. In the last
  // case the telephone loses its TAB and keeps two control bytes, so four blanks stand between
  // "at" and "using": one, two, and one. The "\x7f" literal is split from "555" because a hex
  // escape would take those digits in as well.
  const Case Cases[] = {
      {"escape, bell, tab", "NIGHT\x1b[2JOWL\a", "555\t0100\x1b", "     NIGHT [2JOWL  at 555 0100  using"},
      {"line ends, Ctrl-Z, DEL", "ONE\r\nTWO\x1a", "\x7f" "555-0100", "     ONE  TWO  at  555-0100 using"},
      {"NUL inside, TAB at the end", std::string("A\0B\t", 4), "\x01\x1f\t", "     A B at    using"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TS::Scratch_Dir Dir;
    Board_Type Board;
    Board.Config.MaxFileAreas = 1;
    Board.Config.BBSName.Text = C.Name;
    Board.Config.Phone.Text = C.Phone;
    Board.Have_Areas = false;
    Lay_Out(Board);
    {
      TS::Console_Capture Cap;
      AllFiles::Tally_Type Tally;
      AllFiles::Build_Listing(Tally);
    }
    const std::string Report = TS::Read_File("AllFiles.Txt");
    const std::size_t First_End = Report.find("\r\n");
    ASSERT_NE(First_End, std::string::npos);
    const std::size_t Second_End = Report.find("\r\n", First_End + 2);
    ASSERT_NE(Second_End, std::string::npos);
    EXPECT_EQ(Report.substr(First_End + 2, Second_End - First_End - 2), C.Line);
    EXPECT_EQ(Report.substr(Second_End + 2, 5 + Vantorix::Banner.size() + 3),
              "     " + Vantorix::Banner + ".\r\n");
  }
}

TEST(Build_Listing, MakeWildThatDoesNotLoadEndsTheJobOnOneLine) {
  struct Case {
    const char* What;
    std::string Bytes;  // empty: no file
    std::string Lines;
  };
  Board_Fixtures::MakeWild_Values_Type Bad_Letter;
  Bad_Letter.ExtLTR[4] = '\xC1';
  Board_Fixtures::MakeWild_Values_Type Bad_Count;
  std::string Bad_Count_Bytes = Board_Fixtures::MakeWild_Bytes(Bad_Count);
  // This byte makes the conversion of an integer fail, which prints a line of its own before the
  // usual message. The other cases print the usual message alone.
  Board_Fixtures::Patch(Bad_Count_Bytes, 1106, {0x80});
  const std::string Not_Here = "A copy of MakeWild.Dat is not in the working directory.\r\n";
  const Case Cases[] = {
      {"missing", "", Not_Here},
      {"short", Board_Fixtures::MakeWild_Bytes({}).substr(0, 4560), Not_Here},
      {"bad letter", Board_Fixtures::MakeWild_Bytes(Bad_Letter), Not_Here},
      {"bad count", Bad_Count_Bytes,
       "Error in WC_Type.Convert ( Byte_Array ) return WC_Integer_Type.\r\n" + Not_Here}};
  for (const Case& C : Cases) {
    TS::Scratch_Dir Dir;
    if (!C.Bytes.empty()) TS::Write_File("MakeWild.Dat", C.Bytes);
    // An area file from an earlier job shows that the failure comes before any area is worked on:
    // it must keep its content.
    TS::Write_File("All00001.Txt", "old");
    TS::Console_Capture Cap;
    AllFiles::Tally_Type Tally;
    EXPECT_THROW(AllFiles::Build_Listing(Tally), Failure_Type) << C.What;
    EXPECT_EQ(Cap.Output(), "Loading MakeWild.Dat..." + C.Lines) << C.What;
    EXPECT_EQ(TS::Read_File("All00001.Txt"), "old") << C.What;
    EXPECT_FALSE(TS::File_Exists("AllFiles.Txt")) << C.What;
  }
}

TEST(Build_Listing, AreaCountZeroLeavesTheOldListing) {
  TS::Scratch_Dir Dir;
  Board_Fixtures::MakeWild_Values_Type Config;
  Config.MaxFileAreas = 0;
  TS::Write_File("MakeWild.Dat", Board_Fixtures::MakeWild_Bytes(Config));
  TS::Write_File("AllFiles.Txt", "yesterday's listing\r\n");
  TS::Console_Capture Cap;
  AllFiles::Tally_Type Tally;
  // No AllFiles.Dat is laid out, yet a range error is expected: with no area to extract, the job
  // gets as far as the report, which refuses a count of 0. The two files left are MakeWild.Dat and
  // the old listing.
  EXPECT_THROW(AllFiles::Build_Listing(Tally), Range_Error_Type);
  EXPECT_EQ(Cap.Output(), "Loading MakeWild.Dat...MaxFileAreas:      0\r\n");
  EXPECT_EQ(TS::Read_File("AllFiles.Txt"), "yesterday's listing\r\n");
  EXPECT_EQ(TS::Directory_Files(".").size(), 2u);
}

TEST(Write_Report, AreaNamesComeFromTheirRecordsInOrder) {
  TS::Scratch_Dir Dir;
  std::vector<Board_Fixtures::File_Area_Values_Type> Areas;
  for (int Area = 1; Area <= 12; ++Area)
    Areas.push_back(Board_Fixtures::Named_Area("Area number " + std::to_string(Area)));
  // "Tw", the byte C5, "lfth " and 22 letters make 30 characters, so this name runs up to its
  // filler. The heading must show C5 as a blank and stop before JUNK; area 1 checks the same stop
  // for a short name.
  Areas[11].Area_Name.Text = "Tw\xC5lfth " + std::string(22, 'z');  // 30 characters
  Areas[11].Area_Name.Filler = {'J', 'U', 'N', 'K'};
  Areas[0].Area_Name.Filler = {'J', 'U', 'N', 'K'};
  TS::Write_File("FileArea.Dat", Board_Fixtures::File_Areas_Bytes(Areas));
  for (int Area = 1; Area <= 12; ++Area) {
    char Name[16];
    std::snprintf(Name, sizeof Name, "All%05d.Txt", Area);
    TS::Write_File(Name, "");
  }
  TS::Write_File("All00012.Txt",
                 Pad("Z.ZIP", 12) + " 1.00000     0       1000   0.00 " + Pad("ME", 25) + " \r\n");
  {
    TS::Console_Capture Cap;
    AllFiles::Write_Report(12, "BOARD", "555-0100");
    EXPECT_EQ(Cap.Output().find("FileArea.Dat"), std::string::npos);
  }
  const std::string Report = TS::Read_File("AllFiles.Txt");
  EXPECT_NE(Report.find("\r\n     BOARD at 555-0100 using\r\n"), std::string::npos);
  EXPECT_NE(Report.find("\r\n     File Area 00001:  Area number 1\r\n"), std::string::npos);
  const std::string Tail = "     File Area 00012:  Tw lfth " + std::string(22, 'z') + "\r\n" +
                           "     " + std::string(70, '=') + "\r\n";
  EXPECT_NE(Report.find("\r\n" + Tail), std::string::npos);
  // A line of exactly 71 characters: the second output line is five blanks.
  const std::string Last = "\r\n     " + Pad("Z.ZIP", 12) + " 1.00000     0       1000   0.00 " +
                           Pad("ME", 25) + "\r\n     \r\n";
  ASSERT_GE(Report.size(), Last.size());
  EXPECT_EQ(Report.substr(Report.size() - Last.size()), Last);
}

// The report breaks off in the third area's heading; a board may be
// publishing AllFiles.Txt, so the last complete one stays as it was.
TEST(Write_Report, TooFewAreaRecordsFailTheReportAndLeaveTheOldOne) {
  TS::Scratch_Dir Dir;
  // Two whole records and part of a third.
  TS::Write_File("FileArea.Dat", Board_Fixtures::File_Areas_Bytes({Board_Fixtures::Named_Area("ONE"), Board_Fixtures::Named_Area("TWO"),
                                                       Board_Fixtures::Named_Area("THREE")})
                                     .substr(0, 2 * 119 + 60));
  for (const char* Name : {"All00001.Txt", "All00002.Txt", "All00003.Txt", "All00004.Txt"})
    TS::Write_File(Name, "");
  TS::Write_File("AllFiles.Txt", "last night's listing\r\n");
  TS::Console_Capture Cap;
  // An area file is deleted once its area is in the report, so files 1 and 2 are gone when the
  // third heading fails, and 3 and 4 remain. The count of four files further down includes the old
  // AllFiles.Txt.
  EXPECT_THROW(AllFiles::Write_Report(4, "BOARD", ""), Failure_Type);
  EXPECT_EQ(Cap.Output(), "Deleting All00001.Txt...OK\r\nDeleting All00002.Txt...OK\r\n");
  EXPECT_EQ(TS::Read_File("AllFiles.Txt"), "last night's listing\r\n");
  EXPECT_EQ(TS::Directory_Files(".").size(), 4u) << "a work file stayed";  // the area files and FileArea.Dat
  EXPECT_TRUE(TS::File_Exists("All00003.Txt"));
  EXPECT_TRUE(TS::File_Exists("All00004.Txt"));
  EXPECT_FALSE(TS::File_Exists("All00002.Txt"));
}

TEST(Write_Report, MissingWorkFileAndZeroAreasFail) {
  TS::Scratch_Dir Dir;
  {
    TS::Console_Capture Cap;
    // A count of 0 is refused before anything is printed or created. With two areas, in contrast,
    // the missing second file is noticed after the first was copied and deleted.
    EXPECT_THROW(AllFiles::Write_Report(0, "BOARD", ""), Range_Error_Type);
    EXPECT_EQ(Cap.Output(), "");
    EXPECT_FALSE(TS::File_Exists("AllFiles.Txt"));
  }
  TS::Write_File("All00001.Txt", "");
  TS::Console_Capture Cap;
  EXPECT_THROW(AllFiles::Write_Report(2, "BOARD", ""), Name_Error_Type);
  EXPECT_EQ(Cap.Output(),
            "FileArea.Dat is not in the working directory.\r\n"
            "File area names will not be included in AllFiles.Txt.\r\n"
            "Deleting All00001.Txt...OK\r\n");
}

// ---- One read of AllFiles.Dat per job, the result of one pass per area ----

TEST(One_Pass, BadRecordsFailInTheAreaThatWouldReadThem) {
  struct Case {
    const char* What;
    void (*Spoil)(Board_Type&);
  };
  const Case Cases[] = {
      {"clean", [](Board_Type&) {}},
      {"area high byte: area 1 fails after the records before it",
       [](Board_Type& B) { B.Entries[First_Of(B, 2) + 1].Area = 0x8002; }},
      {"filename longer than 12 in area 3 of 5",
       [](Board_Type& B) { B.Entries[First_Of(B, 3)].Filename.Length = 13; }},
      {"filename byte of 128 in area 2",
       [](Board_Type& B) { B.Entries[First_Of(B, 2)].Filename.Text[1] = '\x80'; }},
      {"uploader longer than 25 in area 1",
       [](Board_Type& B) { B.Entries[First_Of(B, 1) + 1].Uploader.Length = 26; }},
      {"description longer than 75 in area 4",
       [](Board_Type& B) { B.Entries[First_Of(B, 4)].Description.Length = 200; }},
      {"truncated last record",
       [](Board_Type& B) { B.Tail = Board_Fixtures::File_Entry_Bytes(File_Entry("T.ZIP", 2)).substr(0, 315); }},
      {"truncated last record after a bad record of area 2",
       [](Board_Type& B) {
         // The bad name would stop area 2, but the pass for area 1 runs into the truncated end
         // before that. The fault further back in the file therefore decides, as it does in the
         // next case with its bad area at the end.
         B.Entries[First_Of(B, 2)].Filename.Length = 255;
         B.Tail = std::string(100, '6');
       }},
      {"bad area byte after a bad record of area 3",
       [](Board_Type& B) {
         B.Entries[First_Of(B, 3)].Filename.Length = 13;
         B.Entries.push_back(File_Entry("LAST.ZIP", 0));
         B.Entries.back().Area = 0xFFFF;
       }},
      {"two bad records in area 2: the first counts",
       [](Board_Type& B) {
         // The copy is made before the original is changed, so each record has one fault. The
         // original comes first and fails at its description, with name, numbers and uploader
         // already written; the copy would have stopped earlier in the line.
         B.Entries.push_back(B.Entries[First_Of(B, 2)]);
         B.Entries.back().Uploader.Length = 30;
         B.Entries[First_Of(B, 2)].Description.Length = 76;
       }},
      {"bad records that are never listed",
       [](Board_Type& B) {
         Entry_Type Unlisted = File_Entry("X.ZIP", 1);
         Unlisted.Filename.Length = 13;
         Unlisted.Status = '5';
         Entry_Type Bad_Area_Unlisted = Unlisted;
         Bad_Area_Unlisted.Area = 0x9001;
         Entry_Type Area_0 = File_Entry("Y.ZIP", 0);
         Area_0.Filename.Length = 200;
         Entry_Type Area_6 = File_Entry("Z.ZIP", 6);
         Area_6.Description.Length = 99;
         // None of these four may fail the job: two have status 5, one of them with a bad area as
         // well, and the others are of areas 0 and 6, outside the 1 to 5 of this board.
         B.Entries.insert(B.Entries.begin() + 3, {Unlisted, Bad_Area_Unlisted, Area_0, Area_6});
       }},
      {"no records at all", [](Board_Type& B) { B.Entries.clear(); }},
      {"records across many reads, a bad area byte far on",
       [](Board_Type& B) {
         for (int I = 0; I < 700; ++I)
           B.Entries.push_back(File_Entry("M" + std::to_string(I), 1 + I % 5));
         // With 15 + 700 records of 316 bytes the file is about 226 kB, and this record starts at
         // byte 167480. It lies before the truncated end, so it is the fault that counts.
         B.Entries[530].Area = 0x8001;
         B.Tail = "x";
       }},
      {"records across many reads, truncated",
       [](Board_Type& B) {
         for (int I = 0; I < 600; ++I)
           B.Entries.push_back(File_Entry("M" + std::to_string(I), 1 + I % 5));
         B.Tail = "x";
       }},
      {"fewer area names than areas", [](Board_Type& B) { B.Areas.resize(3); }},
  };
  for (const Case& C : Cases) {
    Board_Type Board = Five_Areas();
    C.Spoil(Board);
    Expect_Same_As_Reference(Board, C.What);
  }
  Expect_Same_As_Reference(Five_Areas(), "AllFiles.Dat missing", true);
}

TEST(One_Pass, BadRecordInArea3Of5LeavesTheFilesOfAPassPerArea) {
  Board_Type Board = Five_Areas();
  Board.Entries[First_Of(Board, 3)].Filename.Length = 13;
  const Outcome_Type Outcome = Run_Job(Board, AllFiles::Build_Listing);
  EXPECT_TRUE(Outcome.Failed);
  // Areas 1 and 2 are complete and sorted. The work file of area 3 stays with what was written
  // before the bad name, and no trace of areas 4 and 5 may appear, even though a single read has
  // already passed their records.
  EXPECT_EQ(Outcome.Files.count("All00001.Txt") + Outcome.Files.count("All00002.Txt"), 2u);
  EXPECT_EQ(Outcome.Files.count("All00003.Pre"), 1u);
  for (const char* Gone : {"All00001.Pre", "All00002.Pre", "All00003.Txt", "All00004.Pre",
                           "All00005.Pre", "AllFiles.Txt"})
    EXPECT_EQ(Outcome.Files.count(Gone), 0u) << Gone;
}

TEST(One_Pass, TruncatedLastRecordFailsAreaOneAfterItsLines) {
  Board_Type Board = Five_Areas();
  Board.Tail = std::string(200, '\0');
  const Outcome_Type Outcome = Run_Job(Board, AllFiles::Build_Listing);
  EXPECT_TRUE(Outcome.Failed);
  // No sorting line appears: the failure falls between the extraction of area 1 and its sort. The
  // three whole lines of the area are still in the work file.
  EXPECT_EQ(Outcome.Output, "Loading MakeWild.Dat...MaxFileAreas:      5\r\n");
  ASSERT_EQ(Outcome.Files.count("All00001.Pre"), 1u);
  const std::string& Pre = Outcome.Files.at("All00001.Pre");
  EXPECT_EQ(std::count(Pre.begin(), Pre.end(), '\n'), 3);
  EXPECT_EQ(Outcome.Files.count("All00002.Pre"), 0u);
}

TEST(One_Pass, RandomBoardsMatchAPassPerArea) {
  // A fixed seed repeats the same sequence of numbers in each run, and the round in the message
  // tells which board differed.
  std::mt19937 Random(2024);
  auto Chance = [&Random](int Percent) { return static_cast<int>(Random() % 100) < Percent; };
  for (int Round = 0; Round < 150; ++Round) {
    Board_Type Board;
    const int Areas = 1 + static_cast<int>(Random() % 6);
    Board.Config.MaxFileAreas = static_cast<WC_Type::WC_Integer_Type>(Areas);
    for (int Area = 1; Area <= Areas; ++Area)
      Board.Areas.push_back(Board_Fixtures::Named_Area("A" + std::to_string(Area)));
    // The remainder is smaller than Areas, so at least one area lacks its name record and the
    // report fails there.
    if (Chance(10)) Board.Areas.resize(Random() % Areas);
    Board.Have_Areas = !Chance(10);
    const int Count = static_cast<int>(Random() % 25);
    for (int I = 0; I < Count; ++I) {
      // Areas run from 0 to Areas + 1, so some records lie just outside the range on both sides.
      // Descriptions have 0 to 75 characters, the valid lengths.
      Entry_Type Entry =
          File_Entry("R" + std::to_string(I) + ".ZIP", static_cast<int>(Random() % (Areas + 2)),
               std::string(Random() % 76, 'd'), static_cast<std::int32_t>(Random()),
               static_cast<std::int16_t>(Random()));
      if (Chance(10)) Entry.Status = static_cast<std::uint8_t>(Random());
      if (Chance(3)) Entry.Area = static_cast<std::uint16_t>(0x8000 | Random());
      // The lengths begin one past each field's width and end at 255, the most a length byte can
      // hold: 13 + 242, and likewise 26 + 229 and 76 + 179 below.
      if (Chance(3)) Entry.Filename.Length = 13 + static_cast<int>(Random() % 243);
      if (Chance(3)) Entry.Filename.Text[0] = static_cast<char>(0x80 | Random());
      if (Chance(3)) Entry.Uploader.Length = 26 + static_cast<int>(Random() % 230);
      if (Chance(3)) Entry.Description.Length = 76 + static_cast<int>(Random() % 180);
      if (Chance(20))
        Board.Records["R" + std::to_string(I) + ".ZIP"] = Votes(Random() % 5, Random() % 5);
      Board.Entries.push_back(Entry);
    }
    // 1 to 315 bytes, so the tail never amounts to a whole record.
    if (Chance(10)) Board.Tail = std::string(1 + Random() % 315, '6');
    Expect_Same_As_Reference(Board, "round " + std::to_string(Round));
  }
}

TEST(One_Pass, FilesOfAnotherCaseAreRead) {
  Board_Type Board;
  Board.Config.MaxFileAreas = 1;
  Board.Entries = {File_Entry("CASE.ZIP", 1, "found")};
  Board.Areas = {Board_Fixtures::Named_Area("Mixed")};
  const Outcome_Type Outcome = Run_Job(Board, [](AllFiles::Tally_Type& Tally) {
    // The files are renamed inside the job because Run_Job lays the board out just before calling
    // it. Build_Listing must then find both data files under names that differ in case.
    std::filesystem::rename("AllFiles.Dat", "ALLFILES.DAT");
    std::filesystem::rename("FileArea.Dat", "filearea.dat");
    AllFiles::Build_Listing(Tally);
  });
  EXPECT_FALSE(Outcome.Failed);
  ASSERT_EQ(Outcome.Files.count("AllFiles.Txt"), 1u);
  const std::string& Report = Outcome.Files.at("AllFiles.Txt");
  EXPECT_NE(Report.find("File Area 00001:  Mixed\r\n"), std::string::npos);
  EXPECT_NE(Report.find("\r\n     CASE.ZIP "), std::string::npos);
}
