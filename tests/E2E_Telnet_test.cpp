// A caller's visit over telnet on loopback, as on a Linux board: socat in front
// of the system's telnetd, which runs the door on its pseudo-terminal, and the
// system's telnet client typed at on a terminal of the test. Then the door
// behind socat's pseudo-terminal alone, reached by a plain TCP client that
// sends the telnet line ends raw.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/Telnet_Fixture.h"
#include "tests/Visit_Fixture.h"

using namespace Visit;
using Test_Support::Pty_Read_Until;
using Test_Support::Pty_Send;
using Test_Support::Pty_Session_Type;
using Test_Support::Read_File;
using Test_Support::Scratch_Dir;

namespace {

const int Walk_Records = 20000;  // enough that a walk outlasts a key's round trip many times
const std::string Header = "Rating    Count    Filename";
const std::string Walk_Hint = "Press any key to discontinue unevaluated downloaded files search.";

// The rating list of the last resort: seven files, shown three to a page.
const std::vector<std::string> Last_Resort = {
    "1.00000000012   CHESS.ZIP      ", "0.93333000005   TREK.ZIP       ", "0.90000000003   GOLF.ZIP       ",
    "0.80000000004   MINES.ZIP      ", "0.66667000006   ADVENT.ZIP     ", "0.50000000002   SOLITR.ZIP     ",
    "0.20000000010   TETRIX.ZIP     "};

// JOHN SMITH (40 downloads, 10 uploads, pages of 3 lines) on a board with a
// compensation of 2.5 and thousands of records, among them CHESS.ZIP, which
// he downloaded and has not rated.
Board_Type Caller_Board() {
  Board_Type Board;
  Board.Door.Downloads = "40";
  Board.Door.Uploads = "10";
  Board.User.Downloads = 40;
  Board.User.Uploads = 10;
  Board.User.LinesPerPage = 3;
  Board.Cfg = Crlf_Lines({"Vantorix settings", "2.5", "30"});
  Board.Records = {{"CHESS.ZIP", Crlf_Lines({Entry("CARL JONES", 'U', ' ', ' '), Entry("JOHN SMITH", ' ', 'D', ' '),
                                       Entry("ANN BAKER", ' ', 'D', 'Y')})}};
  Board.Files = {{"Vantorix.Txt", Crlf_Lines(Last_Resort)}};
  return Board;
}

void Write_Walk_Records() {
  char Name[16];
  for (int Index = 0; Index < Walk_Records; ++Index) {
    std::snprintf(Name, sizeof Name, "F%07d.ZIP", Index);
    std::string Record = Crlf_Lines({Entry("ANN BAKER", 'U', ' ', ' '), Entry("BOB MILLER", ' ', 'D', 'N')});
    if (Index % 1000 == 0) Record += Crlf_Lines({Entry("John Smith", ' ', 'D', ' ')});
    Test_Support::Write_File(std::string("FileUser/") + Name, Record);
  }
}

// The full stops of a walk: one per record, on lines of their own.
std::size_t Records_Walked(const std::string& Walk) {
  std::size_t Dots = 0;
  for (std::size_t From = 0, To; From < Walk.size(); From = To + End.size()) {
    To = std::min(Walk.find(End, From), Walk.size());
    const std::string Line = Walk.substr(From, To - From);
    if (Line.find_first_not_of('.') == std::string::npos) Dots += Line.size();
  }
  return Dots;
}

// The telnet client's own command line: the escape key, a command, and back.
void Client_Command(Pty_Session_Type& Client, const std::string& Command, const std::string& Answer) {
  Pty_Send(Client, "\x1d");
  ASSERT_TRUE(Pty_Read_Until(Client, "telnet> ")) << Telnet::Shown(Client);
  Pty_Send(Client, Command + "\r");
  ASSERT_TRUE(Pty_Read_Until(Client, Answer)) << Telnet::Shown(Client);
}

TEST(Telnet, WholeVisitOverTelnetdAndAHangUpThatKeepsTheCredit) {
  ASSERT_TRUE(Telnet::Have_Tools());
  Scratch_Dir Dir;
  const std::string Board_Dir = Dir.Path + "/board";
  std::filesystem::create_directory(Board_Dir);
  std::filesystem::current_path(Board_Dir);
  Write_Board(Caller_Board());
  Write_Walk_Records();
  const std::string Door_Sys = Read_File("Door.Sys");
  const std::string Door = Telnet::Write_Door_Script(Dir.Path + "/door", Board_Dir);

  Telnet::Adopt_Orphans();
  Telnet::Server_Type Server;
  ASSERT_TRUE(Telnet::Start_Server(
      Server, [&](int Port) { return Telnet::Telnetd_Argv(Port, Door); }, Dir.Path + "/server.log"));
  Pty_Session_Type Client;
  Telnet::Start_Client(Client, Dir.Path, Server.Port);
  ASSERT_TRUE(Pty_Read_Until(Client, Option_Prompt(2), 30)) << Telnet::Shown(Client);

  // Option 2 walks the records, and a key stops the walk (the pause then
  // takes the key without echo, as it takes no character at all).
  Pty_Send(Client, "2\r");
  ASSERT_TRUE(Pty_Read_Until(Client, Walk_Hint + End + "."));
  const std::size_t Walk_From = Client.Seen - 1;
  Pty_Send(Client, "x");
  ASSERT_TRUE(Pty_Read_Until(Client, Pause_Prompt, 60)) << Telnet::Shown(Client, Walk_From);
  EXPECT_LT(Records_Walked(Telnet::Shown(Client, Walk_From)), Walk_Records / 2) << "the key did not stop the walk";
  Pty_Send(Client, "\r");
  ASSERT_TRUE(Pty_Read_Until(Client, "Please enter your option ( 0.. 6) [ "));

  // Option 3 with both erase keys (BS and DEL) in the file name, Enter sent as
  // CR NUL (the client's default): the first vote is credited 2 or 3 downloads.
  Pty_Send(Client, "3\r");
  ASSERT_TRUE(Pty_Read_Until(Client, "Please enter the name of the downloaded file"));
  Pty_Send(Client, "chesz\x7fs.zix\bp\r");
  ASSERT_TRUE(Pty_Read_Until(Client, "Searching for record of \"CHESS.ZIP\"...")) << Telnet::Shown(Client);
  EXPECT_NE(Telnet::Shown(Client).find("chesz\b \bs.zix\b \bp\r"), std::string::npos);
  ASSERT_TRUE(Pty_Read_Until(Client, "(Y/N/A) [A]:  "));
  const std::size_t Credit_From = Client.Seen;
  Pty_Send(Client, "y\r");
  ASSERT_TRUE(Pty_Read_Until(Client, "Thank you for your evaluation." + End + Pause_Prompt));
  const std::string Credit = Telnet::Shown(Client, Credit_From);
  const int Bonus = Shown_Number(Credit, "%)...: ");
  const int New_Downloads = Shown_Number(Credit, "Your new downloads...............: ");
  EXPECT_EQ(Shown_Number(Credit, "Your download compensation.......: "), 2);
  EXPECT_TRUE(Bonus == 0 || Bonus == 1) << Credit;
  EXPECT_EQ(New_Downloads, 40 - 2 - Bonus) << Credit;
  Pty_Send(Client, "\r");
  ASSERT_TRUE(Pty_Read_Until(Client, Option_Prompt(2)));

  // From here Enter goes out as CR LF. Option 5 pages the list; an Enter seen
  // twice would take the menu's next default, 0, and end the visit.
  Client_Command(Client, "toggle crlf", "Will send carriage returns as telnet <CR><LF>.");
  Pty_Send(Client, "5\r");
  const std::size_t Pages_From = Client.Seen;
  for (int Page = 0; Page < 3; ++Page) {
    ASSERT_TRUE(Pty_Read_Until(Client, Pause_Prompt)) << Telnet::Shown(Client, Pages_From);
    Pty_Send(Client, "\r");
  }
  ASSERT_TRUE(Pty_Read_Until(Client, Option_Prompt(0))) << Telnet::Shown(Client, Pages_From);
  const std::string Pages = Telnet::Shown(Client, Pages_From);
  const std::size_t Echo = Pages.find("5\r" + End);
  ASSERT_NE(Echo, std::string::npos) << Pages;
  EXPECT_EQ(Pages.substr(Echo),
            "5\r" + End + End + Screen({Header, Last_Resort[0], Last_Resort[1], Last_Resort[2]}) + Paused +
                Screen({Header, Last_Resort[3], Last_Resort[4], Last_Resort[5]}) + Paused +
                Screen({Header, Last_Resort[6], "", ""}) + Paused + Menu_Screen(0));

  // The caller hangs up at the next pause: the door ends his visit as if he
  // had chosen 0 and saves the account with the credit.
  Pty_Send(Client, "1\r");
  ASSERT_TRUE(Pty_Read_Until(Client, "Bias Count................:  30" + End + Pause_Prompt));
  Test_Support::Pty_Stop(Client);
  Test_Support::Exit_Type Door_Exit;
  ASSERT_TRUE(Telnet::Wait_Adopted(Door_Exit, {Server.Pid}, 60)) << "the door did not end after the hang-up";
  EXPECT_TRUE(Door_Exit.Exited);
  EXPECT_EQ(Door_Exit.Exit_Status, 0);

  EXPECT_EQ(Account_Downloads(Read_File("UserRec.Bin")), New_Downloads);
  // The vote rewrote the record without trailing blanks.
  EXPECT_EQ(Read_File("FileUser/CHESS.ZIP"), Crlf_Lines({Entry("CARL JONES", 'U', ' ', ' ').substr(0, 26),
                                                   Entry("JOHN SMITH", ' ', 'D', 'Y'),
                                                   Entry("ANN BAKER", ' ', 'D', 'Y')}));
  EXPECT_EQ(Read_File("Door.Sys"), Door_Sys);
}

// A TCP connection to 127.0.0.1:Port, with bounded reads.
struct Raw_Client_Type {
  int Fd = -1;
  std::string Output;
  std::size_t Seen = 0;
  ~Raw_Client_Type() {
    if (Fd >= 0) close(Fd);
  }
};

bool Connect(Raw_Client_Type& Raw, int Port) {
  Raw.Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_port = htons(static_cast<std::uint16_t>(Port));
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return connect(Raw.Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
}

// Reads until Marker (empty: until the door closes the connection).
bool Read_Until(Raw_Client_Type& Raw, const std::string& Marker, double Timeout_Seconds = 30) {
  for (double Deadline = Telnet::Seconds_Now() + Timeout_Seconds;;) {
    std::size_t Found = Marker.empty() ? std::string::npos : Raw.Output.find(Marker, Raw.Seen);
    if (Found != std::string::npos) {
      Raw.Seen = Found + Marker.size();
      return true;
    }
    const double Left = Deadline - Telnet::Seconds_Now();
    if (Left <= 0) return false;
    pollfd Wait{Raw.Fd, POLLIN, 0};
    if (poll(&Wait, 1, static_cast<int>(Left * 1000) + 1) <= 0) continue;
    char Block[4096];
    ssize_t Count = read(Raw.Fd, Block, sizeof Block);
    if (Count <= 0) return Marker.empty();
    Raw.Output.append(Block, static_cast<std::size_t>(Count));
  }
}

void Send(Raw_Client_Type& Raw, const std::string& Bytes) {
  ASSERT_EQ(write(Raw.Fd, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
}

TEST(Telnet, DoorOnSocatsTerminalTakesCRNULAndCRLFAsOneEnter) {
  ASSERT_TRUE(Telnet::Have_Tools());
  Scratch_Dir Dir;
  Write_Board(Caller_Board());
  const std::string Door = Telnet::Write_Door_Script(Dir.Path + "/door", Dir.Path);
  Telnet::Server_Type Server;
  ASSERT_TRUE(Telnet::Start_Server(
      Server,
      [&](int Port) {
        return std::vector<std::string>{Telnet::Socat, "TCP-LISTEN:" + std::to_string(Port) + ",bind=127.0.0.1,reuseaddr",
                                        "EXEC:" + Door + ",pty,setsid,ctty,stderr"};
      },
      Dir.Path + "/server.log"));
  Raw_Client_Type Raw;
  ASSERT_TRUE(Connect(Raw, Server.Port));
  ASSERT_TRUE(Read_Until(Raw, Option_Prompt(2))) << Raw.Output;
  Send(Raw, std::string("1\r\0", 3));
  ASSERT_TRUE(Read_Until(Raw, Pause_Prompt)) << Raw.Output;
  Send(Raw, "\r\n");
  ASSERT_TRUE(Read_Until(Raw, Option_Prompt(2))) << Raw.Output;
  Send(Raw, "0\r\n");
  ASSERT_TRUE(Read_Until(Raw, "")) << Raw.Output;
  EXPECT_EQ(Offered_Defaults(Raw.Output), (std::vector<int>{2, 2}));
  EXPECT_EQ(Raw.Output.substr(Raw.Output.size() - std::min(Raw.Output.size(), Closing().size())), Closing());
  EXPECT_EQ(Read_File("UserRec.Bin"), Board_Fixtures::User_Record_Bytes(Caller_Board().User));
}

}  // namespace
