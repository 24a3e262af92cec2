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

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/Console_Capture.h"
#include "tests/support/Test_Clock.h"

namespace Test_Support {

// The program the runners start by default: the door, run in the child they
// fork, without an exec. The child does what an exec would do to it (the
// close-on-exec descriptors closed, the door's module state of this process
// dropped), installs Door_Clock (Test_Clock.h: the failure path's five
// seconds pass at once) and runs the door's main function. Any other Program
// is exec'd as it is: VANTORIX_BINARY is the door itself with the system's
// clock, for the tests of the real program, of the real delay and of the
// real minute, and for those that measure the door's own memory.
inline const std::string In_Process_Door = "(the door, in-process)";

// The build's directory, VANTORIX_BINARY's, and the sample board's maker in
// it; the root of the source tree.
inline const std::string Build_Dir = std::filesystem::path(VANTORIX_BINARY).parent_path().string();
inline const std::string Sample_Binary = Build_Dir + "/vantorix-sample";
inline const std::filesystem::path Source_Root =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

// In a child about to run its program: the SysOp's log in /dev/null unless
// the test set VANTORIX_LOG (to "" for syslog), so that no run depends on the
// machine's syslog socket.
void Prepare_Environment();

// The account that the programs started here run as; Uid 0 (the default) is
// the test's own. The suite runs as root, so a test of nodes under different
// accounts sets another, which the child takes before its program runs.
struct Account_Type {
  uid_t Uid = 0;
  gid_t Gid = 0;
  std::vector<gid_t> Groups;  // the supplementary groups
};
extern Account_Type Account;

// The limit of the size of every file the programs started here write
// (RLIMIT_FSIZE), in bytes; 0 (the default) is none. SIGXFSZ is left at its
// default: the door itself must turn the limit into a failed write.
extern long long File_Size_Limit;

// Forks a child in a process group of its own (set on both sides, so that a
// kill of the group right after cannot miss it), this process's stdio
// buffers written out first: a child that runs the door in-process must not
// write them again. Throws std::runtime_error when fork fails.
pid_t Fork_Group_Child();

// In a forked child: the signal dispositions and mask that a fresh program
// expects, whatever this process set (an ignored signal stays ignored across
// an exec): SIGPIPE, SIGHUP, SIGTERM, SIGINT, SIGXFSZ, SIGALRM and SIGCHLD at
// their defaults, none blocked.
void Default_Signals();

// In a forked child whose fds 0, 1 and 2 are in place: Default_Signals,
// Account, File_Size_Limit, Directory as the working directory and the
// environment, then Program (see In_Process_Door).
[[noreturn]] void Become(const std::string& Directory, const std::string& Program,
                         const std::vector<std::string>& Arguments);

// How a child ended.
struct Exit_Type {
  bool Exited = false;      // ended by exit(); Exit_Status holds the code
  int Exit_Status = -1;
  bool Signalled = false;   // killed by Signal (not counting our kill after a timeout)
  int Signal = 0;
  bool Timed_Out = false;   // did not end in time and was killed
  // Wait_For: its peak resident memory. That of a door run in-process counts
  // what it shares of the test's own: the door's own is VANTORIX_BINARY's.
  long Peak_KiB = 0;
};

// Fills Exit from a child's wait status: how it ended, but for the kill of a
// child that had Timed_Out, which is no signal of its own.
void Record_Status(Exit_Type& Exit, int Status);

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
                          const std::string& Program = In_Process_Door,
                          const std::vector<std::string>& Arguments = {}, double Timeout_Seconds = 60);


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

// Starts Program (the door by default) in Directory on a fresh terminal (in
// its default cooked mode).
void Pty_Start(Pty_Session_Type& Session, const std::string& Directory,
               const std::string& Program = In_Process_Door,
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

// Waits for the child to end, collecting its output meanwhile (or, unless
// Reading, only once it ended: a terminal that stopped reading); fills the exit
// fields and After. False (child killed, Timed_Out) after Timeout_Seconds.
bool Pty_Wait(Pty_Session_Type& Session, double Timeout_Seconds = 60, bool Reading = true);

// The number of the system call that process or thread Task is blocked in
// (SYS_write, SYS_ppoll), or -1 while it runs.
long Blocked_In(pid_t Task);

// Kills a child still running and closes the descriptors.
void Pty_Stop(Pty_Session_Type& Session);

// The fields of a terminal mode that raw mode changes are equal.
bool Same_Mode(const termios& Left, const termios& Right);

}  // namespace Test_Support
