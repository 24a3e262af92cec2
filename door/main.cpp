// The executable the BBS starts. --help, --version and --check answer and
// touch nothing; any other argument that begins with "-" is refused with 2
// (a mistyped option must not start a run); other arguments are ignored. The
// door's exit code is 0, but 1 for a maintenance run that did not complete.
#include <new>
#include <string>

#include "door/Check.h"
#include "door/Driver.h"
#include "door/Usage.h"
#include "platform/Console.h"

int main(int Count, char** Arguments) {
  std::string Given;
  switch (Vantorix::Option_Of(Count, Arguments, Given)) {
    case Vantorix::Option_Type::HELP:
      Vantorix::Put_Help();
      return 0;
    case Vantorix::Option_Type::VERSION:
      Vantorix::Put_Version();
      return 0;
    case Vantorix::Option_Type::CHECK:
      return Vantorix::Check();
    case Vantorix::Option_Type::UNKNOWN:
      Vantorix::Put_Usage_Error(Given);
      return 2;
    case Vantorix::Option_Type::NONE:
      break;
  }
  Console::Start();
  int Status = 1;
  try {
    Status = Vantorix::Main();
  } catch (...) {
  }
  Console::Restore();
  return Status;
}
