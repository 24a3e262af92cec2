// Programs started on files, several at once: for tests that run nodes side
// by side or kill a run at a moment of their choosing.
//
//   pid_t Pid = Test_Support::Spawn("node1", "node1.in", "node1.out");
//   ...                                   // others run meanwhile
//   Test_Support::Exit_Type End = Test_Support::Wait_For(Pid);
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/Runner.h"

namespace Test_Support {

// Starts Program (the door by default) in Directory, in its own process group,
// with fd 0 reading Input_Path and fds 1 and 2 writing Output_Path and
// Errors_Path (both created or truncated). Paths are taken as they are, so
// make them absolute or relative to Directory.
pid_t Spawn(const std::string& Directory, const std::string& Input_Path,
            const std::string& Output_Path, const std::string& Errors_Path,
            const std::string& Program = In_Process_Door);

// Waits for the child to end (retrying on EINTR) and says how, with its peak memory.
Exit_Type Wait_For(pid_t Pid);

// SIGKILL to the child's process group, then waits for it.
Exit_Type Kill_And_Wait(pid_t Pid);

}  // namespace Test_Support
