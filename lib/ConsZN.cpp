#include "lib/ConsZN.h"

#include "platform/Console.h"
#include "platform/Directory.h"

namespace ConsZN {

void Pause(const std::string& Prompt) {
  Console::Std_Put(Prompt);
  Console::Std_Get_Line();
  // While the caller was away, a directory may have been renamed or unmounted.
  Directory::Look_Again();
}

}  // namespace ConsZN
