// Nothing in README.md is untried: every shell block it shows runs here as
// written, in order, with its absolute paths moved into a scratch directory
// (the telnet block's server in the background and its client on a terminal),
// the make commands are the Makefile's targets (make install installs into the
// scratch directory), the nightly runs that cron and systemd are shown to start
// are what the blocks made, and make demo's script runs both without a terminal
// (the scripted tour) and on one (the newcomer's visit).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Telnet_Fixture.h"
#include "tests/Visit_Fixture.h"
#include "tests/support/Text_Search.h"

using namespace Visit;
using Test_Support::Build_Dir;
using Test_Support::Count_Of;
using Test_Support::Pty_Read_Until;
using Test_Support::Pty_Send;
using Test_Support::Pty_Session_Type;
using Test_Support::Run_Piped;
using Test_Support::Run_Result_Type;
using Test_Support::Sample_Binary;
using Test_Support::Scratch_Dir;
using Test_Support::Source_Root;

namespace {

const std::string Demo = (Source_Root / "tools" / "demo.sh").string();

std::string Source_File(const std::string& Name) {
  std::ifstream In(Source_Root / Name, std::ios::binary);
  std::ostringstream Bytes;
  Bytes << In.rdbuf();
  return Bytes.str();
}

// The lines of each ```sh block, in order (of each ```text block when Text).
// Commands shown anywhere else would go untried: every other fence must be a
// ```text block, and there is no indented code block.
std::vector<std::vector<std::string>> Shell_Blocks(const std::string& Readme, bool Text = false) {
  std::vector<std::vector<std::string>> Blocks;
  std::istringstream In(Readme);
  std::string Line;
  enum class Inside_Type { NONE, SHELL, TEXT } Inside = Inside_Type::NONE;
  while (std::getline(In, Line)) {
    if (Line.starts_with("```")) {
      if (Inside != Inside_Type::NONE) {
        EXPECT_EQ(Line, "```");
        Inside = Inside_Type::NONE;
      } else if (Line == "```sh") {
        Inside = Inside_Type::SHELL;
        if (!Text) Blocks.emplace_back();
      } else {
        EXPECT_EQ(Line, "```text") << "a block that this test does not run";
        Inside = Inside_Type::TEXT;
        if (Text) Blocks.emplace_back();
      }
    } else if (Inside == (Text ? Inside_Type::TEXT : Inside_Type::SHELL)) {
      Blocks.back().push_back(Line);
    } else if (Inside == Inside_Type::NONE) {
      EXPECT_FALSE(Line.starts_with("    ")) << "an indented code block: " << Line;
    }
  }
  EXPECT_EQ(Inside, Inside_Type::NONE) << "an unclosed block";
  return Blocks;
}

std::string Replaced(std::string Text, const std::string& From, const std::string& To) {
  for (std::size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size()))
    Text.replace(At, From.size(), To);
  return Text;
}

// The README's places moved into Root, and build/ as this test's build.
std::string Moved(std::string Text, const std::string& Root) {
  for (const char* Place : {"/usr/local", "/srv/bbs", "/tmp/sample"}) Text = Replaced(Text, Place, Root + Place);
  return Replaced(Text, " build/", " " + Build_Dir + "/");
}

std::string First_Word(const std::string& Line) {
  std::istringstream Words(Line);
  std::string Word;
  Words >> Word;
  return Word;
}

std::string Without_Comment(const std::string& Line) {
  std::string Command = Line.substr(0, Line.find("  #"));
  while (!Command.empty() && Command.back() == ' ') Command.pop_back();
  return Command;
}

// The telnet block: socat serving a node in the background, and the client.
void Run_Telnet_Block(const std::vector<std::string>& Block, const std::string& Root) {
  SCOPED_TRACE("the telnet block");
  ASSERT_EQ(Block.size(), 2u);
  ASSERT_TRUE(Block[0].starts_with("socat ") && Block[0].ends_with(" &")) << Block[0];
  ASSERT_TRUE(Block[1].starts_with("telnet ") && Block[1].ends_with(" 2323")) << Block[1];
  ASSERT_NE(Block[0].find(":2323,"), std::string::npos);
  ASSERT_TRUE(Telnet::Have_Tools());
  const std::string Server_Line = Moved(Block[0].substr(0, Block[0].size() - 2), Root);
  // The node that telnetd serves: the directory of the door script it runs.
  const std::size_t Door_At = Server_Line.find(" -E ");
  ASSERT_NE(Door_At, std::string::npos);
  const std::string Door = Server_Line.substr(Door_At + 4, Server_Line.find_first_of("\" ", Door_At + 4) - Door_At - 4);
  const std::string Account = std::filesystem::path(Door).parent_path().string() + "/UserRec.Bin";
  struct stat Before {}, After {};
  ASSERT_EQ(stat(Account.c_str(), &Before), 0) << Account;
  Telnet::Server_Type Server;
  ASSERT_TRUE(Telnet::Start_Server(
      Server,
      [&](int Port) {
        return std::vector<std::string>{"/bin/bash", "-c",
                                        "exec " + Replaced(Server_Line, ":2323,", ":" + std::to_string(Port) + ",")};
      },
      Root + "/socat.log"));
  setenv("HOME", Root.c_str(), 1);
  Pty_Session_Type Client;
  Test_Support::Pty_Start(Client, Root, "/bin/bash",
                          {"-c", "exec " + Replaced(Block[1], " 2323", " " + std::to_string(Server.Port))});
  ASSERT_TRUE(Pty_Read_Until(Client, Option_Prompt(2), 30)) << Telnet::Shown(Client);
  // telnetd closes the connection as soon as the door has ended, and may cut
  // off the door's last lines.
  Pty_Send(Client, "0\r");
  ASSERT_TRUE(Pty_Read_Until(Client, "Connection closed by foreign host.")) << Telnet::Shown(Client);
  ASSERT_TRUE(Test_Support::Pty_Wait(Client, 30));
  // The door ends only after the account is saved, and saving replaces the file.
  ASSERT_EQ(stat(Account.c_str(), &After), 0);
  EXPECT_NE(Before.st_ino, After.st_ino) << "the account was not saved";
}

TEST(Readme, EveryCommandItShowsRunsAsShown) {
  Scratch_Dir Dir;
  const std::string Root = Dir.Path;
  // The board's own files, which the installation links to.
  Run_Result_Type Board = Run_Piped(Root, "", Sample_Binary, {Root + "/srv/bbs/data"});
  ASSERT_EQ(Board.Exit_Status, 0) << Board.Errors;

  const std::vector<std::vector<std::string>> Blocks = Shell_Blocks(Source_File("README.md"));
  ASSERT_GE(Blocks.size(), 6u);
  const std::string Makefile = Source_File("Makefile");
  int Telnet_Blocks = 0;
  int Installs = 0;
  for (std::size_t Index = 0; Index < Blocks.size(); ++Index) {
    SCOPED_TRACE("README shell block " + std::to_string(Index + 1));
    const std::vector<std::string>& Block = Blocks[Index];
    if (!Block.empty() && First_Word(Block[0]) == "socat") {
      ++Telnet_Blocks;
      Run_Telnet_Block(Block, Root);
      continue;
    }
    // make and make test are CI's, make demo is the tests below. make install
    // installs this test's build into Root as DESTDIR: the release build that
    // it makes first is the package test's. What it installs is on the PATH.
    std::string Script = "set -euo pipefail\nexport PATH=\"" + Root + "/usr/local/bin:$PATH\"\n";
    for (const std::string& Line : Block) {
      if (First_Word(Line) != "make") {
        Script += Moved(Line, Root) + "\n";
        continue;
      }
      const std::string Command = Without_Comment(Line);
      if (Command.starts_with("make install")) {
        ++Installs;
        Script += "unset MAKEFLAGS MFLAGS MAKELEVEL\nmake --no-print-directory -C " + Source_Root.string() +
                  " -o release RELEASE_BUILD=" + Build_Dir + " DESTDIR=" + Root + Moved(Command.substr(4), Root) +
                  "\n";
        continue;
      }
      ASSERT_TRUE(Command == "make" || Command == "make test" || Command == "make demo") << Line;
      const std::string Target = Command == "make" ? "all" : Command.substr(5);
      EXPECT_NE(Makefile.find("\n" + Target + ":"), std::string::npos) << Line;
    }
    Test_Support::Write_File(Root + "/block.sh", Script);
    // Each visit the block starts is left at once.
    Run_Result_Type Run = Run_Piped(Root, "0\r0\r0\r0\r", "/bin/bash", {Root + "/block.sh"}, 120);
    EXPECT_TRUE(Run.Exited && Run.Exit_Status == 0) << Run.Output << Run.Errors;
    EXPECT_EQ(Run.Errors, "");
    EXPECT_EQ(Count_Of(Run.Output, "Loading UserRec.Bin..."), Count_Of(Run.Output, Closing())) << Run.Output;
    EXPECT_EQ(Run.Output.find("Error!"), std::string::npos) << Run.Output;
    EXPECT_EQ(Run.Output.find("could not be finished"), std::string::npos) << Run.Output;
  }
  EXPECT_EQ(Telnet_Blocks, 1);
  EXPECT_EQ(Installs, 1);
  EXPECT_NE(Makefile.find("tools/demo.sh $(RELEASE_BUILD)"), std::string::npos);
  for (const char* Installed : {"/bin/vantorix", "/bin/vantorix-sample", "/share/man/man8/vantorix.8",
                                "/share/man/man1/vantorix-sample.1", "/share/doc/vantorix/README.md",
                                "/share/doc/vantorix/LICENSE", "/share/doc/vantorix/changelog"})
    EXPECT_TRUE(std::filesystem::exists(Root + "/usr/local" + Installed)) << Installed;

  // The crontab line and the systemd service start a script that the blocks made.
  int Started = 0;
  for (const std::vector<std::string>& Block : Shell_Blocks(Source_File("README.md"), true))
    for (std::string Line : Block) {
      if (Line.starts_with("ExecStart=")) Line = Line.substr(10);
      for (std::istringstream Words(Line); Words >> Line;) {
        if (!Line.starts_with("/srv/bbs/")) continue;
        ++Started;
        EXPECT_EQ(access(Moved(Line, Root).c_str(), X_OK), 0) << Line;
      }
    }
  EXPECT_EQ(Started, 2);

  // What the blocks made: the sample board tried, the installed nodes and the
  // shared directory after a maintenance run and three visits.
  const std::string Shared = Root + "/srv/bbs/vantorix";
  EXPECT_TRUE(std::filesystem::exists(Root + "/tmp/sample/AllFiles.Txt"));
  EXPECT_TRUE(std::filesystem::exists(Shared + "/Vantorix.Log"));
  EXPECT_EQ(Test_Support::Read_File(Shared + "/Vantorix.Use"), Test_Support::Read_File(Shared + "/AllFiles.Txt"));
  EXPECT_NE(Test_Support::Read_File(Shared + "/AllFiles.Txt").find("CHESS.ZIP"), std::string::npos);
  for (const char* Node : {"/node1", "/node2"}) {
    EXPECT_EQ(std::filesystem::canonical(Shared + Node + "/FileUser"), std::filesystem::canonical(Shared + "/FileUser"));
    EXPECT_TRUE(std::filesystem::exists(Shared + Node + "/Vantorix.Cfg"));
    EXPECT_TRUE(std::filesystem::exists(Shared + Node + "/MakeWild.Dat"));
    EXPECT_TRUE(std::filesystem::exists(Shared + Node + "/Vantorix.Use"));
  }
  // The scan recorded the sample log's downloads of today in the shared records.
  EXPECT_NE(Test_Support::Read_File(Shared + "/FileUser/FAQ.TXT").find(Entry("JOHN SMITH", ' ', 'D', ' ')),
            std::string::npos);
  EXPECT_EQ(Test_Support::Read_File(Shared + "/node1/UserRec.Bin").size(), 733u);
  // What the nightly run showed reads in a pager: no CR; the SysOp's log went
  // to the file the scripts name.
  const std::string Maintenance = Test_Support::Read_File(Shared + "/maintenance.log");
  EXPECT_NE(Maintenance.find("Creating AllFiles.Txt..."), std::string::npos);
  EXPECT_EQ(Maintenance.find('\r'), std::string::npos);
  EXPECT_NE(Test_Support::Read_File(Shared + "/sysop.log").find("scan: "), std::string::npos);

  // As the README says, that AllFiles.Txt serves the SysOp's purge on a node
  // as the list of current files.
  Test_Support::Write_File(Shared + "/FileUser/OLDGAME.ZIP", Crlf_Lines({Entry("ANN BAKER", ' ', 'D', 'Y')}));
  Run_Result_Type Sysop = Run_Piped(Root, "", Sample_Binary, {"--sysop", Root + "/tmp/sample"});
  ASSERT_EQ(Sysop.Exit_Status, 0) << Sysop.Errors;
  for (const char* Name : {"/Door.Sys", "/UserRec.Bin"})
    std::filesystem::copy_file(Root + "/tmp/sample" + Name, Shared + "/node1" + Name,
                               std::filesystem::copy_options::overwrite_existing);
  Run_Result_Type Purge = Run_Piped(Shared + "/node1", "6\r0\r");
  EXPECT_NE(Purge.Output.find("OLDGAME.ZIP  purged."), std::string::npos) << Purge.Output;
  EXPECT_NE(Purge.Output.find("CHESS.ZIP    found and kept."), std::string::npos) << Purge.Output;
  EXPECT_EQ(Count_Of(Purge.Output, " purged."), 1) << Purge.Output;
}

// The installation block on a board whose activity log is spelt in capitals
// and which has no FileArea.Dat yet: it links what is there and names what is
// not, and the first night says what the README says it does.
TEST(Readme, TheInstallationNamesTheBoardFilesItCannotFind) {
  Scratch_Dir Dir;
  const std::string Root = Dir.Path;
  const std::string Data = Root + "/srv/bbs/data";
  ASSERT_EQ(Run_Piped(Root, "", Sample_Binary, {Data}).Exit_Status, 0);
  std::filesystem::remove(Data + "/FileArea.Dat");
  std::filesystem::rename(Data + "/Activity.Log", Data + "/ACTIVITY.LOG");

  std::string Script = "set -euo pipefail\n";
  int Found = 0;
  for (const std::vector<std::string>& Block : Shell_Blocks(Source_File("README.md"))) {
    bool Links = false;
    for (const std::string& Line : Block) Links = Links || Line.find("/srv/bbs/data") != std::string::npos;
    if (!Links) continue;
    ++Found;
    for (const std::string& Line : Block) Script += Moved(Line, Root) + "\n";
  }
  ASSERT_EQ(Found, 1);
  Test_Support::Write_File(Root + "/block.sh", Script);
  Run_Result_Type Run = Run_Piped(Root, "", "/bin/bash", {Root + "/block.sh"});
  ASSERT_TRUE(Run.Exited && Run.Exit_Status == 0) << Run.Output << Run.Errors;
  EXPECT_EQ(Run.Output, "missing: " + Data + "/FileArea.Dat\n");

  const std::string Shared = Root + "/srv/bbs/vantorix";
  EXPECT_EQ(std::filesystem::canonical(Shared + "/Activity.Log"), std::filesystem::canonical(Data + "/ACTIVITY.LOG"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Shared + "/FileArea.Dat")));
  Run_Result_Type Night = Run_Piped(Shared, "");
  EXPECT_NE(Night.Output.find("FileArea.Dat is not in the working directory."), std::string::npos) << Night.Output;
  EXPECT_EQ(Night.Output.find("Activity.Log is not in the working directory."), std::string::npos) << Night.Output;
  EXPECT_EQ(Night.Output.find("could not be finished"), std::string::npos) << Night.Output;
  EXPECT_NE(Test_Support::Read_File(Shared + "/FileUser/FAQ.TXT").find(Entry("JOHN SMITH", ' ', 'D', ' ')),
            std::string::npos);
}

// The nightly script as cron runs it on a night whose records directory is
// missing: cron mails what a job prints, so the failure reaches the SysOp as
// the one line on standard error; the script's exit status is the run's;
// maintenance.log stays readable and the list of current files is not
// replaced by an unfinished night's listing.
TEST(Readme, NightlyScriptTellsCronOfANightThatDidNotComplete) {
  Scratch_Dir Dir;
  const std::string Root = Dir.Path;
  ASSERT_EQ(Run_Piped(Root, "", Sample_Binary, {Root + "/srv/bbs/vantorix"}).Exit_Status, 0);
  std::string Script = "set -eu\nexport PATH=\"" + Build_Dir + ":$PATH\"\n";
  bool Found = false;
  for (const std::vector<std::string>& Block : Shell_Blocks(Source_File("README.md"))) {
    if (Block.empty() || Block[0] != "cat > /srv/bbs/vantorix/nightly <<'EOF'") continue;
    Found = true;
    for (const std::string& Line : Block) {
      Script += Replaced(Moved(Line, Root), Root + "/usr/local/bin/vantorix", VANTORIX_BINARY) + "\n";
      if (Line == "EOF") break;  // the script made; the lines after it run it by hand
    }
  }
  ASSERT_TRUE(Found);
  const std::string Shared = Root + "/srv/bbs/vantorix";
  Script += "chmod 755 " + Shared + "/nightly\n";
  Test_Support::Write_File(Root + "/make.sh", Script);
  ASSERT_EQ(Run_Piped(Root, "", "/bin/bash", {Root + "/make.sh"}).Exit_Status, 0);
  Test_Support::Write_File(Shared + "/Vantorix.Use", "the last complete night's list\r\n");
  std::filesystem::remove_all(Shared + "/FileUser");  // the share not mounted, the mount point gone
  Run_Result_Type Night = Run_Piped(Root, "", Shared + "/nightly");
  EXPECT_TRUE(Night.Exited && Night.Exit_Status == 1) << Night.Exit_Status;
  EXPECT_EQ(Night.Output, "");
  EXPECT_EQ(Night.Errors, "vantorix: the maintenance run did not complete: the scan ended early; see the console "
                          "output and the SysOp's log\n");
  const std::string Maintenance = Test_Support::Read_File(Shared + "/maintenance.log");
  EXPECT_NE(Maintenance.find("Activity.Log is not in the working directory.\n"), std::string::npos) << Maintenance;
  EXPECT_EQ(Maintenance.find('\r'), std::string::npos);
  EXPECT_EQ(Test_Support::Read_File(Shared + "/Vantorix.Use"), "the last complete night's list\r\n");
  EXPECT_NE(Test_Support::Read_File(Shared + "/sysop.log").find("failure: scan: FileUser"), std::string::npos);
}

// The markers of the tour's steps, in the order the tour reaches them.
const char* const Tour[] = {
    "== The maintenance run",
    "Creating AllFiles.Txt...",
    "== The start of AllFiles.Txt",
    " for the\n     Sample Board at 555-555-0123 using\n",
    "     File Area 00001:  Utilities",
    "== A caller's visit, scripted",
    "Evaluation compensation...:  1.50",                 // 1
    "Select option 3 to evaluate one of these files.",   // 2
    "Your download compensation.......:   1",           // 3
    "Thank you for your evaluation.",
    "Reverse sorting by evaluation...OK",                // 4
    "Rating    Count    Filename",                       // 5
    "Option 6 is reserved for the SysOp.",               // 6, refused
    "Returning to the BBS.  Please wait...",
    "== The SysOp's visit",
    "Press any key to discontinue purge of obsolete file records.",  // 6
    "Returning to the BBS.  Please wait...",
    "== Done; the board stays in ",
};

TEST(Readme, DemoWithoutATerminalTakesTheTourThroughOptionsOneToSix) {
  Scratch_Dir Dir;
  Run_Result_Type Run = Run_Piped(Dir.Path, "", "/bin/bash", {Demo, Build_Dir, Dir.Path + "/board"}, 120);
  ASSERT_TRUE(Run.Exited && Run.Exit_Status == 0) << Run.Output << Run.Errors;
  EXPECT_EQ(Run.Errors, "");
  std::size_t At = 0;
  for (const char* Marker : Tour) {
    At = Run.Output.find(Marker, At);
    ASSERT_NE(At, std::string::npos) << "missing or out of order: " << Marker << "\n" << Run.Output;
  }
  // Both records of files that left the board are purged, the others kept.
  EXPECT_NE(Run.Output.find("OLDGAME.ZIP  purged."), std::string::npos);
  EXPECT_NE(Run.Output.find("GONE.TXT     purged."), std::string::npos);
  EXPECT_EQ(Count_Of(Run.Output, " purged."), 2);
  // Readable on a pipe: no CR, and the menu in full once per visit.
  EXPECT_EQ(Run.Output.find('\r'), std::string::npos);
  EXPECT_EQ(Count_Of(Run.Output, "Quick start for beginners"), 2);
  EXPECT_EQ(Count_Of(Run.Output, "Please enter your option"), 9);
  // The tour voted once.
  EXPECT_EQ(Count_Of(Run.Output, "Your new downloads"), 1);
}

TEST(Readme, DemoOnATerminalLetsTheNewcomerDriveTheVisit) {
  Scratch_Dir Dir;
  Pty_Session_Type Session;
  Test_Support::Pty_Start(Session, Dir.Path, "/bin/bash", {Demo, Build_Dir, Dir.Path + "/board"});
  ASSERT_TRUE(Pty_Read_Until(Session, "== Your visit: you are the caller JOHN SMITH", 60)) << Session.Output;
  // The maintenance run's output stays on the screen until the newcomer is ready.
  ASSERT_TRUE(Pty_Read_Until(Session, "Press ENTER to begin the visit.")) << Session.Output;
  EXPECT_FALSE(Pty_Read_Until(Session, "Loading Door.Sys...", 1)) << Session.Output;
  Pty_Send(Session, "\r");
  ASSERT_TRUE(Pty_Read_Until(Session, Option_Prompt(2))) << Session.Output;
  Pty_Send(Session, "1\r");
  ASSERT_TRUE(Pty_Read_Until(Session, Pause_Prompt)) << Session.Output;
  Pty_Send(Session, "\r");
  ASSERT_TRUE(Pty_Read_Until(Session, Option_Prompt(2))) << Session.Output;
  Pty_Send(Session, "0\r");
  ASSERT_TRUE(Pty_Read_Until(Session, "== To visit as the SysOp, who may purge (option 6):")) << Session.Output;
  ASSERT_TRUE(Pty_Read_Until(Session, "== Done; the board stays in ")) << Session.Output;
  ASSERT_TRUE(Test_Support::Pty_Wait(Session));
  EXPECT_TRUE(Session.Exited && Session.Exit_Status == 0);
  // The door gave the terminal back as it found it.
  ASSERT_TRUE(Session.Have_After);
  EXPECT_TRUE(Test_Support::Same_Mode(Session.Before, Session.After));
}

// Without a DIR, make demo makes its board in a fresh folder under TMPDIR and
// removes it at the end; KEEP=1 keeps it, and the demo says where it is.
TEST(Readme, DemoRemovesItsBoardUnlessAskedToKeepIt) {
  for (const bool Keep : {false, true}) {
    SCOPED_TRACE(Keep ? "KEEP=1" : "no KEEP");
    Scratch_Dir Dir;
    const std::string Temporary = Dir.Path + "/tmp";
    std::filesystem::create_directory(Temporary);
    std::vector<std::string> Command = {"TMPDIR=" + Temporary, "KEEP=" + std::string(Keep ? "1" : ""), "/bin/bash",
                                        Demo, Build_Dir};
    Run_Result_Type Run = Run_Piped(Dir.Path, "", "/usr/bin/env", Command, 120);
    ASSERT_TRUE(Run.Exited && Run.Exit_Status == 0) << Run.Output << Run.Errors;
    const std::string Made = "== A sample board in ";
    const std::size_t At = Run.Output.find(Made);
    ASSERT_NE(At, std::string::npos) << Run.Output;
    const std::string Board = Run.Output.substr(At + Made.size(), Run.Output.find('\n', At) - At - Made.size());
    EXPECT_TRUE(Board.starts_with(Temporary + "/vantorix-demo-")) << Board;
    if (Keep) {
      EXPECT_NE(Run.Output.find("== Done; the board stays in " + Board + "\n"), std::string::npos) << Run.Output;
      EXPECT_TRUE(std::filesystem::exists(Board + "/AllFiles.Txt"));
    } else {
      EXPECT_NE(Run.Output.find("== Done; the board in " + Board + " is removed again (KEEP=1 keeps it)\n"),
                std::string::npos)
          << Run.Output;
      EXPECT_TRUE(std::filesystem::is_empty(Temporary));
    }
  }
}

}  // namespace
