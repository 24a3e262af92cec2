// Process runners for end-to-end tests: a program run with a pipe as its
// console, or on a pseudo-terminal driven step by step.
//
// Pipe:
//   Test_Support::Run_Result_Type R = Test_Support::Run_Piped(Dir.Path, "1\r0\r");
//   EXPECT_EQ(R.Exit_Status, 0);  EXPECT_EQ(R.Files["FileUser/FOO.ZIP"], "...");
//
// Pseudo-terminal:
//   Test_Support::Pty_Session_Type S;
//   Test_Support::Pty_Start(S, Dir.Path);
//   ASSERT_TRUE(Test_Support::Pty_Read_Until(S, "Option"));
//   Test_Support::Pty_Send(S, "0\r");
//   ASSERT_TRUE(Test_Support::Pty_Wait(S));
//   EXPECT_TRUE(Test_Support::Same_Mode(S.Before, S.After));
//   Test_Support::Pty_Stop(S);   // also done by the destructor
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <map>
#include <string>
#include <vector>

namespace Test_Support {

// False (the default): the programs started here skip the door's five-second
// wait of a failure path. A test that times the wait sets it true.
extern bool Real_Delays;

// In a child about to exec: its environment as Real_Delays says, and the
// SysOp's log in /dev/null unless the test set VANTORIX_LOG (to "" for
// syslog), so that no run depends on the machine's syslog socket.
void Prepare_Environment();

// How a child ended.
struct Exit_Type {
  bool Exited = false;      // ended by exit(); Exit_Status holds the code
  int Exit_Status = -1;
  bool Signalled = false;   // killed by Signal (not counting our kill after a timeout)
  int Signal = 0;
  bool Timed_Out = false;   // did not end in time and was killed
  long Peak_KiB = 0;        // Wait_For: its peak resident memory
};

struct Run_Result_Type : Exit_Type {
  std::string Output;  // every byte of stdout
  std::string Errors;  // every byte of stderr
  // Every regular file under the working directory after the run:
  // relative path with "/" ("FileUser/FOO.ZIP") -> bytes.
  std::map<std::string, std::string> Files;
};

// Runs Program (the door by default) with Arguments in Directory, stdin fed
// Input and then closed, stdout and stderr collected. After Timeout_Seconds
// the child (its whole process group) is killed and Timed_Out set.
Run_Result_Type Run_Piped(const std::string& Directory, const std::string& Input,
                          const std::string& Program = VANTORIX_BINARY,
                          const std::vector<std::string>& Arguments = {}, double Timeout_Seconds = 60);

// Every regular file under Directory but the directories' lock files, as in
// Run_Result_Type::Files.
std::map<std::string, std::string> Directory_Files(const std::string& Directory);

// A program on a pseudo-terminal: the child's fds 0, 1 and 2 are the slave,
// it is a session leader with the slave as controlling terminal. The parent
// keeps the slave open, so the terminal's mode can be read after the child
// ended (see After).
struct Pty_Session_Type : Exit_Type {
  pid_t Pid = -1;
  int Master = -1;
  int Slave = -1;
  std::string Output;      // every byte read from the terminal so far
  std::size_t Seen = 0;    // Output up to here was matched by Pty_Read_Until
  termios Before{};        // the terminal's mode before the child started
  termios After{};         // and after it ended (valid when Have_After)
  bool Have_After = false;
  bool Running = false;
  ~Pty_Session_Type();
};

// Starts Program in Directory on a fresh terminal (in its default cooked mode).
void Pty_Start(Pty_Session_Type& Session, const std::string& Directory,
               const std::string& Program = VANTORIX_BINARY,
               const std::vector<std::string>& Arguments = {});

// Types Bytes on the terminal.
void Pty_Send(Pty_Session_Type& Session, const std::string& Bytes);

// Reads output until Marker appears after the last matched marker; true when
// it did within Timeout_Seconds (false also when the child ended first).
bool Pty_Read_Until(Pty_Session_Type& Session, const std::string& Marker, double Timeout_Seconds = 20);

// Sends Signal (SIGHUP, SIGTERM) to the child.
void Pty_Signal(Pty_Session_Type& Session, int Signal);

// Closes the master: the line hangs up (the kernel sends SIGHUP and reads of
// the slave fail). The terminal's mode cannot be read afterwards.
void Pty_Hang_Up(Pty_Session_Type& Session);

// Waits for the child to end, collecting its output meanwhile; fills the exit
// fields and After. False (child killed, Timed_Out) after Timeout_Seconds.
bool Pty_Wait(Pty_Session_Type& Session, double Timeout_Seconds = 60);

// Kills a child still running and closes the descriptors.
void Pty_Stop(Pty_Session_Type& Session);

// The fields of a terminal mode that raw mode changes are equal.
bool Same_Mode(const termios& Left, const termios& Right);

}  // namespace Test_Support
