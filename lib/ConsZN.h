// The pause on the platform's standard text output and input (lines end CR LF).
#pragma once

#include <string>

namespace ConsZN {

// Writes Prompt (no line end) and waits for one line of standard text input.
// Writes no line end of its own; returns at once when the caller is gone.
void Pause(const std::string& Prompt);

}  // namespace ConsZN
