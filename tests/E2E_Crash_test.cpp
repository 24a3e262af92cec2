// The door killed (SIGKILL) at random moments of each job: the scan, votes,
// the resort, the purge, the listing and the account's save. After every kill
// each record is exactly its old or its new content, UserRec.Bin is its old or
// its new bytes (the bytes after the first 733 included), the inputs are
// untouched; and the next run ends normally, leaves no work file behind and,
// for every job but the scan, ends where an uninterrupted run ends.
//
// The moments are random delays, two in three within the stretch of an
// uninterrupted run in which the console showed the job working, the others
// anywhere in the run; the boards are large enough that each job takes
// milliseconds. Each test reports how many kills landed inside its job. A
// killed scan is carried on by the next run from where it stopped.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/Visit_Fixture.h"
#include "tests/support/Console_Capture.h"
#include "tools/Board_Fixtures.h"
#include "tools/Listing_Fixtures.h"
#include "tools/Log_Fixtures.h"
#include "tests/support/Runner.h"
#include "tests/support/Spawn.h"

namespace fs = std::filesystem;
namespace TS = Test_Support;
using Visit::Entry;
using Visit::Crlf_Lines;

namespace {

// Six jobs: 216 kills. The sanitizer build looks for memory faults on the
// same paths, not for more moments, and runs several times slower: it kills
// each job fewer times.
#if defined(__SANITIZE_ADDRESS__)
constexpr int Kills_Per_Job = 12;
#else
constexpr int Kills_Per_Job = 36;
#endif
// A machine busy with other tests pushes kills past a short job (the save
// takes milliseconds): up to this many are made until a third of the planned
// ones fell inside it.
constexpr int Most_Kills_Per_Job = 6 * Kills_Per_Job;
using Files_Type = std::map<std::string, std::string>;

std::string Numbered(const char* Stem, int I) {
  char Name[16];
  std::snprintf(Name, sizeof Name, "%s%04d.ZIP", Stem, I % 10000);
  return Name;
}

// Some other callers' lines, so that a rewrite has more to tear than one line.
std::vector<std::string> Crowd(int Count, char Vote) {
  std::vector<std::string> Lines;
  for (int I = 0; I < Count; ++I) Lines.push_back(Entry("CROWD " + std::to_string(I), ' ', 'D', Vote));
  return Lines;
}

// ---- The jobs' boards ----

struct Job_Type {
  std::string Name;
  std::function<void()> Build;  // writes the board into the current directory
  std::string Input;
  std::string Started, Finished;  // console texts around the job
  bool Repeatable = true;         // a second run ends as an uninterrupted one
  // What the caller types on the next run, given what the kill left; the same
  // input when empty.
  std::function<std::string(const Files_Type&)> Next_Input;
};

Job_Type Make_Job(const std::string& Name, const std::string& Input, const std::string& Started,
                  const std::string& Finished) {
  Job_Type Job;
  Job.Name = Name;
  Job.Input = Input;
  Job.Started = Started;
  Job.Finished = Finished;
  return Job;
}

// JOHN SMITH's votes, typed as option 3 with the Enter for the pause after a
// first vote's credit; with Done, only those the records do not hold yet (a
// vote already stored is the default, which stores nothing and shows no
// pause), as a caller would redo what his dropped visit lost.
using Votes_Type = std::vector<std::pair<std::string, char>>;
std::string Vote_Input(const Votes_Type& Votes, const Files_Type* Done = nullptr) {
  std::string Input;
  for (const auto& [Name, Vote] : Votes) {
    if (Done) {
      const std::string& Record = Done->at("FileUser/" + Name);
      const std::size_t Line = Record.find(Entry("JOHN SMITH", ' ', 'D', Vote));
      if (Line != std::string::npos) continue;
    }
    Input += "3\r" + Name + "\r" + Vote + "\r\r";
  }
  return Input + "0\r";
}

void Caller_Board(Visit::Board_Type& Board) {
  Board.Cfg = Crlf_Lines({"Vantorix settings", "1.1", "30"});
  Board.Door.Downloads = "1000";
  Board.User.Downloads = 1000;
}

Job_Type Vote_Job() {
  constexpr int Count = 60;
  Votes_Type Votes;
  for (int I = 0; I < Count; ++I) Votes.push_back({Numbered("VOTE", I), I % 3 ? 'Y' : 'N'});
  Job_Type Job = Make_Job("vote", Vote_Input(Votes), "Searching for record", "Saving updated UserRec.Bin...");
  Job.Next_Input = [Votes](const Files_Type& Left) { return Vote_Input(Votes, &Left); };
  Job.Build = [] {
    Visit::Board_Type Board;
    Caller_Board(Board);
    for (int I = 0; I < Count; ++I) {
      std::vector<std::string> Lines = Crowd(40, 'Y');
      Lines.insert(Lines.begin() + I % 40, Entry("JOHN SMITH", ' ', 'D', ' '));
      Board.Records.push_back({Numbered("VOTE", I), Crlf_Lines(Lines)});
    }
    Visit::Write_Board(Board);
  };
  return Job;
}

Job_Type Resort_Job() {
  Job_Type Job = Make_Job("resort", "4\r0\r", "Creating Vantorix.Tmp...", "Deleting Vantorix.Tmp...");
  Job.Build = [] {
    Visit::Board_Type Board;
    Caller_Board(Board);
    for (int I = 0; I < 800; ++I)
      Board.Records.push_back({Numbered("RATE", I), Crlf_Lines(Crowd(I % 7, I % 2 ? 'Y' : 'N'))});
    Board.Files = {{"Vantorix.Txt", "the list of the last resort\r\n"}};
    Visit::Write_Board(Board);
  };
  return Job;
}

Job_Type Purge_Job() {
  Job_Type Job = Make_Job("purge", "6\r0\r", "Press any key to discontinue", "Saving updated UserRec.Bin...");
  Job.Build = [] {
    Visit::Board_Type Board;
    Caller_Board(Board);
    Board.Door.Name_Full = "SAM SYSOP";
    std::string Use;
    for (int I = 0; I < 800; ++I) {
      Board.Records.push_back({Numbered("PURG", I), Crlf_Lines(Crowd(3, 'Y'))});
      if (I % 2) Use += Numbered("PURG", I) + "      kept\r\n";
    }
    Board.Files = {{"MakeWild.Dat", Board_Fixtures::MakeWild_Bytes({})}, {"Vantorix.Use", Use}};
    Visit::Write_Board(Board);
  };
  return Job;
}

// A vote, then the save of an account with 4 MB after its 733 bytes.
Job_Type Save_Job() {
  const Votes_Type Votes = {{"SAVE.ZIP", 'Y'}};
  Job_Type Job = Make_Job("save", Vote_Input(Votes), "Saving updated UserRec.Bin...", "Returning to the BBS.");
  Job.Next_Input = [Votes](const Files_Type& Left) { return Vote_Input(Votes, &Left); };
  Job.Build = [] {
    static const std::string Tail = [] {
      std::string Bytes(4 << 20, '\0');
      std::mt19937 Random(733);
      for (char& Byte : Bytes) Byte = static_cast<char>(Random());
      return Bytes;
    }();
    Visit::Board_Type Board;
    Caller_Board(Board);
    Board.Records = {{"SAVE.ZIP", Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' ')})}};
    Board.Files = {{"UserRec.Bin", Board_Fixtures::User_Record_Bytes(Board.User) + Tail}};
    Visit::Write_Board(Board);
  };
  return Job;
}

void Write_Listing_Input(int Areas, int Files_Per_Area) {
  Board_Fixtures::MakeWild_Values_Type Config;
  Config.MaxFileAreas = static_cast<WC_Type::WC_Integer_Type>(Areas);
  TS::Write_File("MakeWild.Dat", Board_Fixtures::MakeWild_Bytes(Config));
  std::vector<Board_Fixtures::File_Entry_Values_Type> Entries;
  std::vector<Board_Fixtures::File_Area_Values_Type> Names;
  for (int Area = 1; Area <= Areas; ++Area) {
    Names.push_back(Board_Fixtures::Named_Area("Area " + std::to_string(Area)));
    for (int I = 0; I < Files_Per_Area; ++I) {
      Board_Fixtures::File_Entry_Values_Type Entry;
      Entry.Filename = Board_Fixtures::Text_Field(Numbered("LIST", Area * 1000 + I));
      Entry.Area = static_cast<std::uint16_t>(Area);
      Entry.Size = 1000 + I;
      Entry.Description = Board_Fixtures::Text_Field("file " + std::to_string(I) + " of area " + std::to_string(Area));
      Entries.push_back(Entry);
    }
  }
  TS::Write_File("AllFiles.Dat", Board_Fixtures::All_Files_Bytes(Entries));
  TS::Write_File("FileArea.Dat", Board_Fixtures::File_Areas_Bytes(Names));
}

Job_Type Listing_Job() {
  Job_Type Job = Make_Job("listing", "", "Creating AllFiles.Txt...", "Deleting All00005.Txt...");
  Job.Build = [] {
    fs::create_directory("FileUser");
    Write_Listing_Input(5, 300);
    for (int I = 0; I < 300; I += 2)
      TS::Write_File("FileUser/" + Numbered("LIST", 1000 + I), Crlf_Lines(Crowd(I % 9, I % 3 ? 'Y' : 'N')));
  };
  return Job;
}

// One event for each of 300 files, half of them with a record already: every
// record is rewritten once, so it is either as it was or as the scan leaves it.
constexpr int Scan_Events = 300;

Job_Type Scan_Job() {
  Job_Type Job = Make_Job("scan", "", "Scanning Activity.Log...", "Creating AllFiles.Txt...");
  Job.Build = [] {
    fs::create_directory("FileUser");
    Board_Fixtures::Log_Type Log;
    for (int I = 0; I < Scan_Events; ++I) {
      if (I % 50 == 0) Board_Fixtures::Add_Header(Log, "10:" + std::to_string(10 + I / 50), "SCAN USER " + std::to_string(I / 50), "05/06/94");
      Board_Fixtures::Add_File(Log, Numbered("SCAN", I), I % 4 ? Board_Fixtures::Download_Word : Board_Fixtures::Upload_Word);
      if (I % 2) TS::Write_File("FileUser/" + Numbered("SCAN", I), Crlf_Lines(Crowd(5, 'Y')));
    }
    TS::Write_File("Activity.Log", Board_Fixtures::Log_Text(Log));
    Write_Listing_Input(1, 1);
  };
  return Job;
}

// ---- What a kill may leave ----

enum class Kind_Type { RECORD, LOCK, WORK, ACCOUNT, LIST, LOG, LISTING, INPUT };

Kind_Type Kind_Of(const std::string& Path) {
  const std::string Leaf = fs::path(Path).filename().string();
  if (Path.rfind("FileUser/", 0) == 0) return Leaf[0] == '.' ? Kind_Type::LOCK : Kind_Type::RECORD;
  if (Leaf.rfind(".Vantorix-", 0) == 0 || Leaf == "Vantorix.Tmp" ||
      (Leaf.rfind("All0", 0) == 0 && (Leaf.ends_with(".Pre") || Leaf.ends_with(".Txt"))))
    return Kind_Type::WORK;
  if (Leaf == "UserRec.Bin") return Kind_Type::ACCOUNT;
  if (Leaf == "Vantorix.Txt") return Kind_Type::LIST;
  if (Leaf == "Vantorix.Log") return Kind_Type::LOG;
  if (Leaf == "AllFiles.Txt") return Kind_Type::LISTING;
  return Kind_Type::INPUT;
}

std::optional<std::string> Look(const Files_Type& Files, const std::string& Path) {
  auto Found = Files.find(Path);
  if (Found == Files.end()) return std::nullopt;
  return Found->second;
}

// The old account, or the old one with another download counter.
bool Account_Whole(const std::string& Old, const std::string& Now) {
  if (Now.size() != Old.size()) return false;
  for (std::size_t I = 0; I < Old.size(); ++I)
    if (I != 632 && I != 633 && Old[I] != Now[I]) return false;
  return true;
}

bool Scan_Time(const std::string& Text) {
  // "YYYY/MM/DD HH:MM:SS.CC" and CR LF
  return Text.size() == 24 && Text[4] == '/' && Text[10] == ' ' && Text.ends_with("\r\n");
}

// Every file of Now is one that Old or New allows; the failures say where.
void Expect_Old_Or_New(const Files_Type& Old, const Files_Type& New, const Files_Type& Now,
                       const std::string& Where) {
  std::map<std::string, bool> Paths;
  for (const Files_Type* Files : {&Old, &New, &Now})
    for (const auto& Item : *Files) Paths[Item.first] = true;
  for (const auto& [Path, Unused] : Paths) {
    const auto Was = Look(Old, Path), Will = Look(New, Path), Is = Look(Now, Path);
    switch (Kind_Of(Path)) {
      case Kind_Type::RECORD:
      case Kind_Type::LIST:
        EXPECT_TRUE(Is == Was || Is == Will) << Where << ": " << Path << " is neither old nor new";
        break;
      case Kind_Type::ACCOUNT:
        EXPECT_TRUE(Is && Was && Account_Whole(*Was, *Is)) << Where << ": UserRec.Bin torn";
        break;
      case Kind_Type::LOG:
        EXPECT_TRUE(Is == Was || (Is && Scan_Time(*Is))) << Where << ": Vantorix.Log torn";
        break;
      case Kind_Type::INPUT:
        EXPECT_TRUE(Is == Was) << Where << ": " << Path << " changed";
        break;
      case Kind_Type::LOCK:
      case Kind_Type::WORK:
      case Kind_Type::LISTING:
        break;
    }
  }
}

// AllFiles.Txt without its first line, which holds the time of its making.
std::string Without_Time(const std::optional<std::string>& Listing) {
  if (!Listing) return "(none)";
  const std::size_t End = Listing->find("\r\n");
  return End == std::string::npos ? *Listing : Listing->substr(End);
}

struct Run_Type {
  TS::Exit_Type Exit;
  std::string Output;
  double Seconds = 0;
  // With Watch: when the console first showed the job's Started and Finished
  // texts, seconds after the start (the whole run when never).
  double Job_Start = 0, Job_End = 0;
};

double Seconds_Since(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// Runs the door on the board in Directory; with Kill_After, kills it then;
// with Watch, times the job by looking at the console output meanwhile.
// With both, the kill comes Kill_After after the console showed the job's
// Started text (or when the run ends by itself first).
Run_Type Run_Door(const std::string& Directory, const std::string& Input_Path,
                  std::optional<std::chrono::microseconds> Kill_After = std::nullopt,
                  const Job_Type* Watch = nullptr) {
  const std::string Output_Path = Directory + ".out";
  const auto Start = std::chrono::steady_clock::now();
  pid_t Pid = TS::Spawn(Directory, Input_Path, Output_Path, Output_Path);
  Run_Type Run;
  if (Kill_After && Watch) {
    int Status = 0;
    bool Ended = false;
    while (!(Ended = waitpid(Pid, &Status, WNOHANG) != 0)) {
      const std::string Output = TS::File_Exists(Output_Path) ? TS::Read_File(Output_Path) : "";
      if (Output.find(Watch->Started) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (Ended) {
      Run.Exit.Exited = WIFEXITED(Status);
      Run.Exit.Exit_Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    } else {
      std::this_thread::sleep_for(*Kill_After);
      Run.Exit = TS::Kill_And_Wait(Pid);
    }
  } else if (Kill_After) {
    std::this_thread::sleep_for(*Kill_After);
    Run.Exit = TS::Kill_And_Wait(Pid);
  } else if (Watch) {
    bool Started = false, Finished = false;
    int Status = 0;
    while (waitpid(Pid, &Status, WNOHANG) == 0) {
      const std::string Output = TS::File_Exists(Output_Path) ? TS::Read_File(Output_Path) : "";
      const double Now = Seconds_Since(Start);
      if (!Started && Output.find(Watch->Started) != std::string::npos) {
        Run.Job_Start = Now;
        Started = true;
      }
      if (!Finished && Output.find(Watch->Finished) != std::string::npos) {
        Run.Job_End = Now;
        Finished = true;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    Run.Exit.Exited = WIFEXITED(Status);
    Run.Exit.Exit_Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    if (!Finished) Run.Job_End = Seconds_Since(Start);
  } else {
    Run.Exit = TS::Wait_For(Pid);
  }
  Run.Seconds = Seconds_Since(Start);
  Run.Output = TS::Read_File(Output_Path);
  return Run;
}

void Expect_Clean_End(const Run_Type& Run, const std::string& Where) {
  EXPECT_TRUE(Run.Exit.Exited && Run.Exit.Exit_Status == 0) << Where << " signal " << Run.Exit.Signal;
  EXPECT_EQ(Run.Output.find("Error!"), std::string::npos) << Where;
  EXPECT_EQ(Run.Output.find("exception"), std::string::npos) << Where;
  EXPECT_EQ(Run.Output.find("could not be finished"), std::string::npos) << Where;
}

void Kill_At_Random_Moments(const Job_Type& Job, unsigned Seed) {
  TS::Scratch_Dir Scratch;
  const std::string Root = Scratch.Path;
  const std::string Board = Root + "/board";
  const std::string Input = Root + "/input";
  const std::string Next_Input = Root + "/next-input";
  TS::Write_File(Input, Job.Input);
  auto Fresh_Board = [&] {
    fs::remove_all(Board);
    fs::create_directory(Board);
    fs::current_path(Board);
    Job.Build();
    fs::current_path(Root);
  };

  // The uninterrupted run: its end state, and how long it takes.
  Fresh_Board();
  const Files_Type Old = TS::Directory_Files(Board);
  const Run_Type Whole = Run_Door(Board, Input, std::nullopt, &Job);
  Expect_Clean_End(Whole, Job.Name + " uninterrupted");
  ASSERT_NE(Whole.Output.find(Job.Finished), std::string::npos) << Whole.Output.substr(0, 2000);
  const Files_Type New = TS::Directory_Files(Board);
  ASSERT_NE(Old, New);

  // Two kills of three fall within the job's length after the console showed
  // it started (a little past its end included), timed from that text; the
  // others anywhere in the run. The length measured once may be that of a
  // busier moment of the machine: each such kill that comes after the job
  // ended shortens it.
  std::mt19937 Random(Seed);
  double Job_Length = Whole.Job_End - Whole.Job_Start;
  std::uniform_real_distribution<double> Fraction(0, 1.1);
  std::uniform_real_distribution<double> In_Run(0, Whole.Seconds);
  auto In_The_Job = [](int Trial) { return Trial % 3 != 2; };
  auto Moment = [&](int Trial) {
    const double Seconds = In_The_Job(Trial) ? Fraction(Random) * Job_Length : In_Run(Random);
    return std::chrono::microseconds(static_cast<long>(Seconds * 1e6));
  };
  int Inside = 0, Left_Work = 0, Lost = 0;
  // A busy machine may push kills past a short job: more are made then (see
  // Most_Kills_Per_Job).
  int Trial = 0;
  for (; Trial < Kills_Per_Job || (Inside < Kills_Per_Job / 3 && Trial < Most_Kills_Per_Job); ++Trial) {
    const std::string Where = Job.Name + " kill " + std::to_string(Trial);
    Fresh_Board();
    const Run_Type Killed = Run_Door(Board, Input, Moment(Trial), In_The_Job(Trial) ? &Job : nullptr);
    const bool Started = Killed.Output.find(Job.Started) != std::string::npos;
    const bool Finished = Killed.Output.find(Job.Finished) != std::string::npos;
    if (Started && !Finished) ++Inside;
    if (In_The_Job(Trial) && Finished) Job_Length *= 0.75;
    const Files_Type After_Kill = TS::Directory_Files(Board);
    Expect_Old_Or_New(Old, New, After_Kill, Where);
    bool Work_Left = false;
    for (const auto& Item : After_Kill) Work_Left |= fs::path(Item.first).filename().string().rfind(".Vantorix-", 0) == 0;
    Left_Work += Work_Left;

    // The next run on what the kill left.
    TS::Write_File(Next_Input, Job.Next_Input ? Job.Next_Input(After_Kill) : Job.Input);
    const Run_Type Next = Run_Door(Board, Next_Input);
    Expect_Clean_End(Next, Where + ", next run");
    const Files_Type After_Next = TS::Directory_Files(Board);
    Expect_Old_Or_New(Old, New, After_Next, Where + ", next run");
    for (const auto& [Path, Bytes] : After_Next)
      EXPECT_NE(Kind_Of(Path), Kind_Type::WORK) << Where << ", next run left " << Path;
    for (const auto& [Path, Bytes] : New) {
      if (Kind_Of(Path) != Kind_Type::RECORD || Look(After_Next, Path) == Bytes) continue;
      ++Lost;  // the job's change to this record never came
      EXPECT_FALSE(Job.Repeatable) << Where << ", next run: " << Path << " is not as an uninterrupted run leaves it";
    }
    if (Job.Repeatable) {
      EXPECT_EQ(Look(After_Next, "Vantorix.Txt"), Look(New, "Vantorix.Txt")) << Where;
      EXPECT_EQ(Without_Time(Look(After_Next, "AllFiles.Txt")), Without_Time(Look(New, "AllFiles.Txt"))) << Where;
    }
    if (::testing::Test::HasFailure()) return;
  }
  std::cout << "[crash] " << Job.Name << ": " << Trial << " kills; the run takes " << Whole.Seconds * 1000
            << " ms, the job " << (Whole.Job_End - Whole.Job_Start) * 1000 << " ms of it; " << Inside << " inside the job, " << Left_Work << " left a work file (all removed by the next run), "
            << Lost << " records without the job's change after the next run\n";
#if !defined(__SANITIZE_ADDRESS__)
  // The moments must reach into the job, or this test would test nothing.
  // (The few kills of the sanitizer build may all miss a short job.)
  EXPECT_GE(Inside, Kills_Per_Job / 3) << Job.Name;
#endif
}

// Every line of a scanned user's download that has no vote yet gets a Yes, as
// the callers' votes the day after a killed scan would: the records it names.
std::vector<std::string> Vote_On_Downloads(Files_Type& Records) {
  std::vector<std::string> Voted;
  for (auto& [Path, Bytes] : Records) {
    if (Kind_Of(Path) != Kind_Type::RECORD) continue;
    for (std::size_t Line = 0; Line < Bytes.size(); Line = Bytes.find('\n', Line) + 1) {
      if (Bytes.compare(Line, 10, "SCAN USER ") != 0 || Bytes.compare(Line + 25, 5, " D \r\n") != 0) continue;
      Bytes[Line + 27] = 'Y';
      Voted.push_back(Path);
    }
  }
  return Voted;
}

}  // namespace

// A scan of one batch (500 events into 500 records) killed at random
// moments, the callers' votes on what it merged given before the next run:
// the next run merges no event a second time, so no vote is cleared (a second
// merge of a download clears its vote, and the caller is paid again for his
// next one), and every record ends as the uninterrupted scan leaves it, with
// the votes.
TEST(E2E_Crash, KilledScanMergesNoEventTwice) {
  Job_Type Job = Make_Job("scan", "", "Scanning Activity.Log...", "Creating AllFiles.Txt...");
  Job.Build = [] {
    fs::create_directory("FileUser");
    Board_Fixtures::Log_Type Log;
    for (int I = 0; I < 500; ++I) {
      if (I % 50 == 0) Board_Fixtures::Add_Header(Log, "10:" + std::to_string(10 + I / 50), "SCAN USER " + std::to_string(I / 50), "05/06/94");
      Board_Fixtures::Add_File(Log, Numbered("ONCE", I), I % 5 ? Board_Fixtures::Download_Word : Board_Fixtures::Upload_Word);
      if (I % 2) TS::Write_File("FileUser/" + Numbered("ONCE", I), Crlf_Lines(Crowd(5, 'Y')));
    }
    TS::Write_File("Activity.Log", Board_Fixtures::Log_Text(Log));
    Write_Listing_Input(1, 1);
  };
  TS::Scratch_Dir Scratch;
  const std::string Board = Scratch.Path + "/board", Input = Scratch.Path + "/input";
  TS::Write_File(Input, "");
  const auto Fresh_Board = [&] {
    fs::remove_all(Board);
    fs::create_directory(Board);
    fs::current_path(Board);
    Job.Build();
    fs::current_path(Scratch.Path);
  };
  Fresh_Board();
  const Run_Type Whole = Run_Door(Board, Input, std::nullopt, &Job);
  Expect_Clean_End(Whole, "uninterrupted");
  const Files_Type New = TS::Directory_Files(Board);
  std::mt19937 Random(16);
  std::uniform_real_distribution<double> Fraction(0, 1.1);
  // As above: a kill that came after the scan ended shortens the stretch the
  // moments are drawn from, and more are made until enough fell inside it.
  double Job_Length = Whole.Job_End - Whole.Job_Start;
  int Inside = 0, Votes = 0, Trial = 0;
  for (; Trial < Kills_Per_Job || (Inside < Kills_Per_Job / 3 && Trial < Most_Kills_Per_Job); ++Trial) {
    const std::string Where = "kill " + std::to_string(Trial);
    Fresh_Board();
    const Run_Type Killed = Run_Door(Board, Input, std::chrono::microseconds(static_cast<long>(Fraction(Random) * Job_Length * 1e6)), &Job);
    const bool Finished = Killed.Output.find(Job.Finished) != std::string::npos;
    Inside += Killed.Output.find(Job.Started) != std::string::npos && !Finished;
    if (Finished) Job_Length *= 0.75;
    Files_Type Left = TS::Directory_Files(Board);
    const std::vector<std::string> Voted = Vote_On_Downloads(Left);
    for (const std::string& Path : Voted) TS::Write_File(Board + "/" + Path, Left.at(Path));
    Votes += static_cast<int>(Voted.size());
    const Run_Type Next = Run_Door(Board, Input);
    Expect_Clean_End(Next, Where + ", next run");
    Files_Type Expected = New;
    Vote_On_Downloads(Expected);  // the same votes on the uninterrupted run's records
    const Files_Type After = TS::Directory_Files(Board);
    for (const std::string& Path : Voted) {
      EXPECT_EQ(Look(After, Path), Look(Expected, Path)) << Where << ": " << Path << " lost its vote";
      EXPECT_NE(Look(After, Path)->find("DY\r\n"), std::string::npos) << Where << ": " << Path;
    }
    for (const auto& [Path, Bytes] : New) {
      if (Kind_Of(Path) == Kind_Type::RECORD && std::find(Voted.begin(), Voted.end(), Path) == Voted.end()) {
        EXPECT_EQ(Look(After, Path), Bytes) << Where << ": " << Path;
      }
    }
    if (::testing::Test::HasFailure()) return;
  }
  std::cout << "[crash] scan with votes: " << Trial << " kills, " << Inside << " inside the scan, " << Votes
            << " votes given after them, none cleared\n";
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_GE(Inside, Kills_Per_Job / 3);
#endif
}

TEST(E2E_Crash, KilledScanLeavesEveryRecordOldOrNew) { Kill_At_Random_Moments(Scan_Job(), 1); }
TEST(E2E_Crash, KilledVotesLeaveEveryRecordOldOrNew) { Kill_At_Random_Moments(Vote_Job(), 2); }
TEST(E2E_Crash, KilledResortLeavesTheListOldOrNew) { Kill_At_Random_Moments(Resort_Job(), 3); }
TEST(E2E_Crash, KilledPurgeLeavesEveryRecordOrNone) { Kill_At_Random_Moments(Purge_Job(), 4); }
TEST(E2E_Crash, KilledListingIsRedoneByTheNextRun) { Kill_At_Random_Moments(Listing_Job(), 5); }
TEST(E2E_Crash, KilledSaveLeavesTheAccountOldOrNew) { Kill_At_Random_Moments(Save_Job(), 6); }
