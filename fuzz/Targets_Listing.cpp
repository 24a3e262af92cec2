// The listing job on a fuzzed AllFiles.Dat and FileArea.Dat: it fails exactly
// when a record it must list, or a name record it must read, is bad; when it
// finishes, AllFiles.Txt lists every listed file of every area once, each area
// sorted by rating, and no work file is left.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bbsdata/Coding.h"
#include "fuzz/Fuzz_Support.h"
#include "fuzz/Targets.h"
#include "platform/Failures.h"
#include "listing/AllFiles.h"
#include "tools/Board_Fixtures.h"

namespace Fuzz_Targets {

using Fuzz_Support::Check;

namespace {

constexpr std::size_t Entry_Size = 316;
constexpr std::size_t Area_Size = 119;
constexpr int Most_Areas = 8;

// The records the listing rates from; AllFiles.Dat seeds name them.
const char* const Rated_Records[][2] = {
    {"FILE.ZIP", "JOHN SMITH                DY\r\nJANE DOE                  DN\r\n"},
    {"GOOD.ZIP", "JOHN SMITH                DY\r\n"},
    {"BAD.ZIP", "JOHN SMITH                DN\r\nJANE DOE                  Dn\r\n"},
};

struct Expected_Type {
  bool Fails = false;
  // Per area: the file-name columns of its listed files.
  std::vector<std::vector<std::string>> Names;
};

// The 12 columns of a file name as the listing writes it: what is not a
// printable character is a blank.
std::string Name_Columns(const std::string& Record) {
  std::string Columns;
  const std::size_t Length = static_cast<unsigned char>(Record[8]);
  for (std::size_t I = 1; I <= Length && I <= 12; ++I) {
    const unsigned char C = static_cast<unsigned char>(Record[8 + I]);
    Columns += C >= 32 && C < 127 ? static_cast<char>(C) : ' ';
  }
  Columns.resize(12, ' ');
  return Columns;
}

Expected_Type Expected_Listing(const std::string& All_Files, const std::string* File_Areas,
                               int Areas) {
  Expected_Type Expected;
  Expected.Names.resize(static_cast<std::size_t>(std::max(Areas, 0)));
  if (Areas < 1 || All_Files.size() % Entry_Size != 0) Expected.Fails = true;
  if (File_Areas) {
    for (int Area = 1; Area <= Areas; ++Area) {
      const std::size_t At = static_cast<std::size_t>(Area - 1) * Area_Size;
      // A missing name record, or a name longer than its field.
      if (At + Area_Size > File_Areas->size() || static_cast<unsigned char>((*File_Areas)[At]) > 30)
        Expected.Fails = true;
    }
  }
  for (std::size_t At = 0; At + Entry_Size <= All_Files.size(); At += Entry_Size) {
    const std::string Record = All_Files.substr(At, Entry_Size);
    const std::vector<std::uint8_t> Bytes(Record.begin(), Record.end());
    if (Bytes[310] != '6') continue;
    if (Bytes[163] >= 128) {
      Expected.Fails = true;
      continue;
    }
    const int Area = Coding::Get_16(Bytes, 162);
    if (Area < 1 || Area > Areas) continue;
    const bool Bad_Name =
        Bytes[8] > 12 ||
        std::any_of(Bytes.begin() + 9, Bytes.begin() + 9 + std::min<int>(Bytes[8], 12),
                    [](std::uint8_t C) { return C >= 128; });
    if (Bad_Name || Bytes[48] > 25 || Bytes[78] > 75) Expected.Fails = true;
    Expected.Names[static_cast<std::size_t>(Area - 1)].push_back(Name_Columns(Record));
  }
  return Expected;
}

// The sort's order: text from column 13, then the whole line, descending, as
// the filter compares them (with the CR of the line end).
bool In_Order(const std::string& Before, const std::string& After) {
  const std::string A = Before + "\r", B = After + "\r";
  const std::string Key_A = A.substr(12), Key_B = B.substr(12);
  return Key_A != Key_B ? Key_A > Key_B : A >= B;
}

void Check_Report(const Expected_Type& Expected) {
  const std::vector<std::string> Lines =
      Fuzz_Support::Text_Lines(Fuzz_Support::Read("AllFiles.Txt"));
  std::size_t At = 4;  // after the heading
  for (std::size_t Area = 0; Area < Expected.Names.size(); ++Area) {
    const std::string Context = "AllFiles.Txt, area " + std::to_string(Area + 1);
    At += 6;  // the frame, the column heading and the empty line
    std::vector<std::string> Listed;
    std::vector<std::string> Names;
    for (std::size_t File = 0; File < Expected.Names[Area].size(); ++File, At += 2) {
      Check(At + 1 < Lines.size(), Context + ": files missing");
      const std::string& First = Lines[At];
      const std::string& Second = Lines[At + 1];
      Check(First.size() == 75 && First.compare(0, 5, "     ") == 0 &&
                Second.compare(0, 4, "    ") == 0 && Second.size() >= 5,
            Context + ": a file is not two well-formed lines");
      Listed.push_back(First.substr(5) + Second.substr(4));
      Names.push_back(First.substr(5, 12));
    }
    for (std::size_t I = 1; I < Listed.size(); ++I)
      Check(In_Order(Listed[I - 1], Listed[I]), Context + ": not sorted by rating");
    std::vector<std::string> Wanted = Expected.Names[Area];
    std::sort(Names.begin(), Names.end());
    std::sort(Wanted.begin(), Wanted.end());
    Check(Names == Wanted, Context + ": not the area's files");
  }
  Check(At == Lines.size(), "AllFiles.Txt: lines after the last area");
}

}  // namespace

void All_Files(const std::string& Input) {
  Fuzz_Support::Fresh_Start();
  const unsigned Control = Input.empty() ? 0 : static_cast<unsigned char>(Input[0]);
  const int Areas = static_cast<int>((Control & 0x0F) % (Most_Areas + 1));
  const bool With_Area_Names = (Control & 0x10) != 0;
  const std::vector<std::string> Parts =
      Fuzz_Support::Split(Input.empty() ? "" : Input.substr(1), 2);

  Board_Fixtures::MakeWild_Values_Type Config;
  Config.MaxFileAreas = static_cast<WC_Type::WC_Integer_Type>(Areas);
  Fuzz_Support::Write("MakeWild.Dat", Board_Fixtures::MakeWild_Bytes(Config));
  Fuzz_Support::Write("AllFiles.Dat", Parts[0]);
  if (With_Area_Names) Fuzz_Support::Write("FileArea.Dat", Parts[1]);
  std::filesystem::create_directory("FileUser");
  for (const auto& [Name, Bytes] : Rated_Records)
    Fuzz_Support::Write(std::string("FileUser/") + Name, Bytes);
  const Expected_Type Expected =
      Expected_Listing(Parts[0], With_Area_Names ? &Parts[1] : nullptr, Areas);

  bool Finished = true;
  AllFiles::Tally_Type Tally;
  {
    Fuzz_Support::Console_Feed_Type Console;
    try {
      AllFiles::Build_Listing(Tally);
    } catch (const Failure_Type&) {
      Finished = false;
    }
  }
  Check(Finished == !Expected.Fails,
        Finished ? "the listing finished over a bad record" : "the listing failed on sound files");
  Fuzz_Support::Check_No_Work_Files("listing");
  if (!Finished) return;
  for (const std::string& Name : Fuzz_Support::Files_Under("."))
    Check(!(Name.rfind("All", 0) == 0 && Name.size() == 12 && Name != "AllFiles.Txt" &&
            Name != "AllFiles.Dat"),
          "the listing left its work file " + Name);
  Check_Report(Expected);
  std::size_t Listed = 0;
  for (const std::vector<std::string>& Names : Expected.Names) Listed += Names.size();
  Check(Tally.Files_Listed == static_cast<long>(Listed), "the tally does not count the files listed");
}

}  // namespace Fuzz_Targets
