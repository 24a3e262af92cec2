// vantorix-sample DIR | vantorix-sample --caller DIR | vantorix-sample --sysop DIR
//
// Makes a small sample board to try the door on before wiring it into a real
// board. DIR (new or empty) gets four file areas with thirty files, their
// evaluation records with votes, an activity log of the last four days (the
// first two already scanned), the board's configuration, the settings and the
// SysOp's list of current files. Run the door there once for the maintenance
// run. --caller (or --sysop) then puts the Door.Sys and UserRec.Bin of the
// caller JOHN SMITH (or of the SysOp SAM SYSOP) into a sample board, so that
// the door starts a visit; run it again to start the visit anew.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "tools/Board_Fixtures.h"
#include "tools/Listing_Fixtures.h"
#include "tools/Log_Fixtures.h"
#include "tools/Record_Fixtures.h"

using namespace Board_Fixtures;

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
    {"ZMODEM.TXT", 3, "How batch downloads work", "HAL WEBB", 14336, 0},
    {"SAILBOAT.GIF", 4, "A sailboat at sunset, 320x200", "FAY WONG", 61440, 0},
    {"EARTH.GIF", 4, "The earth seen from the moon", "HAL WEBB", 92160, 0},
    {"CASTLE.GIF", 4, "A castle on a hill, 256 colours", "GUS HALL", 75776, 0},
    {"TIGER.GIF", 4, "A tiger in the grass", "FAY WONG", 54272, 0},
    {"CITY.GIF", 4, "The city skyline by night", "ERIC STONE", 103424, 50},
    {"MAPS.ZIP", 4, "Maps of the fifty states", "HAL WEBB", 358400, 100},
    {"FONTS.ZIP", 4, "Bitmap fonts for paint programs", "DORA LEE", 131072, 0},
    {"ICONS.ZIP", 4, "Two hundred icons", "GUS HALL", 40960, 0},
};

const char* const Voters[] = {"ANN BAKER", "BOB MILLER", "CARL JONES", "DORA LEE",
                              "ERIC STONE", "FAY WONG",   "GUS HALL",   "HAL WEBB"};

const char* const Caller = "JOHN SMITH";
const char* const Sysop = "SAM SYSOP";

// The board's configuration; --caller and --sysop recognise a sample board by it.
std::string Sample_MakeWild() {
  MakeWild_Values_Type Config;
  Config.SysopName = Text_Field(Sysop);
  // AllFiles.Txt's heading reads "... for the" and then this name.
  Config.BBSName = Text_Field("Sample Board");
  Config.Phone = Text_Field("555-555-0123");
  Config.MaxFileAreas = 4;
  return MakeWild_Bytes(Config);
}

// A record for most files: the uploader, then voters with a pattern of Yes, No
// and Abstain that gives the files different ratings. The caller has
// downloaded a few of them and not rated them yet.
std::string Sample_Record(const Sample_File_Type& File, int Index) {
  std::string Record = Entry(File.Uploader, 'U', ' ', ' ') + "\r\n";
  for (int Voter = 0; Voter < 8; ++Voter) {
    if (Voters[Voter] == std::string(File.Uploader)) continue;
    int Pattern = (Index * 7 + Voter * 3) % 10;
    if (Pattern > 7) continue;
    char Vote = Pattern < 4 + Index % 3 ? 'Y' : Pattern < 7 ? 'N' : 'A';
    Record += Entry(Voters[Voter], ' ', 'D', Vote) + "\r\n";
  }
  if (Index % 4 == 1) Record += Entry(Caller, ' ', 'D', ' ') + "\r\n";
  return Record;
}

// The activity log of the last four days. Vantorix.Log says that the previous
// scan began yesterday at midnight: the first two days are reported as
// previously scanned (their events are in the records already), yesterday's
// and today's events are recorded.
void Write_Activity(const std::string& Dir) {
  using namespace std::chrono;
  const Clock::Reading_Type Now = Clock::Now();
  const sys_days Today{year{Now.Year} / Now.Month / Now.Day};
  auto Date = [&](int Days_Back) {
    year_month_day Day{Today - days{Days_Back}};
    return Log_Date(static_cast<unsigned>(Day.month()), static_cast<unsigned>(Day.day()),
                    static_cast<unsigned>(static_cast<int>(Day.year())));
  };
  auto Banner = [&](Log_Type& Log, int Days_Back) {
    Add_Noise(Log, "----------------------  " + Date(Days_Back) + "  ----------------------");
  };
  Log_Type Log;
  Banner(Log, 3);
  Add_Header(Log, "18:20", "DORA LEE", Date(3), "2400] Logon");
  Add_File(Log, "CHESS.ZIP", Download_Word);
  Add_Header(Log, "21:05", "HAL WEBB", Date(3), "14400] Logon");
  Add_File(Log, "ZMODEM.TXT", Upload_Word);
  Banner(Log, 2);
  Add_Header(Log, "07:45", "ERIC STONE", Date(2), "9600] Logon");
  Add_Noise(Log, "      Message left in conference 1");
  Add_File(Log, "MAPS.ZIP", Download_Word);
  Banner(Log, 1);
  Add_Header(Log, "19:30", "FAY WONG", Date(1), "9600] Logon");
  Add_File(Log, "GOLF.ZIP", Download_Word);
  Add_File(Log, "TIGER.GIF", Upload_Word);
  Banner(Log, 0);
  Add_Header(Log, "00:01", Caller, Date(0), "2400] Logon");
  Add_File(Log, "CHESS.ZIP", Download_Word);
  Add_File(Log, "FAQ.TXT", Download_Word);
  Add_Header(Log, "00:02", "GUS HALL", Date(0), "14400] Logon");
  Add_File(Log, "EARTH.GIF", Download_Word);
  Write_File(Dir + "/Activity.Log", Log_Text(Log));

  const year_month_day Yesterday{Today - days{1}};
  Write_File(Dir + "/Vantorix.Log", std::to_string(static_cast<int>(Yesterday.year())) + "/" +
                                         Two_Digits(static_cast<unsigned>(Yesterday.month())) + "/" +
                                         Two_Digits(static_cast<unsigned>(Yesterday.day())) + " 00:00:00.00\r\n");
}

void Make_Board(const std::string& Dir) {
  std::filesystem::create_directories(Dir + "/FileUser");
  Write_File(Dir + "/MakeWild.Dat", Sample_MakeWild());
  Write_File(Dir + "/FileArea.Dat",
             File_Areas_Bytes({Named_Area("Utilities"), Named_Area("Games"), Named_Area("Text files"),
                               Named_Area("Pictures")}));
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
    Use_List += Pad(File.Name, 12) + " " + File.Description + "\r\n";
    if (Index % 5 != 4) Write_File(Dir + "/FileUser/" + File.Name, Sample_Record(File, Index));
    ++Index;
  }
  Write_File(Dir + "/AllFiles.Dat", All_Files_Bytes(Entries));
  Write_File(Dir + "/Vantorix.Use", Use_List);
  // Records of files that have left the board, for the SysOp's purge.
  Write_File(Dir + "/FileUser/OLDGAME.ZIP", Entry("ANN BAKER", ' ', 'D', 'Y') + "\r\n");
  Write_File(Dir + "/FileUser/GONE.TXT", Entry("BOB MILLER", 'U', ' ', ' ') + "\r\n");
  Write_Activity(Dir);
}

void Make_Caller(const std::string& Dir, bool Is_Sysop) {
  Door_Sys_Fields_Type Door;
  User_Record_Values_Type User;
  if (Is_Sysop) {
    Door.Name_Full = Sysop;
    Door.Name_1st = "SAM";
    Door.Alias = "SYSOP";
    User.Name = Text_Field(Sysop);
    User.Alias = Text_Field("SYSOP");
  }
  Door.Downloads = "40";
  Door.Uploads = "10";
  User.Downloads = 40;
  User.Uploads = 10;
  User.LinesPerPage = 15;
  Write_File(Dir + "/Door.Sys", Door_Sys_Text(Door));
  Write_File(Dir + "/UserRec.Bin", User_Record_Bytes(User));
}

// A board of the SysOp's own must never be overwritten by a sample.
bool Is_Empty_Or_Missing(const std::string& Dir) {
  std::error_code Error;
  if (!std::filesystem::exists(Dir, Error)) return true;
  return std::filesystem::is_directory(Dir, Error) && std::filesystem::is_empty(Dir, Error);
}

bool Is_Sample_Board(const std::string& Dir) {
  return std::filesystem::exists(Dir + "/MakeWild.Dat") && Read_File(Dir + "/MakeWild.Dat") == Sample_MakeWild();
}

int Usage() {
  std::fprintf(stderr,
               "usage: vantorix-sample DIR           make a sample board in DIR (new or empty)\n"
               "       vantorix-sample --caller DIR  put the caller JOHN SMITH into the sample board\n"
               "       vantorix-sample --sysop DIR   put the SysOp SAM SYSOP into the sample board\n");
  return 2;
}

}  // namespace

int main(int Count, char** Arguments) {
  const std::string Mode = Count == 3 ? Arguments[1] : "";
  if ((Count != 2 && Count != 3) || (Count == 3 && Mode != "--caller" && Mode != "--sysop") ||
      (Count == 2 && std::string(Arguments[1]).starts_with("-")))
    return Usage();
  const std::string Dir = Arguments[Count - 1];
  try {
    if (Mode.empty()) {
      if (!Is_Empty_Or_Missing(Dir)) {
        std::fprintf(stderr, "vantorix-sample: %s is not empty; give a new or an empty directory\n", Dir.c_str());
        return 1;
      }
      Make_Board(Dir);
    } else {
      if (!Is_Sample_Board(Dir)) {
        std::fprintf(stderr, "vantorix-sample: %s holds no sample board; make one first: vantorix-sample %s\n",
                     Dir.c_str(), Dir.c_str());
        return 1;
      }
      Make_Caller(Dir, Mode == "--sysop");
    }
  } catch (const std::exception& Failure) {
    std::fprintf(stderr, "vantorix-sample: %s\n", Failure.what());
    return 1;
  }
  return 0;
}
