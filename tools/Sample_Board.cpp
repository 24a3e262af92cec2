// vantorix-sample [--caller | --sysop] DIR
//
// Makes a small sample board in DIR to try the door on: three file areas with
// a few dozen files, evaluation records with votes, an activity log of the
// last days, the board's configuration and the SysOp's list of current files.
// With --caller (or --sysop) it adds the Door.Sys and UserRec.Bin of a caller
// (or of the SysOp) instead, so that the door starts a visit.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "tests/support/Console_Capture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Listing_Fixtures.h"
#include "tests/support/Log_Fixtures.h"

using namespace Test_Support;

namespace {

struct Sample_File_Type {
  const char* Name;
  int Area;
  const char* Description;
  const char* Uploader;
  int Size;
  int Cost;
};

const Sample_File_Type Sample_Files[] = {
    {"PKTOOLS.ZIP", 1, "Archive tools for every day", "SAM SYSOP", 204800, 0},
    {"DISKFIX.ZIP", 1, "Finds and mends lost clusters", "ANN BAKER", 96512, 50},
    {"EDITOR.ZIP", 1, "A small full-screen text editor", "BOB MILLER", 153600, 0},
    {"BACKUP.ZIP", 1, "Incremental backups to floppy disks", "ANN BAKER", 312000, 100},
    {"CALC.ZIP", 1, "Pop-up calculator with a paper tape", "CARL JONES", 40960, 0},
    {"VIRSCAN.ZIP", 1, "Scans memory and disks for viruses", "SAM SYSOP", 512000, 0},
    {"DIRSORT.ZIP", 1, "Sorts directory entries by name, date or size", "DORA LEE", 12288, 0},
    {"UNDEL.ZIP", 1, "Recovers deleted files", "BOB MILLER", 30720, 25},
    {"CHESS.ZIP", 2, "Chess against the computer, ten levels", "CARL JONES", 256000, 0},
    {"TETRIX.ZIP", 2, "Falling blocks, with a high-score table", "DORA LEE", 65536, 0},
    {"ADVENT.ZIP", 2, "The classic cave adventure", "ANN BAKER", 180224, 0},
    {"SOLITR.ZIP", 2, "Seven kinds of patience", "ERIC STONE", 98304, 0},
    {"TREK.ZIP", 2, "Space strategy for one to four players", "BOB MILLER", 409600, 150},
    {"MINES.ZIP", 2, "Clear the minefield", "GUS HALL", 24576, 0},
    {"GOLF.ZIP", 2, "Eighteen holes of text-mode golf", "ERIC STONE", 143360, 0},
    {"BBSLIST.TXT", 3, "Boards in the area code, updated monthly", "SAM SYSOP", 18432, 0},
    {"MODEMS.TXT", 3, "Init strings for popular modems", "CARL JONES", 22528, 0},
    {"RECIPES.TXT", 3, "One hundred recipes from the users", "DORA LEE", 81920, 0},
    {"HISTORY.TXT", 3, "A short history of bulletin boards", "ERIC STONE", 45056, 0},
    {"FAQ.TXT", 3, "Questions new callers ask", "SAM SYSOP", 10240, 0},
    {"ANSI.TXT", 3, "", "BOB MILLER", 8192, 0},
};

const char* const Voters[] = {"ANN BAKER", "BOB MILLER", "CARL JONES", "DORA LEE",
                              "ERIC STONE", "FAY WONG",   "GUS HALL",   "HAL WEBB"};

std::string Entry(const std::string& Name, char Up, char Down, char Vote) {
  std::string Line = Name;
  Line.resize(25, ' ');
  return Line + Up + Down + Vote;
}

std::string Two(int Value) {
  char Text[8];
  std::snprintf(Text, sizeof Text, "%02d", Value % 100);
  return Text;
}

void Make_Board(const std::string& Dir) {
  std::filesystem::create_directories(Dir + "/FileUser");
  MakeWild_Values_Type Config;
  Config.SysopName = Text_Field("SAM SYSOP");
  Config.BBSName = Text_Field("THE SAMPLE BOARD");
  Config.Phone = Text_Field("555-555-0123");
  Config.MaxFileAreas = 3;
  Write_File(Dir + "/MakeWild.Dat", MakeWild_Bytes(Config));
  Write_File(Dir + "/FileArea.Dat", File_Areas_Bytes({Named_Area("Utilities"),
                                                      Named_Area("Games"),
                                                      Named_Area("Text files")}));
  Write_File(Dir + "/Vantorix.Cfg", "Vantorix settings: compensation, bias count\r\n1.5\r\n5\r\n");

  std::vector<File_Entry_Values_Type> Entries;
  std::string Use_List;
  int Index = 0;
  for (const Sample_File_Type& File : Sample_Files) {
    File_Entry_Values_Type Entry_Values;
    Entry_Values.Filename = Text_Field(File.Name);
    Entry_Values.Area = static_cast<std::uint16_t>(File.Area);
    Entry_Values.Description = Text_Field(File.Description);
    Entry_Values.Uploader = Text_Field(File.Uploader);
    Entry_Values.Size = File.Size;
    Entry_Values.Cost = static_cast<std::int16_t>(File.Cost);
    Entries.push_back(Entry_Values);
    std::string Name = File.Name;
    Name.resize(12, ' ');
    Use_List += Name + " " + File.Description + "\r\n";

    // A record for most files: the uploader, and voters with a pattern of
    // Yes, No and Abstain that gives every file another rating.
    if (Index % 5 == 4) {
      ++Index;
      continue;
    }
    std::string Record = Entry(File.Uploader, 'U', ' ', ' ') + "\r\n";
    for (int Voter = 0; Voter < 8; ++Voter) {
      if (Voters[Voter] == std::string(File.Uploader)) continue;
      int Pattern = (Index * 7 + Voter * 3) % 10;
      if (Pattern > 7) continue;
      char Vote = Pattern < 4 + Index % 3 ? 'Y' : Pattern < 7 ? 'N' : 'A';
      Record += Entry(Voters[Voter], ' ', 'D', Vote) + "\r\n";
    }
    // The sample caller has downloaded a few files he has not rated yet.
    if (Index % 4 == 1) Record += Entry("JOHN SMITH", ' ', 'D', ' ') + "\r\n";
    Write_File(Dir + "/FileUser/" + File.Name, Record);
    ++Index;
  }
  Write_File(Dir + "/AllFiles.Dat", All_Files_Bytes(Entries));
  Write_File(Dir + "/Vantorix.Use", Use_List);
  // Records of files that have left the board, for the SysOp's purge.
  Write_File(Dir + "/FileUser/OLDGAME.ZIP", Entry("ANN BAKER", ' ', 'D', 'Y') + "\r\n");
  Write_File(Dir + "/FileUser/GONE.TXT", Entry("BOB MILLER", 'U', ' ', ' ') + "\r\n");

  // Today's log: the caller downloads two files, a new file is uploaded.
  Clock::Reading_Type Now = Clock::Now();
  const std::string Today = Two(Now.Month) + "/" + Two(Now.Day) + "/" + Two(Now.Year);
  Log_Type Log;
  Add_Noise(Log, "----------------------  " + Today + "  ----------------------");
  Add_Header(Log, "00:01", "JOHN SMITH", Today, "2400] Logon");
  Add_File(Log, "CHESS.ZIP", Download_Word);
  Add_File(Log, "FAQ.TXT", Download_Word);
  Add_Noise(Log, "      Message left in conference 1");
  Add_Header(Log, "00:02", "FAY WONG", Today, "9600] Logon");
  Add_File(Log, "GOLF.ZIP", Upload_Word);
  Add_File(Log, "MINES.ZIP", Download_Word);
  Write_File(Dir + "/Activity.Log", Log_Text(Log));
}

void Make_Caller(const std::string& Dir, bool Sysop) {
  Door_Sys_Fields_Type Door;
  User_Record_Values_Type User;
  if (Sysop) {
    Door.Name_Full = "SAM SYSOP";
    Door.Name_1st = "SAM";
    User.Name = Text_Field("SAM SYSOP");
  }
  Door.Downloads = "40";
  Door.Uploads = "10";
  User.Downloads = 40;
  User.Uploads = 10;
  User.LinesPerPage = 10;
  Write_File(Dir + "/Door.Sys", Door_Sys_Text(Door));
  Write_File(Dir + "/UserRec.Bin", User_Record_Bytes(User));
}

}  // namespace

int main(int Count, char** Arguments) {
  std::string Mode = Count == 3 ? Arguments[1] : "";
  if ((Count != 2 && Count != 3) || (Count == 3 && Mode != "--caller" && Mode != "--sysop")) {
    std::fprintf(stderr, "usage: vantorix-sample [--caller | --sysop] DIR\n");
    return 2;
  }
  const std::string Dir = Arguments[Count - 1];
  try {
    if (Mode.empty())
      Make_Board(Dir);
    else
      Make_Caller(Dir, Mode == "--sysop");
  } catch (const std::exception& Failure) {
    std::fprintf(stderr, "vantorix-sample: %s\n", Failure.what());
    return 1;
  }
  return 0;
}
