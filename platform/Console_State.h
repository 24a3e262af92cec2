// Private to the console (Console.cpp, Console_Output.cpp): what its two
// halves share.
#pragma once

#include <signal.h>

#include <cstdint>
#include <string>

namespace Console::State {

// Set by the SIGHUP/SIGTERM handler; nothing else happens in signal context.
extern volatile sig_atomic_t Hung_Up;
// Set by SIGALRM, the timer of a write that may block.
extern volatile sig_atomic_t Alarm;

// Output made no progress for the stall limit: the caller is gone.
extern bool Output_Stalled;

std::int64_t Now_Ns();  // monotonic

// The text written since the last line end: what a warning shows again after it.
extern std::string Current_Line;

// Drops the output not yet written and what is known of it (Reset).
void Forget_Output();

}  // namespace Console::State
