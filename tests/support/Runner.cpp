/*
 * Starts programs in child processes, over three pipes or on a pseudo-terminal, and collects their
 * output and how they ended. Both ways fork and then call Become, which sets up the child and
 * either executes a program or runs the door's main function in place. The parent's descriptors
 * are non-blocking and served by poll, so that neither side waits forever on a full buffer. A
 * terminal session keeps its state in Pty_Session_Type between calls: it is started, then sent to
 * and read from, then waited for or stopped.
 */
#include "tests/support/Runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "door/Driver.h"
#include "platform/Console.h"
#include "platform/Directory.h"

namespace Test_Support {

// Account and File_Size_Limit are read in the child after the fork, so they must be set before a
// program is started. A Uid of 0 leaves the ids as they are, a limit of 0 sets none.
Account_Type Account;
long long File_Size_Limit = 0;

void Prepare_Environment() {
  if (!getenv("VANTORIX_LOG")) setenv("VANTORIX_LOG", "/dev/null", 1);
}

namespace {

// The descriptors an exec would close: every one above 2 marked close-on-exec.
void Close_On_Exec_Descriptors() {
  // Collected first and closed afterwards, since closing while readdir walks the list would change
  // the list. The listing's own descriptor is left to closedir.
  std::vector<int> Marked;
  if (DIR* Fds = opendir("/proc/self/fd")) {
    while (const dirent* Entry = readdir(Fds)) {
      const int Fd = std::atoi(Entry->d_name);
      const int Flags = Fd > 2 && Fd != dirfd(Fds) ? fcntl(Fd, F_GETFD) : -1;
      if (Flags >= 0 && (Flags & FD_CLOEXEC)) Marked.push_back(Fd);
    }
    closedir(Fds);
  }
  for (int Fd : Marked) close(Fd);
}

// The door's main function in this child, started as a fresh program would
// be, on the test's clock.
[[noreturn]] void Run_Door_Here(std::vector<char*>& Argv) {
  // An account's id change left the process undumpable, which an exec would
  // have undone: the sanitizers' leak check at exit needs it dumpable.
  prctl(PR_SET_DUMPABLE, 1);
  // The directories this process opened before (a test reading a board with
  // the door's own code) are not the door's: a spare work file among them
  // would go too, but no test leaves one behind.
  Directory::Forget_All();
  Console::Reset();
  Close_On_Exec_Descriptors();
  Install_Test_Clock(Door_Clock);
  // The count leaves out the closing null: a name, one argument and the null make a size of 3 and
  // a count of 2. std::exit runs the exit handlers, which _exit would skip.
  std::exit(Vantorix::Run(static_cast<int>(Argv.size()) - 1, Argv.data()));
}

}  // namespace

pid_t Fork_Group_Child() {
  // Unwritten stdio text would be copied into the child and could come out twice.
  std::fflush(nullptr);
  const pid_t Pid = fork();
  if (Pid < 0) throw std::runtime_error("fork failed");
  // Both sides set the group, so it exists whichever runs first: the parent may soon signal it by
  // -Pid.
  if (Pid == 0)
    setpgid(0, 0);
  else
    setpgid(Pid, Pid);
  return Pid;
}

// After a timeout the death by signal is the runner's own SIGKILL, so it is not recorded as
// Signalled; a normal exit still is.
void Record_Status(Exit_Type& Exit, int Status) {
  if (WIFEXITED(Status)) {
    Exit.Exited = true;
    Exit.Exit_Status = WEXITSTATUS(Status);
  } else if (WIFSIGNALED(Status) && !Exit.Timed_Out) {
    Exit.Signalled = true;
    Exit.Signal = WTERMSIG(Status);
  }
}

// An exec resets handlers but keeps ignored signals and the blocked mask, so both are put back
// here; the in-process door has no exec at all.
void Default_Signals() {
  for (int Signal : {SIGPIPE, SIGHUP, SIGTERM, SIGINT, SIGXFSZ, SIGALRM, SIGCHLD}) signal(Signal, SIG_DFL);
  sigset_t None;
  sigemptyset(&None);
  sigprocmask(SIG_SETMASK, &None, nullptr);
}

// Runs in the child and does not return. A failed step ends it with its own status, from 124 for
// the size limit to 127 for the exec. Groups and gid change before the uid, as the right to change
// them goes with it; chdir comes after, so the directory must be open to the new account.
void Become(const std::string& Directory, const std::string& Program, const std::vector<std::string>& Arguments) {
  Default_Signals();
  if (File_Size_Limit > 0) {
    const rlimit Limit{static_cast<rlim_t>(File_Size_Limit), static_cast<rlim_t>(File_Size_Limit)};
    if (setrlimit(RLIMIT_FSIZE, &Limit) != 0) _exit(124);
  }
  if (Account.Uid != 0 && (setgroups(Account.Groups.size(), Account.Groups.data()) != 0 ||
                           setgid(Account.Gid) != 0 || setuid(Account.Uid) != 0))
    _exit(125);
  if (chdir(Directory.c_str()) != 0) _exit(126);
  Prepare_Environment();
  std::string Name = Program == In_Process_Door ? "vantorix" : Program;
  std::vector<char*> Argv{Name.data()};
  for (const std::string& Argument : Arguments) Argv.push_back(const_cast<char*>(Argument.c_str()));
  Argv.push_back(nullptr);
  if (Program == In_Process_Door) Run_Door_Here(Argv);
  execv(Program.c_str(), Argv.data());
  _exit(127);
}

namespace {

// Rounded up, so that poll does not wake just short of the deadline and spin: 0.0004 s left gives
// 1, 2.5 s gives 2501. A deadline gone by gives 0, which makes poll return at once.
int Milliseconds_Until(double Deadline) {
  double Left = Deadline - Seconds_Now();
  if (Left <= 0) return 0;
  return static_cast<int>(Left * 1000) + 1;
}

// Appends what is readable on Fd now; false at end of file or on an error.
bool Drain(int Fd, std::string& Into) {
  char Block[4096];
  for (;;) {
    ssize_t Count = read(Fd, Block, sizeof Block);
    if (Count > 0) {
      Into.append(Block, static_cast<std::size_t>(Count));
      continue;
    }
    if (Count < 0 && errno == EINTR) continue;
    // EAGAIN means emptied for now. This needs a non-blocking descriptor; a blocking one would
    // hang here after the last byte.
    if (Count < 0 && errno == EAGAIN) return true;
    return false;
  }
}

void Set_Nonblocking(int Fd) { fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK); }

// True once the session's child has ended: reaped now, its end recorded, or before.
bool Reaped(Pty_Session_Type& Session) {
  if (!Session.Running) return true;
  int Status = 0;
  if (waitpid(Session.Pid, &Status, WNOHANG) != Session.Pid) return false;
  Session.Running = false;
  Record_Status(Session, Status);
  return true;
}

// Ends the session's child, if it still runs, by SIGKILL.
void Kill_Child(Pty_Session_Type& Session) {
  if (!Session.Running) return;
  kill(Session.Pid, SIGKILL);
  int Status = 0;
  // The status is dropped, so the session's exit fields stay as they were. Clearing Running keeps
  // later calls from signalling or waiting for a pid that is no longer this child's.
  waitpid(Session.Pid, &Status, 0);
  Session.Running = false;
}

// Collects pty output while the child runs; true once it has ended.
bool Pump(Pty_Session_Type& Session, int Timeout_Ms) {
  if (Session.Master >= 0) {
    pollfd Wait{Session.Master, POLLIN, 0};
    if (poll(&Wait, 1, Timeout_Ms) > 0) {
      if (!Drain(Session.Master, Session.Output) && (Wait.revents & POLLHUP) && Session.Running) {
        // The child closed the terminal; do not spin on the hang-up.
        pollfd None{-1, 0, 0};
        poll(&None, 1, 10);
      }
    }
  } else {
    pollfd None{-1, 0, 0};
    poll(&None, 1, Timeout_Ms);
  }
  // The child may write and end after the drain above, so callers drain once more when this gives
  // true.
  return Reaped(Session);
}

}  // namespace

// One loop serves all three pipes, because sending the whole Input first could deadlock with a
// child that is itself blocked on a full output pipe. It ends when both outputs are at end of file
// and the input is closed, or at the deadline.
Run_Result_Type Run_Piped(const std::string& Directory, const std::string& Input, const std::string& Program,
                          const std::vector<std::string>& Arguments, double Timeout_Seconds) {
  int In[2], Out[2], Err[2];
  // dup2 clears the close-on-exec flag on 0, 1 and 2, while the originals close at the exec.
  // Otherwise the child would hold the write end of its own input and never see it end.
  if (pipe2(In, O_CLOEXEC) != 0 || pipe2(Out, O_CLOEXEC) != 0 || pipe2(Err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  const pid_t Pid = Fork_Group_Child();
  if (Pid == 0) {
    dup2(In[0], 0);
    dup2(Out[1], 1);
    dup2(Err[1], 2);
    Become(Directory, Program, Arguments);
  }
  // The parent's copies of the child's ends must go: with Out[1] open here, Out[0] would never
  // reach end of file.
  close(In[0]);
  close(Out[1]);
  close(Err[1]);
  Set_Nonblocking(In[1]);
  Set_Nonblocking(Out[0]);
  Set_Nonblocking(Err[0]);

  struct sigaction Ignore {}, Old_Pipe {};
  Ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &Ignore, &Old_Pipe);
  Run_Result_Type Result;
  const double Deadline = Seconds_Now() + Timeout_Seconds;
  std::size_t Written = 0;
  int To_Child = In[1];
  if (Input.empty()) {
    close(To_Child);
    To_Child = -1;
  }
  bool Out_Open = true, Err_Open = true;
  while (Out_Open || Err_Open || To_Child >= 0) {
    // poll skips an entry whose descriptor is -1 and sets its revents to 0, so finished pipes drop
    // out.
    pollfd Watch[3] = {{Out_Open ? Out[0] : -1, POLLIN, 0},
                       {Err_Open ? Err[0] : -1, POLLIN, 0},
                       {To_Child, POLLOUT, 0}};
    int Ready = poll(Watch, 3, Milliseconds_Until(Deadline));
    if (Ready < 0 && errno == EINTR) continue;
    if (Ready <= 0) {
      Result.Timed_Out = true;
      // The negative pid reaches the whole group, including processes the child started that stay
      // in it.
      kill(-Pid, SIGKILL);
      break;
    }
    if (Watch[0].revents) Out_Open = Drain(Out[0], Result.Output);
    if (Watch[1].revents) Err_Open = Drain(Err[0], Result.Errors);
    if (To_Child >= 0 && Watch[2].revents) {
      // A child that stops reading early gives EPIPE (SIGPIPE is ignored meanwhile).
      ssize_t Count = write(To_Child, Input.data() + Written, Input.size() - Written);
      if (Count > 0) Written += static_cast<std::size_t>(Count);
      if ((Count < 0 && errno != EAGAIN && errno != EINTR) || Written == Input.size()) {
        close(To_Child);
        To_Child = -1;
      }
    }
  }
  if (To_Child >= 0) close(To_Child);
  sigaction(SIGPIPE, &Old_Pipe, nullptr);
  close(Out[0]);
  close(Err[0]);
  int Status = 0;
  while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  Record_Status(Result, Status);
  // Read only after the child is reaped, so its own writes are complete.
  Result.Files = Directory_Files(Directory);
  return Result;
}

Pty_Session_Type::~Pty_Session_Type() { Pty_Stop(*this); }

void Pty_Start(Pty_Session_Type& Session, const std::string& Directory, const std::string& Program,
               const std::vector<std::string>& Arguments) {
  // Lets a session be reused: the old child and descriptors are dealt with before the reset
  // forgets them.
  Pty_Stop(Session);
  Session = Pty_Session_Type{};
  if (openpty(&Session.Master, &Session.Slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  fcntl(Session.Master, F_SETFD, FD_CLOEXEC);
  fcntl(Session.Slave, F_SETFD, FD_CLOEXEC);
  tcgetattr(Session.Slave, &Session.Before);
  std::fflush(nullptr);
  // A plain fork, not Fork_Group_Child: login_tty starts a new session, which the kernel refuses
  // to a process group leader.
  Session.Pid = fork();
  if (Session.Pid < 0) throw std::runtime_error("fork failed");
  if (Session.Pid == 0) {
    close(Session.Master);
    int Slave = dup(Session.Slave);  // login_tty's dup2 clears the close-on-exec flag
    if (login_tty(Slave) != 0) _exit(125);
    Become(Directory, Program, Arguments);
  }
  // The parent keeps its Slave open, so Pty_Wait can still read the terminal's mode after the
  // child has ended.
  Session.Running = true;
  Set_Nonblocking(Session.Master);
}

void Pty_Send(Pty_Session_Type& Session, const std::string& Bytes) {
  std::size_t Done = 0;
  while (Session.Master >= 0 && Done < Bytes.size()) {
    ssize_t Count = write(Session.Master, Bytes.data() + Done, Bytes.size() - Done);
    if (Count > 0) {
      Done += static_cast<std::size_t>(Count);
    } else if (Count < 0 && (errno == EAGAIN || errno == EINTR)) {
      Pump(Session, 10);  // the terminal's input is full; let the child read
    } else {
      return;
    }
  }
}

// Seen marks the end of the last match, so each call needs a new occurrence. With "OK OK" in
// Output, the first "OK" moves Seen to 2 and the next call finds the one at 3 and moves it to 5.
bool Pty_Read_Until(Pty_Session_Type& Session, const std::string& Marker, double Timeout_Seconds) {
  const double Deadline = Seconds_Now() + Timeout_Seconds;
  for (;;) {
    std::size_t Found = Session.Output.find(Marker, Session.Seen);
    if (Found != std::string::npos) {
      Session.Seen = Found + Marker.size();
      return true;
    }
    if (Seconds_Now() >= Deadline) return false;
    if (Pump(Session, std::min(Milliseconds_Until(Deadline), 100))) {
      // Ended: what it wrote last is all there is.
      if (Session.Master >= 0) Drain(Session.Master, Session.Output);
      Found = Session.Output.find(Marker, Session.Seen);
      if (Found == std::string::npos) return false;
      Session.Seen = Found + Marker.size();
      return true;
    }
  }
}

void Pty_Signal(Pty_Session_Type& Session, int Signal) {
  if (Session.Running) kill(Session.Pid, Signal);
}

void Pty_Hang_Up(Pty_Session_Type& Session) {
  if (Session.Master >= 0) close(Session.Master);
  Session.Master = -1;
}

// With Reading false the output is left in the terminal until the child ends or time runs out, so
// the child can meet a full one.
bool Pty_Wait(Pty_Session_Type& Session, double Timeout_Seconds, bool Reading) {
  const double Deadline = Seconds_Now() + Timeout_Seconds;
  while (Session.Running) {
    if (Seconds_Now() >= Deadline) {
      Session.Timed_Out = true;
      Kill_Child(Session);
      break;
    }
    if (Reading)
      Pump(Session, std::min(Milliseconds_Until(Deadline), 100));
    else if (!Reaped(Session))
      usleep(2000);
  }
  if (Session.Master >= 0) Drain(Session.Master, Session.Output);
  if (Session.Slave >= 0 && Session.Master >= 0) Session.Have_After = tcgetattr(Session.Slave, &Session.After) == 0;
  return !Session.Timed_Out;
}

// The first field of this /proc file is the number of the system call the task is blocked in. A
// file that cannot be opened gives -1 too.
long Blocked_In(pid_t Task) {
  std::ifstream In("/proc/" + std::to_string(Task) + "/syscall");
  long Number = -1;
  if (!(In >> Number)) return -1;  // "running"
  return Number;
}

// Harmless to repeat: Running is false and both descriptors are -1 after the first call, which the
// destructor relies on.
void Pty_Stop(Pty_Session_Type& Session) {
  Kill_Child(Session);
  if (Session.Master >= 0) close(Session.Master);
  if (Session.Slave >= 0) close(Session.Slave);
  Session.Master = Session.Slave = -1;
}

// Compares the four flag words, VMIN and VTIME; a difference in speed or in another control
// character does not count.
bool Same_Mode(const termios& Left, const termios& Right) {
  return Left.c_iflag == Right.c_iflag && Left.c_oflag == Right.c_oflag && Left.c_cflag == Right.c_cflag &&
         Left.c_lflag == Right.c_lflag && Left.c_cc[VMIN] == Right.c_cc[VMIN] &&
         Left.c_cc[VTIME] == Right.c_cc[VTIME];
}

}  // namespace Test_Support
