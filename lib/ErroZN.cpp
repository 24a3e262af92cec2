/*
 * Prints the error line, holds it until Enter, then ends the prompt's line.
 */
#include "lib/ErroZN.h"

#include "lib/ConsZN.h"
#include "platform/Console.h"

namespace ErroZN {

void Report(const std::string& Where, const std::string& Error) {
  Console::Std_Put_Line(Error + " in " + Where + "!");
  ConsZN::Pause("Please press ENTER to continue...");
  Console::Std_Put_Line("");
}

}  // namespace ErroZN
