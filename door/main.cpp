// The executable the BBS starts. Arguments other than --help and --version
// are ignored; the exit code is 0, but 1 for a maintenance run that did not
// complete.
#include <new>

#include "door/Driver.h"
#include "door/Usage.h"
#include "platform/Console.h"

int main(int Count, char** Arguments) {
  if (Vantorix::Answer_Options(Count, Arguments)) return 0;
  Console::Start();
  int Status = 1;
  try {
    Status = Vantorix::Main();
  } catch (...) {
  }
  Console::Restore();
  return Status;
}
