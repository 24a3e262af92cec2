// A caller's visit on fuzzed keystrokes. The board's files are sound (but
// for one record, which may hold anything), so no keystrokes may make the
// visit fail; afterwards the account differs from the one the BBS
// wrote only by the credits for the first votes given, every record holds its
// old lines with at most the caller's votes changed, and only the records
// that Vantorix.Use does not name may be gone.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bbsdata/DoorZND.h"
#include "bbsdata/WC_Type.h"
#include "door/Menu.h"
#include "door/Records.h"
#include "door/Settings.h"
#include "fuzz/Fuzz_Support.h"
#include "fuzz/Targets.h"
#include "platform/Failures.h"
#include "tools/Board_Fixtures.h"

namespace Fuzz_Targets {

using Fuzz_Support::Check;

namespace {

// A record line: the name in 25 columns, the two flags and the vote, then Rest.
std::string Entry(const std::string& Name, const std::string& Flags_And_Vote,
                  const std::string& Rest = "") {
  std::string Line = Name;
  Line.resize(25, ' ');
  return Line + Flags_And_Vote + Rest + "\r\n";
}

// The caller is JOHN SMITH, the board's SysOp, with 17 downloads.
const std::vector<std::pair<std::string, std::string>> Board_Records = {
    {"FILE.ZIP", Entry("JOHN SMITH", " D ") + Entry("JANE DOE", "UDY")},
    {"NEW.ZIP", Entry("jane doe", "U") + Entry("John Smith", " D")},
    {"GOOD.ZIP", Entry("JOHN SMITH", " DY", "  carried over")},
    {"OLD.ZIP", Entry("JOHN SMITH", "U  ")},
    {"GONE.ZIP", Entry("JANE DOE", " DN")},
};
// A name is kept when it occurs padded to 12 columns, as the purge looks for it.
const std::string Use_Text = "FILE.ZIP    \r\nNEW.ZIP      GOOD.ZIP    1994\r\nOLD.ZIP     \r\n";
const std::set<std::string> Listed = {"FILE.ZIP", "NEW.ZIP", "GOOD.ZIP", "OLD.ZIP"};
constexpr int Account_Downloads = 17;

std::string Trimmed(std::string Text) {
  while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t' || Text.back() == '\0'))
    Text.pop_back();
  return Text;
}

void Write_Board(const std::vector<std::pair<std::string, std::string>>& Records) {
  Board_Fixtures::Door_Sys_Fields_Type Door;
  Fuzz_Support::Write("Door.Sys", Board_Fixtures::Door_Sys_Text(Door));
  Fuzz_Support::Write("UserRec.Bin",
                      Board_Fixtures::User_Record_Bytes(Board_Fixtures::User_Record_Values_Type{}));
  Board_Fixtures::MakeWild_Values_Type Config;
  Config.SysopName = Board_Fixtures::Text_Field("JOHN SMITH");
  Fuzz_Support::Write("MakeWild.Dat", Board_Fixtures::MakeWild_Bytes(Config));
  Fuzz_Support::Write("Vantorix.Use", Use_Text);
  std::filesystem::create_directory("FileUser");
  for (const auto& [Name, Bytes] : Records) Fuzz_Support::Write("FileUser/" + Name, Bytes);
}

// The record's lines after the visit against its lines before: the caller's
// lines may carry a new vote, and a rewritten record has no trailing blanks.
// Returns whether the caller's vote went from none to one.
bool Check_Record(const std::string& Name, const std::string& Old, const std::string& New) {
  const std::vector<std::string> Before = Fuzz_Support::Text_Lines(Old);
  const std::vector<std::string> After = Fuzz_Support::Text_Lines(New);
  Check(Before.size() == After.size(), "record " + Name + ": lines lost or added");
  bool First_Vote = false;
  for (std::size_t I = 0; I < Before.size(); ++I) {
    const std::string& Line = Before[I];
    if (After[I] == Line || After[I] == Trimmed(Line)) continue;
    const bool Callers = Vantorix::Is_Callers_Line(Line, "JOHN SMITH");
    std::string Voted = Line;
    if (Voted.size() < 28) Voted.resize(28, ' ');
    const char Old_Vote = Voted[27];
    Voted[27] = After[I].size() >= 28 ? After[I][27] : ' ';
    Check(Callers && (Voted[27] == 'Y' || Voted[27] == 'N' || Voted[27] == 'A') &&
              After[I] == Trimmed(Voted),
          "record " + Name + ": a line changed other than by the caller's vote");
    First_Vote = First_Vote || (Old_Vote != 'Y' && Old_Vote != 'N' && Old_Vote != 'A');
  }
  return First_Vote;
}

}  // namespace

void Visit(const std::string& Input) {
  Fuzz_Support::Fresh_Start();
  const std::vector<std::string> Parts = Fuzz_Support::Split(Input, 2);
  std::vector<std::pair<std::string, std::string>> Records = Board_Records;
  if (Fuzz_Support::Has_Parts(Input, 1)) Records.emplace_back("FUZZ.ZIP", Parts[1]);
  Write_Board(Records);
  const std::string Account = Fuzz_Support::Read("UserRec.Bin");

  {
    Fuzz_Support::Console_Feed_Type Console(Parts[0]);
    DoorZND::Door_Sys_Type Door;
    WC_Type::WC_User_Type User;
    DoorZND::Initialize(Door);
    WC_Type::Initialize_User(User);
    try {
      // The caller's run of the driver, without its outer handler: on this
      // board every failure is a fault.
      Vantorix::Read_Settings();
      DoorZND::Load(Door);
      WC_Type::Load_User(User);
      Vantorix::Menu(User, Door);
      WC_Type::Save_User("UserRec.Bin", User);
    } catch (const Failure_Type& Failure) {
      Fuzz_Support::Fail(std::string("the visit failed: ") + Failure.what());
    }
  }

  int First_Votes = 0;
  for (const auto& [Name, Bytes] : Records) {
    if (!Fuzz_Support::Exists("FileUser/" + Name)) {
      Check(!Listed.count(Name), "the purge deleted " + Name + ", which Vantorix.Use names");
      continue;
    }
    First_Votes += Check_Record(Name, Bytes, Fuzz_Support::Read("FileUser/" + Name));
  }
  for (const std::string& Name : Fuzz_Support::Files_Under("FileUser"))
    Check(
        std::any_of(Records.begin(), Records.end(), [&](const auto& R) { return R.first == Name; }),
        "the visit made the record " + Name);

  // A first vote credits one or two downloads (a compensation of 1.1).
  const std::string Saved = Fuzz_Support::Read("UserRec.Bin");
  Check(Saved.size() == Account.size(), "UserRec.Bin changed its size");
  const int Downloads =
      static_cast<unsigned char>(Saved[632]) | static_cast<unsigned char>(Saved[633]) << 8;
  Check(Saved.substr(0, 632) == Account.substr(0, 632) && Saved.substr(634) == Account.substr(634),
        "saving the account changed more than Downloads");
  Check(Downloads <= Account_Downloads && Downloads >= Account_Downloads - 2 * First_Votes,
        "Downloads " + std::to_string(Downloads) + " after " + std::to_string(First_Votes) +
            " first votes");

  for (const std::string& Name : Fuzz_Support::Files_Under("."))
    Check(Name != "Vantorix.Tmp" && !(Name.rfind("All", 0) == 0 && Name.size() == 12),
          "the visit left its work file " + Name);
  Fuzz_Support::Check_No_Work_Files("visit");
}

}  // namespace Fuzz_Targets
