/*
 * A forked child enters the directory, puts files on its three standard descriptors and becomes
 * the program, while the parent gets the pid back at once and collects the end later with wait4.
 */
#include "tests/support/Spawn.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace Test_Support {

namespace {

void Redirect(const std::string& Path, int Flags, int Target) {
  // O_CLOEXEC applies to this descriptor alone; the copy that dup2 makes on Target stays open
  // across an exec.
  int Fd = open(Path.c_str(), Flags | O_CLOEXEC, 0644);
  if (Fd < 0 || dup2(Fd, Target) < 0) _exit(126);
}

}  // namespace

pid_t Spawn(const std::string& Directory, const std::string& Input_Path,
            const std::string& Output_Path, const std::string& Errors_Path,
            const std::string& Program) {
  const pid_t Pid = Fork_Group_Child();
  if (Pid == 0) {
    if (chdir(Directory.c_str()) != 0) _exit(126);
    Redirect(Input_Path, O_RDONLY, 0);
    Redirect(Output_Path, O_WRONLY | O_CREAT | O_TRUNC, 1);
    Redirect(Errors_Path, O_WRONLY | O_CREAT | O_TRUNC, 2);
    // The chdir above is done, so a relative Directory passed here would be resolved a second
    // time.
    Become(".", Program, {});
  }
  return Pid;
}

Exit_Type Wait_For(pid_t Pid) {
  int Status = 0;
  rusage Usage{};
  while (wait4(Pid, &Status, 0, &Usage) < 0 && errno == EINTR) {
  }
  Exit_Type Exit;
  Exit.Peak_KiB = Usage.ru_maxrss;
  Record_Status(Exit, Status);
  return Exit;
}

Exit_Type Kill_And_Wait(pid_t Pid) {
  kill(-Pid, SIGKILL);
  return Wait_For(Pid);
}

}  // namespace Test_Support
