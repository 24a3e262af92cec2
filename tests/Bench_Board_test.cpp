// The benchmark's synthetic board at a small scale: it has the shape that the
// benchmark's figures assume, and on it the purge's one reading of
// Vantorix.Use keeps or purges exactly what a scan of the list per record does.
#include "tools/Bench_Board_Maker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/Use_List.h"
#include "lib/FileZN.h"
#include "tests/support/Console_Capture.h"
#include "tests/support/Walk_Names.h"

namespace {

using Test_Support::Read_File;
using Test_Support::Record_Walk;
using Test_Support::Scratch_Dir;

constexpr double Scale = 0.02;

std::vector<std::string> Lines_Of(const std::string& Text) {
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  for (std::size_t End; (End = Text.find("\r\n", Start)) != std::string::npos; Start = End + 2)
    Lines.push_back(Text.substr(Start, End - Start));
  return Lines;
}

}  // namespace

TEST(Bench_Board, HasTheCountsOfItsScale) {
  Scratch_Dir Dir;
  const Bench_Board::Plan_Type Plan = Bench_Board::Plan_Of(Scale);
  ASSERT_EQ(Plan.Files, 1000);
  ASSERT_EQ(Plan.Records, 600);
  Bench_Board::Make_Board(Scale, 1, "board");
  EXPECT_EQ(std::filesystem::file_size("board/AllFiles.Dat"), 316u * Plan.Files);
  EXPECT_EQ(std::filesystem::file_size("board/FileArea.Dat"), 119u * Plan.Areas);

  int Records = 0;
  for (const auto& Item : std::filesystem::directory_iterator("board/FileUser")) {
    ++Records;
    const std::size_t Entries = Lines_Of(Read_File(Item.path().string())).size();
    EXPECT_GE(Entries, 1u) << Item.path();
    EXPECT_LE(Entries, 60u) << Item.path();
  }
  EXPECT_EQ(Records, Plan.Records);

  // Every header line is followed by 1 to 5 file lines, noise between them.
  int Headers = 0, File_Lines = 0;
  for (const std::string& Line : Lines_Of(Read_File("board/Activity.Log"))) {
    if (Line.size() > 2 && Line[2] == ':') {
      if (Headers > 0) {
        EXPECT_TRUE(File_Lines >= 1 && File_Lines <= 5) << Line;
      }
      ++Headers;
      File_Lines = 0;
    } else if (Line.rfind("      * File [", 0) == 0) {
      ++File_Lines;
    }
  }
  EXPECT_EQ(Headers, Plan.Headers);

  // The same seed makes the same board; another seed another.
  Bench_Board::Make_Board(Scale, 1, "again");
  Bench_Board::Make_Board(Scale, 2, "other");
  EXPECT_EQ(Read_File("again/AllFiles.Dat"), Read_File("board/AllFiles.Dat"));
  EXPECT_EQ(Read_File("again/Vantorix.Use"), Read_File("board/Vantorix.Use"));
  EXPECT_NE(Read_File("other/AllFiles.Dat"), Read_File("board/AllFiles.Dat"));
}

TEST(Bench_Board, PurgeDecidesAsTheScanOfEachRecord) {
  Scratch_Dir Dir;
  const Bench_Board::Plan_Type Plan = Bench_Board::Plan_Of(Scale);
  Bench_Board::Make_Board(Scale, 1, ".");
  const std::vector<std::string> Names = Record_Walk();
  ASSERT_EQ(Names.size(), static_cast<std::size_t>(Plan.Records));

  Vantorix::Use_List_Type List;
  Vantorix::Read_Use_List("Vantorix.Use", Names, List);
  int Kept = 0;
  for (const std::string& Name : Names) {
    const std::int64_t Expected = FileZN::Scan("Vantorix.Use", Name, false);
    ASSERT_EQ(Vantorix::Scan_Result(List, Name), Expected) << "[" << Name << "]";
    if (Expected > 0) ++Kept;
  }
  // The list names the records of the board's files, in either case, and no others.
  EXPECT_EQ(Kept, Plan.Board_Records);
}

// The dense night: the same board, its log every session since the last scan
// with three file lines each, so that events meet their records' other events.
TEST(Bench_Board, DenseNightHasThreeFileLinesPerSessionAllSinceTheLastScan) {
  Scratch_Dir Dir;
  const Bench_Board::Plan_Type Plan = Bench_Board::Plan_Of(Scale, true);
  Bench_Board::Make_Board(Scale, 1, "board", true);
  Bench_Board::Make_Board(Scale, 1, "usual");
  EXPECT_EQ(Read_File("board/AllFiles.Dat"), Read_File("usual/AllFiles.Dat"));
  const std::string Last_Scan = Read_File("board/Vantorix.Log").substr(0, 16);  // YYYY/MM/DD HH:MM
  int Headers = 0, File_Lines = 0;
  for (const std::string& Line : Lines_Of(Read_File("board/Activity.Log"))) {
    if (Line.size() > 2 && Line[2] == ':') {
      if (Headers > 0) {
        EXPECT_EQ(File_Lines, 3) << Line;
      }
      const std::string Date = Line.substr(Line.size() - 8);  // MM/DD/YY
      const std::string Stamp = "20" + Date.substr(6, 2) + "/" + Date.substr(0, 2) + "/" + Date.substr(3, 2) + " " +
                                Line.substr(0, 5);
      EXPECT_GE(Stamp, Last_Scan) << Line;
      ++Headers;
      File_Lines = 0;
    } else if (Line.rfind("      * File [", 0) == 0) {
      ++File_Lines;
    }
  }
  EXPECT_EQ(Headers, Plan.Headers);
  EXPECT_EQ(File_Lines, 3);
}
