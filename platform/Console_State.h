// Private to the console (Console.cpp, Console_Output.cpp) and the clock's
// delay: what they share. Their time and their waits are the clock's
// (Clock::Calls).
#pragma once

#include <signal.h>

#include <cstdint>
#include <string>

namespace Console::State {

// Counts SIGHUP and SIGTERM; nothing else happens in signal context. A wait
// notes the count when it begins: a signal during it ends it.
extern volatile sig_atomic_t Hang_Ups;

// Output made no progress for the stall limit: the caller is gone.
extern bool Output_Stalled;

// How long output may wait without progress: a minute; once the caller hung
// up, a second (the board gives the door only seconds).
std::int64_t Stall_Limit_Ns();

// The timer (SIGALRM, which only interrupts) that lets a blocked write or
// drain see a hang-up or the stall limit in time: it ticks sixty times in
// Limit_Ns, until Stop_Ticks.
void Start_Ticks(std::int64_t Limit_Ns);
void Stop_Ticks();

// SIGHUP and SIGTERM blocked, so that one arriving just before a wait is not
// missed: the wait (ppoll) lets them through with While_Waiting as its mask,
// and Unblock_Hang_Ups puts Before back.
struct Hang_Up_Mask_Type {
  sigset_t Before;
  sigset_t While_Waiting;
};
void Block_Hang_Ups(Hang_Up_Mask_Type& Mask);
void Unblock_Hang_Ups(const Hang_Up_Mask_Type& Mask);

// The text written since the last line end: what a warning shows again after it.
extern std::string Current_Line;

// Drops the output not yet written and what is known of it (Reset).
void Forget_Output();

}  // namespace Console::State
