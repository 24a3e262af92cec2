// A caller who hangs up: on a terminal the line closing, SIGHUP and SIGTERM at
// the menu, at the vote prompt, in the pause after a compensation and in the
// pause of option 1; on a pipe the input ending at every kind of prompt. The
// visit ends as option 0 ends it: the credits earned so far are saved, the
// terminal is restored, the exit code is 0, and the door does not spin.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Visit_Fixture.h"

namespace {

namespace TS = Test_Support;
using namespace Visit;
using Test_Support::Seconds_Now;

const std::string Vote_Question = "Did you find this file personally worth downloading? (Y/N/A) ";
const std::string Thanks = "Thank you for your evaluation." + End + Pause_Prompt;
const std::string New_Downloads = "Your new downloads...............: ";
const int Start_Downloads = 17;  // the fixture's door and account counts

// Two downloads of the caller not yet rated, and three rated files to page.
Board_Type Caller_Board() {
  Board_Type Board;
  const std::string Unrated = Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' ')});
  Board.Records = {{"FOO.ZIP", Unrated}, {"BAR.ZIP", Unrated}};
  for (const char* Name : {"R1.ZIP", "R2.ZIP", "R3.ZIP"})
    Board.Records.push_back({Name, Crlf_Lines({Entry("ANN OTHER", ' ', 'D', 'Y')})});
  Board.User.LinesPerPage = 1;
  return Board;
}

std::string Unrated() { return Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', ' ')}); }

// The download count the compensation screen showed last.
int Shown_New_Downloads(const std::string& Output) {
  const std::size_t At = Output.rfind(New_Downloads);
  if (At == std::string::npos) return -1;
  return std::stoi(Output.substr(At + New_Downloads.size()));
}

// The board's account as it should be saved: only the download counter changed.
std::string Account_With(int Downloads) {
  Board_Type Board = Caller_Board();
  Board.User.Downloads = static_cast<WC_Type::WC_Integer_Type>(Downloads);
  return Board_Fixtures::User_Record_Bytes(Board.User);
}

// User and system time of a running process, from /proc/<pid>/stat.
double Cpu_Seconds(pid_t Pid) {
  std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
  std::string Line;
  std::getline(Stat, Line);
  const std::size_t Name_End = Line.rfind(')');
  if (Name_End == std::string::npos) return -1;
  std::istringstream Fields(Line.substr(Name_End + 2));
  std::vector<std::string> After_Name;
  for (std::string Field; Fields >> Field;) After_Name.push_back(Field);
  if (After_Name.size() < 13) return -1;
  // Fields 14 and 15 of the line; the state, field 3, is the first after the name.
  const double Ticks = std::stod(After_Name[11]) + std::stod(After_Name[12]);
  return Ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU time of the children this process has waited for.
double Children_Cpu_Seconds() {
  rusage Usage{};
  getrusage(RUSAGE_CHILDREN, &Usage);
  return static_cast<double>(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
         static_cast<double>(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
}

// ---- On a terminal ----

enum class Moment_Type { MENU, VOTE_PROMPT, COMPENSATION_PAUSE, INFORMATION_PAUSE };
enum class Way_Type { LINE_CLOSED, HANG_UP_SIGNAL, TERMINATE_SIGNAL };

struct Hang_Up_Case {
  Moment_Type Moment;
  Way_Type Way;
};

std::string Case_Name(const ::testing::TestParamInfo<Hang_Up_Case>& Info) {
  static const char* const Moments[] = {"AtTheMenu", "AtTheVotePrompt", "InTheCompensationPause",
                                        "InTheInformationPause"};
  static const char* const Ways[] = {"LineClosed", "Sighup", "Sigterm"};
  return std::string(Ways[static_cast<int>(Info.param.Way)]) + "_" + Moments[static_cast<int>(Info.param.Moment)];
}

class Hang_Up : public ::testing::TestWithParam<Hang_Up_Case> {};

TEST_P(Hang_Up, EndsTheVisitWithTheCreditsSaved) {
  const Hang_Up_Case Case = GetParam();
  TS::Scratch_Dir Dir;
  Write_Board(Caller_Board());
  const double Cpu_Before = Children_Cpu_Seconds();
  const double Started = Seconds_Now();
  TS::Pty_Session_Type S;
  TS::Pty_Start(S, Dir.Path);

  // A first vote, credited.
  ASSERT_TRUE(TS::Pty_Read_Until(S, Option_Prompt(2))) << S.Output;
  TS::Pty_Send(S, "3\rFOO.ZIP\r");
  ASSERT_TRUE(TS::Pty_Read_Until(S, Vote_Question + "[A]:  ")) << S.Output;
  TS::Pty_Send(S, "Y\r");
  ASSERT_TRUE(TS::Pty_Read_Until(S, Thanks)) << S.Output;
  const int Credited = Shown_New_Downloads(S.Output);
  ASSERT_GE(Credited, Start_Downloads - 2);
  ASSERT_LE(Credited, Start_Downloads - 1);

  // On to the moment of the hang-up.
  if (Case.Moment != Moment_Type::COMPENSATION_PAUSE) {
    TS::Pty_Send(S, "\r");
    ASSERT_TRUE(TS::Pty_Read_Until(S, Option_Prompt(2))) << S.Output;
  }
  if (Case.Moment == Moment_Type::VOTE_PROMPT) {
    TS::Pty_Send(S, "3\rBAR.ZIP\r");
    ASSERT_TRUE(TS::Pty_Read_Until(S, Vote_Question + "[A]:  ")) << S.Output;
  } else if (Case.Moment == Moment_Type::INFORMATION_PAUSE) {
    TS::Pty_Send(S, "1\r");
    ASSERT_TRUE(TS::Pty_Read_Until(S, Pause_Prompt)) << S.Output;
  }

  // Waiting for the caller costs no CPU.
  const double Cpu_At_Wait = Cpu_Seconds(S.Pid);
  const double Wait_Started = Seconds_Now();
  EXPECT_FALSE(TS::Pty_Read_Until(S, "nothing more is written", 0.4));
  const double Waited = Seconds_Now() - Wait_Started;
  const double Cpu_Waiting = Cpu_Seconds(S.Pid) - Cpu_At_Wait;
  ASSERT_GE(Cpu_At_Wait, 0.0);
  EXPECT_LT(Cpu_Waiting, 0.25 * Waited) << Cpu_Waiting << " s of CPU in " << Waited << " s";

  switch (Case.Way) {
    case Way_Type::LINE_CLOSED: TS::Pty_Hang_Up(S); break;
    case Way_Type::HANG_UP_SIGNAL: TS::Pty_Signal(S, SIGHUP); break;
    case Way_Type::TERMINATE_SIGNAL: TS::Pty_Signal(S, SIGTERM); break;
  }
  ASSERT_TRUE(TS::Pty_Wait(S, 20)) << "still running after the hang-up";
  EXPECT_TRUE(S.Exited);
  EXPECT_EQ(S.Exit_Status, 0);
  const double Cpu_Used = Children_Cpu_Seconds() - Cpu_Before;
  const double Lived = Seconds_Now() - Started;
  EXPECT_LT(Cpu_Used, 0.5 * Lived) << Cpu_Used << " s of CPU in " << Lived << " s";

  if (Case.Way != Way_Type::LINE_CLOSED) {
    EXPECT_TRUE(S.Output.ends_with(Closing())) << S.Output;
    ASSERT_TRUE(S.Have_After);
    EXPECT_TRUE(TS::Same_Mode(S.Before, S.After));
  }
  EXPECT_EQ(TS::Read_File("UserRec.Bin"), Account_With(Credited));
  EXPECT_EQ(TS::Read_File("FileUser/FOO.ZIP"), Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'Y')}));
  EXPECT_EQ(TS::Read_File("FileUser/BAR.ZIP"), Unrated());
}

std::vector<Hang_Up_Case> Every_Case() {
  std::vector<Hang_Up_Case> Cases;
  for (Way_Type Way : {Way_Type::LINE_CLOSED, Way_Type::HANG_UP_SIGNAL, Way_Type::TERMINATE_SIGNAL})
    for (Moment_Type Moment : {Moment_Type::MENU, Moment_Type::VOTE_PROMPT, Moment_Type::COMPENSATION_PAUSE,
                               Moment_Type::INFORMATION_PAUSE})
      Cases.push_back({Moment, Way});
  return Cases;
}

INSTANTIATE_TEST_SUITE_P(Terminal, Hang_Up, ::testing::ValuesIn(Every_Case()), Case_Name);

// SIGHUP or SIGTERM while the door waits out the five seconds of its failure
// path (the record directory gone at a vote, after a credited one) ends the
// wait at once: the board kills a node that is still there a few seconds
// after hanging it up, and the account is saved only after the wait.
TEST(Hang_Up_In_Failure_Delay, EndsItAtOnceWithTheCreditsSaved) {
  for (int Signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(Signal);
    TS::Scratch_Dir Dir;
    Write_Board(Caller_Board());
    TS::Pty_Session_Type S;
    TS::Pty_Start(S, Dir.Path, VANTORIX_BINARY);  // the real five seconds
    ASSERT_TRUE(TS::Pty_Read_Until(S, Option_Prompt(2))) << S.Output;
    TS::Pty_Send(S, "3\rFOO.ZIP\rY\r");
    ASSERT_TRUE(TS::Pty_Read_Until(S, Thanks)) << S.Output;
    const int Credited = Shown_New_Downloads(S.Output);
    TS::Pty_Send(S, "\r3\rBAR.ZIP\r");
    ASSERT_TRUE(TS::Pty_Read_Until(S, Vote_Question + "[A]:  ")) << S.Output;
    std::filesystem::rename("FileUser", "Gone");
    TS::Pty_Send(S, "Y\r");
    ASSERT_TRUE(TS::Pty_Read_Until(S, "Delaying 5 seconds before returning..." + End)) << S.Output;
    const double Signalled = Seconds_Now();
    TS::Pty_Signal(S, Signal);
    ASSERT_TRUE(TS::Pty_Wait(S, 20));
    EXPECT_LT(Seconds_Now() - Signalled, 1.5);
    EXPECT_EQ(S.Exit_Status, 0);
    EXPECT_EQ(TS::Read_File("UserRec.Bin"), Account_With(Credited));
    EXPECT_EQ(TS::Read_File("Gone/FOO.ZIP"), Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'Y')}));
  }
}

// ---- On a pipe ----

// The input ends at each kind of prompt, also in the middle of an answer,
// which is then not acted upon.
TEST(Input_Ends, AtEveryKindOfPromptTheVisitEndsSaved) {
  struct Case {
    const char* Where;
    const char* Input;
    bool Credited;       // FOO.ZIP rated Y and the account credited
    const char* Absent;  // what the visit must not have shown, if anything
  } Cases[] = {
      {"menu prompt", "", false, "Option 2 will"},
      {"menu prompt, option half typed", "3", false, "Option 2 will"},
      {"file name prompt", "3\r", false, "Searching"},
      {"file name half typed", "3\rFOO.Z", false, "Searching"},
      {"vote prompt", "3\rFOO.ZIP\r", false, "Thank you"},
      {"vote half typed", "3\rFOO.ZIP\rY", false, "Thank you"},
      {"compensation pause", "3\rFOO.ZIP\rY\r", true, nullptr},
      {"information pause", "1\r", false, "Searching"},
      {"unevaluated listing pause", "2\r", false, "Searching"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Where);
    TS::Scratch_Dir Dir;
    Write_Board(Caller_Board());
    const TS::Run_Result_Type Run = TS::Run_Piped(Dir.Path, C.Input, TS::In_Process_Door, {}, 20);
    EXPECT_TRUE(Run.Exited && !Run.Timed_Out);
    EXPECT_EQ(Run.Exit_Status, 0);
    EXPECT_TRUE(Run.Output.ends_with(Closing())) << Run.Output;
    if (C.Absent) {
      EXPECT_EQ(Run.Output.find(C.Absent), std::string::npos) << Run.Output;
    }
    const int Downloads = C.Credited ? Shown_New_Downloads(Run.Output) : Start_Downloads;
    EXPECT_EQ(Run.Files.at("UserRec.Bin"), Account_With(Downloads));
    EXPECT_EQ(Run.Files.at("FileUser/FOO.ZIP"),
              C.Credited ? Crlf_Lines({Entry("JOHN SMITH", ' ', 'D', 'Y')}) : Unrated());
  }
}

// Paging goes on to the end of the list without waiting once the input has
// ended: every page's pause returns at once.
TEST(Input_Ends, RatingListPagesToItsEndWithoutWaiting) {
  TS::Scratch_Dir Dir;
  Write_Board(Caller_Board());
  const TS::Run_Result_Type Run = TS::Run_Piped(Dir.Path, "5\r", TS::In_Process_Door, {}, 20);
  EXPECT_EQ(Run.Exit_Status, 0);
  std::size_t Pauses = 0;
  for (std::size_t At = Run.Output.find(Pause_Prompt); At != std::string::npos;
       At = Run.Output.find(Pause_Prompt, At + 1))
    ++Pauses;
  EXPECT_EQ(Pauses, 3u) << Run.Output;  // one page per rated file
  EXPECT_TRUE(Run.Output.ends_with(Menu_Screen(0) + End + Closing())) << Run.Output;
}

}  // namespace
