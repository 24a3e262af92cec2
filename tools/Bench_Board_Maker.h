// The synthetic board of the benchmark: every count scaled by S (a real
// number; S = 1 is the reference board) and every choice drawn from a
// generator seeded with Seed, so that a seed and a scale always give the same
// files (the log's dates follow the day it is made).
//
// At S = 1: 50,000 files in AllFiles.Dat over 500 areas of very unequal size
// (a few files with another status, area 0 or an area beyond the last),
// FileArea.Dat and MakeWild.Dat for 500 areas, 30,000 evaluation records of 1
// to 60 entries, an Activity.Log of 20,000 header lines with 1 to 5 file lines
// each over the last five days (the last scan two days ago), with noise lines,
// and a Vantorix.Use listing every file of the board (so naming 90% of the
// records) in a 12-column field.
//
// A dense night (Dense) is a busier log on the same board: all of its 20,000
// sessions since the last scan (a day ago), three file lines each, so that
// about 60,000 events fall on about 40,000 records and most records get one to
// three of them.
#pragma once

#include <cstdint>
#include <string>

namespace Bench_Board {

inline const std::string Sysop_Name = "SAM SYSOP";

struct Plan_Type {
  int Areas = 0;
  int Files = 0;          // entries of AllFiles.Dat
  int Records = 0;        // evaluation records, of which
  int Board_Records = 0;  // these name files of the board, the others files gone
  int Headers = 0;        // header lines of Activity.Log
  int Users = 0;          // distinct callers
  bool Dense = false;     // every session tonight, three file lines each
};

Plan_Type Plan_Of(double S, bool Dense = false);

// The 8.3 name of the board's file number Index (distinct for distinct indexes).
std::string File_Name(int Index);

// Makes the board of scale S in Dir (created when missing); with Dense, its
// log is a dense night.
void Make_Board(double S, std::uint64_t Seed, const std::string& Dir, bool Dense = false);

// Makes in Dir the board of the listing's benchmark: Areas file areas (at
// most 32,767, as MakeWild.Dat allows), one small file in each, nothing else
// to scan.
void Make_Area_Board(int Areas, const std::string& Dir);

// Adds the SysOp's Door.Sys and UserRec.Bin (LinesPerPage 24) to a board in
// Dir, so that the door starts a visit of his.
void Make_Sysop(const std::string& Dir);

}  // namespace Bench_Board
