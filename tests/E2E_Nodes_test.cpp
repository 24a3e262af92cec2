// Several nodes at once over one shared FileUser\ (a symbolic link in each
// node's working directory): eight callers storing hundreds of votes, with
// resorts and a SysOp's purge among them, and a maintenance run merging
// events into a few dozen of the same records; and nodes under two accounts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/Visit_Fixture.h"
#include "tests/support/Console_Capture.h"
#include "tools/Board_Fixtures.h"
#include "tools/Listing_Fixtures.h"
#include "tools/Log_Fixtures.h"
#include "tests/support/Spawn.h"

namespace fs = std::filesystem;
namespace TS = Test_Support;
using Visit::Entry;
using Visit::Crlf_Lines;

namespace {

constexpr int Callers = 8;
constexpr int Records = 300;      // each caller votes on every one
constexpr int Hot_Every = 7;      // every 7th record also gets the scan's events
constexpr int Scan_Users = 25;
constexpr int Junk_Records = 40;  // not in Vantorix.Use: the purge deletes them
constexpr int Purge_At = 100;     // the SysOp purges after this many votes
constexpr int Resort_Every = 60;  // every caller resorts after so many votes

const std::string Sysop = "SAM SYSOP";  // the MakeWild.Dat fixture's SysOp

std::string Record_Name(int I) {
  char Name[16];
  std::snprintf(Name, sizeof Name, "REC%03d.ZIP", I);
  return Name;
}

std::string Junk_Name(int I) {
  char Name[16];
  std::snprintf(Name, sizeof Name, "JUNK%03d.ZIP", I);
  return Name;
}

// The last caller is the SysOp, who may purge.
std::string Caller_Name(int K) { return K == Callers - 1 ? Sysop : "CALLER " + std::to_string(K + 1); }

std::string Scan_User(int S) { return "SCANNER " + std::to_string(100 + S); }

bool Is_Hot(int I) { return I % Hot_Every == 0; }
char Vote_Of(int K, int I) { return (I + K) % 3 == 0 ? 'N' : 'Y'; }
char Up_Of(int S) { return S % 2 ? 'U' : ' '; }
char Down_Of(int S) { return S % 2 ? ' ' : 'D'; }

std::string Initial_Record() {
  std::vector<std::string> Lines;
  for (int K = 0; K < Callers; ++K) Lines.push_back(Entry(Caller_Name(K), ' ', 'D', ' '));
  return Crlf_Lines(Lines);
}

// The callers' keystrokes: a vote on every record, in one order for all so
// that they keep meeting on the same records; resorts, and the SysOp's purge.
std::string Caller_Input(int K) {
  std::string Input;
  for (int I = 0; I < Records; ++I) {
    if (I > 0 && I % Resort_Every == 0) Input += "4\r";
    if (K == Callers - 1 && I == Purge_At) Input += "6\r";
    // Option 3, the file, the vote, and Enter at the pause after the first vote's credit.
    Input += "3\r" + Record_Name(I) + "\r" + Vote_Of(K, I) + "\r\r";
  }
  return Input + "0\r";
}

// The scan's log: every scan user downloads or uploads every hot record, the
// names written in lower case, as a log may (they resolve to REC...ZIP).
std::string Activity_Log() {
  Board_Fixtures::Log_Type Log;
  for (int S = 0; S < Scan_Users; ++S) {
    Board_Fixtures::Add_Header(Log, "10:" + std::string(S < 10 ? "0" : "") + std::to_string(S), Scan_User(S),
                   "05/06/94");
    for (int I = 0; I < Records; I += Hot_Every) {
      std::string Name = Record_Name(I);
      for (char& Letter : Name) Letter = static_cast<char>(std::tolower(static_cast<unsigned char>(Letter)));
      Board_Fixtures::Add_File(Log, Name, S % 2 ? Board_Fixtures::Upload_Word : Board_Fixtures::Download_Word);
    }
  }
  return Board_Fixtures::Log_Text(Log);
}

void Make_Node(const std::string& Node) {
  fs::create_directory(Node);
  fs::create_directory_symlink("../shared/FileUser", Node + "/FileUser");
  fs::create_symlink("../shared/Vantorix.Cfg", Node + "/Vantorix.Cfg");
}

void Make_Caller(int K) {
  const std::string Node = "node" + std::to_string(K + 1);
  Make_Node(Node);
  Board_Fixtures::Door_Sys_Fields_Type Door;
  Door.Name_Full = Caller_Name(K);
  Door.Downloads = "1000";
  Board_Fixtures::User_Record_Values_Type User;
  User.Downloads = 1000;
  TS::Write_File(Node + "/Door.Sys", Board_Fixtures::Door_Sys_Text(Door));
  TS::Write_File(Node + "/UserRec.Bin", Board_Fixtures::User_Record_Bytes(User));
  TS::Write_File(Node + "/MakeWild.Dat", Board_Fixtures::MakeWild_Bytes({}));
  std::string Use;
  for (int I = 0; I < Records; ++I) Use += Record_Name(I) + "       current\r\n";
  TS::Write_File(Node + "/Vantorix.Use", Use);
  TS::Write_File(Node + ".in", Caller_Input(K));
}

void Make_Maintenance() {
  Make_Node("node0");
  Board_Fixtures::MakeWild_Values_Type Config;
  Config.MaxFileAreas = 1;
  TS::Write_File("node0/MakeWild.Dat", Board_Fixtures::MakeWild_Bytes(Config));
  std::vector<Board_Fixtures::File_Entry_Values_Type> Entries;
  for (int I = 0; I < Records; I += 3) {
    Board_Fixtures::File_Entry_Values_Type Entry;
    Entry.Filename = Board_Fixtures::Text_Field(Record_Name(I));
    Entries.push_back(Entry);
  }
  TS::Write_File("node0/AllFiles.Dat", Board_Fixtures::All_Files_Bytes(Entries));
  TS::Write_File("node0/Activity.Log", Activity_Log());
  TS::Write_File("node0.in", "");
}

// Every line of a record: its name field and the flags and vote columns.
struct Line_Type {
  char Up = ' ', Down = ' ', Vote = ' ';
  std::size_t Length = 0;
};

// The lines by name; a line that cannot be a record line, or a name twice,
// is a failure.
std::map<std::string, Line_Type> Lines_Of(const std::string& Name, const std::string& Bytes) {
  std::map<std::string, Line_Type> Lines;
  std::size_t Start = 0;
  while (Start < Bytes.size()) {
    const std::size_t End = Bytes.find("\r\n", Start);
    if (End == std::string::npos) {
      ADD_FAILURE() << Name << ": a line without CR LF";
      break;
    }
    const std::string Line = Bytes.substr(Start, End - Start);
    Start = End + 2;
    std::string Field = Line.substr(0, 25);
    while (!Field.empty() && Field.back() == ' ') Field.pop_back();
    Line_Type Parsed;
    Parsed.Length = Line.size();
    if (Line.size() > 25) Parsed.Up = Line[25];
    if (Line.size() > 26) Parsed.Down = Line[26];
    if (Line.size() > 27) Parsed.Vote = Line[27];
    EXPECT_LE(Line.size(), 28u) << Name << ": " << Line;
    EXPECT_TRUE(Lines.emplace(Field, Parsed).second) << Name << ": " << Field << " twice";
  }
  return Lines;
}

// Any dot-name but a directory's lock file, which is made once and stays.
bool Is_Leftover(const std::string& Leaf) {
  return (Leaf[0] == '.' && Leaf != ".Vantorix.Lck") || Leaf == "Vantorix.Tmp" ||
         (Leaf.rfind("All0", 0) == 0 && (Leaf.ends_with(".Pre") || Leaf.ends_with(".Txt")));
}

}  // namespace

TEST(E2E_Nodes, EightCallersAndAMaintenanceRunOverASharedFileUserLoseNothing) {
  TS::Scratch_Dir Dir;
  fs::create_directories("shared/FileUser");
  TS::Write_File("shared/Vantorix.Cfg", Crlf_Lines({"Vantorix settings", "1.1", "30"}));
  for (int I = 0; I < Records; ++I) TS::Write_File("shared/FileUser/" + Record_Name(I), Initial_Record());
  for (int I = 0; I < Junk_Records; ++I)
    TS::Write_File("shared/FileUser/" + Junk_Name(I), Crlf_Lines({Entry("OLD CALLER", ' ', 'D', 'Y')}));
  for (int K = 0; K < Callers; ++K) Make_Caller(K);
  Make_Maintenance();

  // All nine at once.
  std::vector<pid_t> Runs;
  for (int Node = 0; Node <= Callers; ++Node) {
    const std::string Name = "node" + std::to_string(Node);
    Runs.push_back(TS::Spawn(Dir.Path + "/" + Name, Dir.Path + "/" + Name + ".in",
                             Dir.Path + "/" + Name + ".out", Dir.Path + "/" + Name + ".err"));
  }
  for (int Node = 0; Node <= Callers; ++Node) {
    const std::string Name = "node" + std::to_string(Node);
    const TS::Exit_Type End = TS::Wait_For(Runs[static_cast<std::size_t>(Node)]);
    EXPECT_TRUE(End.Exited && End.Exit_Status == 0) << Name << " signal " << End.Signal;
    const std::string Output = TS::Read_File(Name + ".out");
    EXPECT_EQ(TS::Read_File(Name + ".err"), "") << Name;
    EXPECT_EQ(Output.find("Error!"), std::string::npos) << Name;
    EXPECT_EQ(Output.find("exception"), std::string::npos) << Name;
    if (Node == 0) {
      EXPECT_NE(Output.find("Creating AllFiles.Txt..."), std::string::npos);
      EXPECT_EQ(Output.find("could not be finished"), std::string::npos);
    } else {
      EXPECT_TRUE(Output.ends_with(Visit::Closing())) << Name;
      EXPECT_EQ(Output.find("could not be found"), std::string::npos) << Name;
      EXPECT_EQ(Output.find("not previously downloaded"), std::string::npos) << Name;
      EXPECT_EQ(TS::Read_File(Name + "/UserRec.Bin").size(), 733u) << Name;
    }
  }
  const std::string Purge_Output = TS::Read_File("node" + std::to_string(Callers) + ".out");
  EXPECT_NE(Purge_Output.find(Junk_Name(0) + "  purged."), std::string::npos);

  // Every vote and every event is in its record, every line is well formed,
  // and the purge took exactly the records not in Vantorix.Use.
  int Votes = 0, Events = 0;
  for (int I = 0; I < Records; ++I) {
    const std::string Name = Record_Name(I);
    ASSERT_TRUE(TS::File_Exists("shared/FileUser/" + Name)) << Name;
    const std::map<std::string, Line_Type> Lines = Lines_Of(Name, TS::Read_File("shared/FileUser/" + Name));
    EXPECT_EQ(Lines.size(), static_cast<std::size_t>(Callers + (Is_Hot(I) ? Scan_Users : 0))) << Name;
    for (int K = 0; K < Callers; ++K) {
      auto Line = Lines.find(Caller_Name(K));
      if (Line == Lines.end()) {
        ADD_FAILURE() << Name << ": no line of " << Caller_Name(K);
        continue;
      }
      EXPECT_EQ(Line->second.Down, 'D') << Name << " " << Caller_Name(K);
      EXPECT_EQ(Line->second.Up, ' ') << Name << " " << Caller_Name(K);
      if (Line->second.Vote == Vote_Of(K, I)) ++Votes;
    }
    if (!Is_Hot(I)) continue;
    for (int S = 0; S < Scan_Users; ++S) {
      auto Line = Lines.find(Scan_User(S));
      if (Line != Lines.end() && Line->second.Up == Up_Of(S) && Line->second.Down == Down_Of(S) &&
          Line->second.Vote == ' ')
        ++Events;
    }
  }
  EXPECT_EQ(Votes, Callers * Records) << "votes lost";
  EXPECT_EQ(Events, Scan_Users * ((Records + Hot_Every - 1) / Hot_Every)) << "events lost";
  for (int I = 0; I < Junk_Records; ++I) EXPECT_FALSE(TS::File_Exists("shared/FileUser/" + Junk_Name(I)));

  // No work file and no lock file anywhere.
  for (const auto& Item : fs::recursive_directory_iterator(".")) {
    const std::string Leaf = Item.path().filename().string();
    EXPECT_FALSE(Is_Leftover(Leaf)) << Item.path();
  }
}

namespace {

// The door's runs under another account for the length of a scope.
struct As_Account_Type {
  TS::Account_Type Was = TS::Account;
  TS::Run_Result_Type Run(uid_t Uid, gid_t Gid, const std::vector<gid_t>& Groups, const std::string& Node,
                          const std::string& Input) {
    TS::Account = {Uid, Gid, Groups};
    TS::Run_Result_Type Result = TS::Run_Piped(Node, Input);
    TS::Account = Was;
    return Result;
  }
  ~As_Account_Type() { TS::Account = Was; }
};

void Own(const std::string& Path, uid_t Uid, gid_t Gid) {
  ASSERT_EQ(lchown(Path.c_str(), Uid, Gid), 0) << Path;
  for (const auto& Item : fs::recursive_directory_iterator(Path))
    ASSERT_EQ(lchown(Item.path().c_str(), Uid, Gid), 0) << Item.path();
}

mode_t Mode_Of(const std::string& Path) {
  struct stat Info {};
  return stat(Path.c_str(), &Info) == 0 ? Info.st_mode & 07777 : 0;
}

}  // namespace

// The door's account made the lock file in its first maintenance run, before
// the SysOp opened FileUser\ to the group of the nodes' accounts (chmod 2775):
// the file lacked the group's write permission. The owner's next run puts it
// right, so that a caller under another account of the group can vote.
TEST(E2E_Nodes, LockFileFollowsTheDirectoryOpenedToTheGroupAfterIt) {
  if (geteuid() != 0) GTEST_SKIP() << "runs nodes under two accounts, which takes root";
  constexpr uid_t Owner = 64101, Other = 64102;
  constexpr gid_t Group = 64100, Others_Own = 64102;
  TS::Scratch_Dir Dir;
  ASSERT_EQ(chmod(Dir.Path.c_str(), 0755), 0);
  fs::create_directories("shared/FileUser");
  TS::Write_File("shared/Vantorix.Cfg", Crlf_Lines({"Vantorix settings", "1.1", "30"}));
  Make_Node("node0");
  Board_Fixtures::MakeWild_Values_Type Config;
  Config.MaxFileAreas = 1;
  TS::Write_File("node0/MakeWild.Dat", Board_Fixtures::MakeWild_Bytes(Config));
  Board_Fixtures::File_Entry_Values_Type File;
  File.Filename = Board_Fixtures::Text_Field("FOO.ZIP");
  TS::Write_File("node0/AllFiles.Dat", Board_Fixtures::All_Files_Bytes({File}));
  Board_Fixtures::Log_Type Log;
  Board_Fixtures::Add_Header(Log, "10:00", "JOHN SMITH", "05/06/94");
  Board_Fixtures::Add_File(Log, "FOO.ZIP", Board_Fixtures::Download_Word);
  TS::Write_File("node0/Activity.Log", Board_Fixtures::Log_Text(Log));
  Make_Node("node1");
  TS::Write_File("node1/Door.Sys", Board_Fixtures::Door_Sys_Text({}));
  TS::Write_File("node1/UserRec.Bin", Board_Fixtures::User_Record_Bytes({}));
  Own("shared", Owner, Group);
  Own("node0", Owner, Group);
  Own("node1", Other, Others_Own);
  ASSERT_EQ(chmod("shared/FileUser", 0755), 0);
  const std::string Lock_File = "shared/FileUser/.Vantorix.Lck";
  As_Account_Type Accounts;

  TS::Run_Result_Type Night = Accounts.Run(Owner, Group, {Group}, Dir.Path + "/node0", "");
  EXPECT_EQ(Night.Exit_Status, 0) << Night.Output << Night.Errors;
  EXPECT_EQ(Mode_Of(Lock_File), 0644u);
  ASSERT_EQ(chmod("shared/FileUser", 02775), 0);  // the SysOp
  Night = Accounts.Run(Owner, Group, {Group}, Dir.Path + "/node0", "");
  EXPECT_EQ(Night.Exit_Status, 0) << Night.Output << Night.Errors;
  EXPECT_EQ(Mode_Of(Lock_File), 0664u);

  const TS::Run_Result_Type Visit = Accounts.Run(Other, Others_Own, {Others_Own, Group}, Dir.Path + "/node1",
                                                 "3\rFOO.ZIP\rY\r\r0\r");
  EXPECT_EQ(Visit.Exit_Status, 0);
  EXPECT_EQ(Visit.Output.find("Error!"), std::string::npos) << Visit.Output;
  EXPECT_TRUE(Visit.Output.ends_with(Visit::Closing())) << Visit.Output;
  EXPECT_EQ(TS::Read_File("shared/FileUser/FOO.ZIP"), Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'Y')}));
}
