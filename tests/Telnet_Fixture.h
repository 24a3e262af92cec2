// Servers on loopback for the telnet end-to-end tests: socat in front of the
// system's telnetd (or of the door on a pseudo-terminal), the telnet client on
// a pseudo-terminal of the test, and the door's own exit status although it
// runs as a grandchild of the server.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Console_Capture.h"
#include "tests/support/Runner.h"

namespace Telnet {

using Test_Support::Seconds_Now;

inline const std::string Socat = "/usr/bin/socat";
inline const std::string Telnetd = "/usr/sbin/telnetd";
inline const std::string Client = "/usr/bin/telnet";

// The programs the tests drive are there (tools/install-test-deps.sh, run by
// make test, installs them).
inline ::testing::AssertionResult Have_Tools() {
  for (const std::string& Program : {Socat, Telnetd, Client})
    if (access(Program.c_str(), X_OK) != 0)
      return ::testing::AssertionFailure() << Program << " is missing: run tools/install-test-deps.sh";
  return ::testing::AssertionSuccess();
}

inline void Pause_Briefly() { poll(nullptr, 0, 10); }

// A port of 127.0.0.1 that nothing listens on just now.
inline int Free_Port() {
  int Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t Size = sizeof Address;
  int Port = 0;
  if (bind(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0 &&
      getsockname(Fd, reinterpret_cast<sockaddr*>(&Address), &Size) == 0)
    Port = ntohs(Address.sin_port);
  close(Fd);
  return Port;
}

// Something listens on the TCP port (without connecting: a connection would
// start a visit).
inline bool Listening(int Port) {
  for (const char* Table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream In(Table);
    std::string Line;
    std::getline(In, Line);
    while (std::getline(In, Line)) {
      std::istringstream Fields(Line);
      std::string Slot, Local, Remote, State;
      Fields >> Slot >> Local >> Remote >> State;
      std::size_t Colon = Local.rfind(':');
      if (State == "0A" && Colon != std::string::npos && std::stoi(Local.substr(Colon + 1), nullptr, 16) == Port)
        return true;
    }
  }
  return false;
}

struct Server_Type {
  pid_t Pid = -1;
  int Port = 0;
  std::string Log;  // the server's stdout and stderr
  ~Server_Type();
};

inline void Stop_Server(Server_Type& Server) {
  if (Server.Pid <= 0) return;
  kill(Server.Pid, SIGTERM);
  int Status = 0;
  for (double Deadline = Seconds_Now() + 5; waitpid(Server.Pid, &Status, WNOHANG) == 0;) {
    if (Seconds_Now() >= Deadline) {
      kill(Server.Pid, SIGKILL);
      waitpid(Server.Pid, &Status, 0);
      break;
    }
    Pause_Briefly();
  }
  Server.Pid = -1;
}

inline Server_Type::~Server_Type() { Stop_Server(*this); }

// Starts the server that Argv_For (port) gives, its output in Log, and waits
// until it listens. A port taken meanwhile by someone else makes the server
// fail at once: then another port is tried.
inline bool Start_Server(Server_Type& Server, const std::function<std::vector<std::string>(int)>& Argv_For,
                         const std::string& Log) {
  for (int Attempt = 0; Attempt < 5; ++Attempt) {
    const int Port = Free_Port();
    std::vector<std::string> Argv = Argv_For(Port);
    const pid_t Pid = Test_Support::Fork_Group_Child();
    if (Pid == 0) {
      Test_Support::Default_Signals();
      int In = open("/dev/null", O_RDONLY);
      int Out = open(Log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(In, 0);
      dup2(Out, 1);
      dup2(Out, 2);
      std::vector<char*> Args;
      for (std::string& Arg : Argv) Args.push_back(Arg.data());
      Args.push_back(nullptr);
      execv(Args[0], Args.data());
      _exit(127);
    }
    Server.Pid = Pid;
    Server.Port = Port;
    Server.Log = Log;
    for (double Deadline = Seconds_Now() + 10; Seconds_Now() < Deadline; Pause_Briefly()) {
      if (Listening(Port)) return true;
      int Status = 0;
      if (waitpid(Pid, &Status, WNOHANG) == Pid) {
        Server.Pid = -1;
        break;
      }
    }
    Stop_Server(Server);
  }
  return false;
}

// socat in front of the system's telnetd, which runs Door for each caller:
// the way the README serves a node over telnet.
inline std::vector<std::string> Telnetd_Argv(int Port, const std::string& Door) {
  return {Socat, "TCP-LISTEN:" + std::to_string(Port) + ",bind=127.0.0.1,reuseaddr,fork",
          "EXEC:" + Telnetd + " -h -E " + Door + ",nofork"};
}

// From now on the door, whose parent (telnetd) ends before it, becomes a child
// of this process, so that its exit status can be read.
inline void Adopt_Orphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

// Waits until a child of this process other than those in Known ends, and
// records how in Exit, a fresh one (call it only once the known children
// still running are not to be reaped by others).
inline bool Wait_Adopted(Test_Support::Exit_Type& Exit, const std::vector<pid_t>& Known, double Timeout_Seconds) {
  for (double Deadline = Seconds_Now() + Timeout_Seconds; Seconds_Now() < Deadline; Pause_Briefly()) {
    int Status = 0;
    pid_t Pid = waitpid(-1, &Status, WNOHANG);
    if (Pid <= 0 || std::find(Known.begin(), Known.end(), Pid) != Known.end()) continue;
    Test_Support::Record_Status(Exit, Status);
    return true;
  }
  Exit.Timed_Out = true;
  return false;
}

// A door script as a board runs it: into the node's directory, then the door.
inline std::string Write_Door_Script(const std::string& Path, const std::string& Node_Directory) {
  Test_Support::Write_File(Path, "#!/bin/sh\ncd '" + Node_Directory + "' || exit 1\nexec '" +
                                     std::string(VANTORIX_BINARY) + "'\n");
  chmod(Path.c_str(), 0755);
  return Path;
}

// The telnet client on a terminal of the test, connected to the port; HOME is
// the scratch directory, so that no .telnetrc of the user's plays a part.
inline void Start_Client(Test_Support::Pty_Session_Type& Session, const std::string& Home, int Port) {
  setenv("HOME", Home.c_str(), 1);
  Test_Support::Pty_Start(Session, Home, Client, {"127.0.0.1", std::to_string(Port)});
}

// What the client showed, without the NUL bytes of the telnet line's CR NUL.
inline std::string Shown(const Test_Support::Pty_Session_Type& Session, std::size_t From = 0) {
  std::string Text = Session.Output.substr(std::min(From, Session.Output.size()));
  Text.erase(std::remove(Text.begin(), Text.end(), '\0'), Text.end());
  return Text;
}

}  // namespace Telnet
