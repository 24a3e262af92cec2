// The synthetic board of the benchmark; see Bench_Board_Maker.h.
#include "tools/Bench_Board_Maker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/TimeZN.h"
#include "tools/Board_Fixtures.h"
#include "tools/Listing_Fixtures.h"
#include "tools/Log_Fixtures.h"
#include "tools/Record_Fixtures.h"

namespace Bench_Board {

using namespace Board_Fixtures;

namespace {

// SplitMix64: the same numbers on every platform and library.
struct Random_Type {
  std::uint64_t State = 1;
  std::uint64_t Next() {
    std::uint64_t Z = (State += 0x9E3779B97F4A7C15ull);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
  }
  // 0 .. Limit - 1.
  std::uint64_t Below(std::uint64_t Limit) { return Next() % Limit; }
  // [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  bool Chance(double Probability) { return Unit() < Probability; }
};

int Scaled(double S, double Count, int Least) {
  return std::max(Least, static_cast<int>(std::lround(S * Count)));
}

// Buffered writing of one file; big files go out in large blocks.
struct Out_Type {
  std::FILE* File = nullptr;
  std::string Path;
  std::string Buffer;
  explicit Out_Type(const std::string& File_Path) : Path(File_Path) {
    File = std::fopen(Path.c_str(), "wb");
    if (!File) throw std::runtime_error("cannot create " + Path);
  }
  void Put(const std::string& Bytes) {
    Buffer += Bytes;
    if (Buffer.size() >= (1u << 20)) Flush();
  }
  void Flush() {
    if (!Buffer.empty() && std::fwrite(Buffer.data(), 1, Buffer.size(), File) != Buffer.size())
      throw std::runtime_error("cannot write " + Path);
    Buffer.clear();
  }
  void Close() {
    Flush();
    if (std::fclose(File) != 0) throw std::runtime_error("cannot write " + Path);
    File = nullptr;
  }
  ~Out_Type() {
    if (File) std::fclose(File);
  }
};

std::string User_Name(int Index) {
  static const char* const First[] = {"ANN",  "BOB",  "CARL", "DORA", "ERIC", "FAY",  "GUS",
                                      "HAL",  "IDA",  "JACK", "KIM",  "LEO",  "MAY",  "NED",
                                      "OLGA", "PAUL", "QUINN", "ROSE", "STAN", "TINA", "URI",
                                      "VERA", "WALT", "XENA", "YURI", "ZOE",  "ABE",  "BEA",
                                      "CY",   "DEB",  "ED",   "FLO",  "GIL",  "HOPE", "IVAN",
                                      "JO",   "KURT", "LIZ",  "MAX",  "NORA"};
  static const char* const Last[] = {
      "BAKER", "MILLER", "JONES", "LEE", "STONE", "WONG", "HALL", "WEBB", "SMITH", "BROWN",
      "CLARK", "DAVIS", "EVANS", "FOX", "GRANT", "HILL", "IRWIN", "KING", "LANE", "MOORE",
      "NASH", "OWEN", "PRICE", "REED", "SHAW", "TODD", "VANCE", "WARD", "YOUNG", "ZIMMER",
      "ADAMS", "BELL", "COLE", "DUNN", "ELLIS", "FORD", "GRAY", "HART", "IVES", "JAMES",
      "KNOX", "LYNCH", "MARSH", "NOBLE", "OLSEN", "PAGE", "QUAID", "ROSS", "SCOTT", "TATE",
      "UPTON", "VOSS", "WELLS", "YATES", "BOYD", "CHASE", "DRAKE", "FLYNN", "GREER", "HAYES"};
  const int Firsts = 40, Initials = 26;
  return std::string(First[Index % Firsts]) + " " +
         static_cast<char>('A' + (Index / Firsts) % Initials) + " " +
         Last[(Index / (Firsts * Initials)) % 60];
}

char Vote_Of(Random_Type& Random) {
  const std::uint64_t Pick = Random.Below(100);
  if (Pick < 40) return 'Y';
  if (Pick < 60) return 'N';
  if (Pick < 68) return 'A';
  if (Pick < 69) return 'y';
  if (Pick < 70) return 'n';
  return ' ';
}

// One record: the uploader first, then 0 to 59 other users, each line in one
// of the forms the door leaves (28 columns from the scan, trimmed by a vote,
// or carrying columns of its own after the vote).
std::string Record_Text(Random_Type& Random, const Plan_Type& Plan) {
  const int Entries = 1 + static_cast<int>(Random.Below(60));
  const std::uint64_t Start = Random.Below(static_cast<std::uint64_t>(Plan.Users));
  std::string Text;
  bool Sysop_Done = false;
  for (int J = 0; J < Entries; ++J) {
    std::string Name =
        User_Name(static_cast<int>((Start + static_cast<std::uint64_t>(J) * 7919) % Plan.Users));
    char Up = ' ', Down = 'D', Vote = Vote_Of(Random);
    if (J == 0) {
      Up = 'U';
      Down = ' ';
      Vote = ' ';
    } else if (!Sysop_Done && Random.Chance(0.01)) {
      // The SysOp has downloaded about one record in six, a third of those not yet rated.
      Name = Sysop_Name;
      Vote = Random.Chance(0.35) ? ' ' : 'Y';
      Sysop_Done = true;
    } else if (Random.Chance(0.08)) {
      Down = ' ';
    } else if (Random.Chance(0.01)) {
      Down = 'd';
    }
    std::string Line = Entry(Name, Up, Down, Vote);
    const std::uint64_t Form = Random.Below(100);
    if (Form < 25)
      Line = Trimmed(Line);
    else if (Form < 28)
      Line += " noted 1994/05/06";
    Text += Line + "\r\n";
  }
  return Text;
}

std::string Description(Random_Type& Random) {
  static const char* const Words[] = {"archive", "tools",  "for",    "every", "day",   "game",
                                      "text",    "editor", "fast",   "small", "disk",  "utility",
                                      "with",    "docs",   "source", "and",   "color", "version",
                                      "update",  "the",    "new",    "old",   "best",  "modem"};
  if (Random.Chance(0.05)) return "";
  const std::size_t Limit = 20 + Random.Below(56);
  std::string Text;
  for (;;) {
    std::string Word = Words[Random.Below(24)];
    if (Text.size() + Word.size() + 1 > Limit) break;
    Text += (Text.empty() ? "" : " ") + Word;
  }
  return Text;
}

// Area of a file of the board: low areas hold many more files than high ones
// (area 1 about 45 times the last); every 97th area is left empty.
int Area_Of_File(Random_Type& Random, const Plan_Type& Plan) {
  const double U = Random.Unit();
  int Area = 1 + static_cast<int>(Plan.Areas * U * U);
  if (Area > Plan.Areas) Area = Plan.Areas;
  if (Area % 97 == 0) --Area;
  return Area;
}

void Write_Config(const std::string& Dir, const Plan_Type& Plan) {
  MakeWild_Values_Type Config;
  Config.SysopName = Text_Field(Sysop_Name);
  Config.BBSName = Text_Field("THE BENCH BOARD");
  Config.Phone = Text_Field("555-555-0142");
  Config.MaxFileAreas = static_cast<WC_Type::WC_Integer_Type>(Plan.Areas);
  Write_File(Dir + "/MakeWild.Dat", MakeWild_Bytes(Config));
  Out_Type Areas(Dir + "/FileArea.Dat");
  for (int Area = 1; Area <= Plan.Areas; ++Area)
    Areas.Put(File_Area_Bytes(Named_Area("Area " + std::to_string(Area) + " files")));
  Areas.Close();
  Write_File(Dir + "/Vantorix.Cfg", "Vantorix settings: compensation, bias count\r\n1.1\r\n30\r\n");
}

// AllFiles.Dat and Vantorix.Use, the SysOp's listing of the board's files.
void Write_Files(const std::string& Dir, const Plan_Type& Plan, Random_Type& Random) {
  Out_Type Database(Dir + "/AllFiles.Dat");
  Out_Type Use(Dir + "/Vantorix.Use");
  Use.Put("Files of THE BENCH BOARD\r\n\r\n");
  for (int I = 0; I < Plan.Files; ++I) {
    File_Entry_Values_Type Values;
    const std::string Name = File_Name(I);
    Values.Filename = Text_Field(Name);
    Values.Size = static_cast<std::int32_t>(1000 + Random.Below(5000000));
    Values.Cost = static_cast<std::int16_t>(Random.Chance(0.6) ? 0 : Random.Below(1000));
    Values.Uploader = Text_Field(User_Name(static_cast<int>(Random.Below(Plan.Users))));
    Values.Description = Text_Field(Description(Random));
    Values.Area = static_cast<std::uint16_t>(Area_Of_File(Random, Plan));
    const std::uint64_t Odd = Random.Below(1000);
    if (Odd < 8) Values.Status = '0';                                 // not listed
    else if (Odd < 12) Values.Area = 0;                               // in no area
    else if (Odd < 14) Values.Area = static_cast<std::uint16_t>(Plan.Areas + 1);  // beyond the last
    Database.Put(File_Entry_Bytes(Values));
    std::string Line = Pad(Name, 12) + " " + std::to_string(Values.Size) + "  " + Values.Description.Text;
    if (Random.Chance(0.05)) Line = Lower(Line);
    Use.Put(Line + "\r\n");
  }
  Database.Close();
  Use.Close();
}

// The records: Board_Records of distinct files of the board, the others of
// files that have left it (not in Vantorix.Use). A few carry the name in
// lower case, as a scan of a log that wrote it so would have created them.
void Write_Records(const std::string& Dir, const Plan_Type& Plan, Random_Type& Random) {
  std::filesystem::create_directories(Dir + "/FileUser");
  std::vector<int> Board(static_cast<std::size_t>(Plan.Files));
  for (int I = 0; I < Plan.Files; ++I) Board[static_cast<std::size_t>(I)] = I;
  for (std::size_t I = Board.size(); I > 1; --I) std::swap(Board[I - 1], Board[Random.Below(I)]);
  for (int K = 0; K < Plan.Records; ++K) {
    const int Index = K < Plan.Board_Records ? Board[static_cast<std::size_t>(K)]
                                             : Plan.Files + (K - Plan.Board_Records);
    std::string Name = File_Name(Index);
    if (Random.Chance(0.03)) Name = Lower(Name);
    Write_File(Dir + "/FileUser/" + Name, Record_Text(Random, Plan));
  }
}

// The log of the last five days, oldest first, and Vantorix.Log of the scan
// two days ago: the older part of the log reads as previously scanned. A dense
// night's log is the last day's, all of it after the last scan.
void Write_Log(const std::string& Dir, const Plan_Type& Plan, Random_Type& Random) {
  static const char* const Noise[] = {"      Message left in conference 3",
                                      "      Read 12 messages in conference 1",
                                      "      Paged the SysOp", "      Time limit warning given"};
  const TimeZN::Date_Time_Type Now = TimeZN::Clock_Now();
  constexpr std::int64_t Day_Units = 86400LL * 16384;
  const std::int64_t Now_Units = static_cast<std::int64_t>(Now.Day) * Day_Units + Now.Seconds;
  const std::int64_t Span = (Plan.Dense ? 1 : 5) * Day_Units;
  const std::int64_t Last_Scan = Now_Units - (Plan.Dense ? 1 : 2) * Day_Units - (Plan.Dense ? 60 * 16384 : 0);
  Write_File(Dir + "/Vantorix.Log",
              TimeZN::Image({static_cast<std::int32_t>(Last_Scan / Day_Units),
                             static_cast<std::int32_t>(Last_Scan % Day_Units)}) +
                  "\r\n");
  Out_Type Out(Dir + "/Activity.Log");
  int Uploads = 0;
  std::int32_t Shown_Day = -1;
  for (int H = 0; H < Plan.Headers; ++H) {
    const std::int64_t At = Now_Units - Span + Span * H / Plan.Headers;
    const TimeZN::Components_Type Time = TimeZN::Decompose(
        {static_cast<std::int32_t>(At / Day_Units), static_cast<std::int32_t>(At % Day_Units)});
    const std::string Date = Log_Date(Time.Month, Time.Day, Time.Year);
    Log_Type Lines;
    Lines.Line_End = "\r\n";
    if (At / Day_Units != Shown_Day) {
      Shown_Day = static_cast<std::int32_t>(At / Day_Units);
      Add_Noise(Lines, "----------------------  " + Date + "  ----------------------");
    }
    const std::string User = Random.Chance(0.02)
                                 ? Sysop_Name
                                 : User_Name(static_cast<int>(Random.Below(Plan.Users)));
    Add_Header(Lines, Two_Digits(Time.Hour) + ":" + Two_Digits(Time.Minute), User, Date,
               std::to_string(2400 * (1 + Random.Below(12))) + "] Logon");
    const int File_Lines = Plan.Dense ? 3 : 1 + static_cast<int>(Random.Below(5));
    for (int F = 0; F < File_Lines; ++F) {
      const std::uint64_t Kind = Random.Below(100);
      if (Kind < 75) {
        Add_File(Lines, File_Name(static_cast<int>(Random.Below(Plan.Files))), Download_Word);
      } else if (Kind < 92) {
        // A new file: no record and not yet in the database.
        Add_File(Lines, File_Name(Plan.Files + Plan.Records + Uploads++), Upload_Word);
      } else if (Kind < 99) {
        Add_File(Lines, File_Name(static_cast<int>(Random.Below(Plan.Files))), "Deleted");
      } else {
        Add_File(Lines, "..\\BOOT.INI", Download_Word);  // refused by the scan
      }
      if (Random.Chance(0.2)) Add_Noise(Lines, Noise[Random.Below(4)]);
    }
    Out.Put(Log_Text(Lines));
  }
  Out.Close();
}

}  // namespace

Plan_Type Plan_Of(double S, bool Dense) {
  Plan_Type Plan;
  Plan.Dense = Dense;
  Plan.Areas = std::min(32767, Scaled(S, 500, 1));
  Plan.Files = Scaled(S, 50000, 1);
  Plan.Records = Scaled(S, 30000, 1);
  Plan.Board_Records = std::min(Plan.Files, static_cast<int>(std::lround(0.9 * Plan.Records)));
  Plan.Headers = Scaled(S, 20000, 1);
  Plan.Users = Scaled(S, 4000, 100);
  if (Plan.Users % 7919 == 0) ++Plan.Users;  // the entry stride must not divide it
  return Plan;
}

// An 8.3 name per index: a letter and 4 to 7 base-36 digits before the dot.
// The digits are the index through a bijection of 0 .. 36^n - 1 (for every
// index the board uses), so that distinct indexes give distinct names and
// neighbouring files do not look alike.
std::string File_Name(int Index) {
  static const char* const Extensions[] = {"ZIP", "ARJ", "LZH", "TXT", "EXE", "GIF", "ZOO"};
  static const char Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const int Length = 4 + Index % 4;
  std::uint64_t Space = 1;
  for (int I = 0; I < Length; ++I) Space *= 36;
  if (static_cast<std::uint64_t>(Index) >= Space) throw std::logic_error("file index too large");
  std::uint64_t Code = (static_cast<std::uint64_t>(Index) * 1000003ull + 12345) % Space;
  std::string Name(1, static_cast<char>('A' + Index % 26));
  for (int I = 0; I < Length; ++I, Code /= 36) Name += Digits[Code % 36];
  return Name + "." + Extensions[Index % 7];
}

void Make_Board(double S, std::uint64_t Seed, const std::string& Dir, bool Dense) {
  const Plan_Type Plan = Plan_Of(S, Dense);
  Random_Type Random;
  Random.State = Seed;
  std::filesystem::create_directories(Dir);
  Write_Config(Dir, Plan);
  Write_Files(Dir, Plan, Random);
  Write_Records(Dir, Plan, Random);
  Write_Log(Dir, Plan, Random);
}

void Make_Area_Board(int Areas, const std::string& Dir) {
  std::filesystem::create_directories(Dir + "/FileUser");
  MakeWild_Values_Type Config;
  Config.MaxFileAreas = static_cast<WC_Type::WC_Integer_Type>(Areas);
  Write_File(Dir + "/MakeWild.Dat", MakeWild_Bytes(Config));
  std::vector<File_Entry_Values_Type> Entries(static_cast<std::size_t>(Areas));
  std::vector<File_Area_Values_Type> Names;
  for (int Area = 1; Area <= Areas; ++Area) {
    File_Entry_Values_Type& Entry = Entries[static_cast<std::size_t>(Area - 1)];
    Entry.Filename = Text_Field(File_Name(Area));
    Entry.Size = 1000 + Area;
    Entry.Area = static_cast<std::uint16_t>(Area);
    Entry.Description = Text_Field("FILE OF AREA " + std::to_string(Area));
    Names.push_back(Named_Area("AREA " + std::to_string(Area)));
  }
  Write_File(Dir + "/AllFiles.Dat", All_Files_Bytes(Entries));
  Write_File(Dir + "/FileArea.Dat", File_Areas_Bytes(Names));
}

void Make_Sysop(const std::string& Dir) {
  Door_Sys_Fields_Type Door;
  User_Record_Values_Type User;
  Door.Name_Full = Sysop_Name;
  Door.Name_1st = "SAM";
  Door.Lines_Page = "24";
  User.Name = Text_Field(Sysop_Name);
  User.LinesPerPage = 24;
  Write_File(Dir + "/Door.Sys", Door_Sys_Text(Door));
  Write_File(Dir + "/UserRec.Bin", User_Record_Bytes(User));
}

}  // namespace Bench_Board
