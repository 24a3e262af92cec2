/*
 * Prompts on standard output, then discards one line of input.
 */
#include "lib/ConsZN.h"

#include "platform/Console.h"

namespace ConsZN {

void Pause(const std::string& Prompt) {
  Console::Std_Put(Prompt);
  Console::Std_Get_Line();
}

}  // namespace ConsZN
