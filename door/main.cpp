// The executable the BBS starts. Arguments other than --help and --version
// are ignored; the exit code is 0 in every case, after a failure too.
#include <new>

#include "door/Driver.h"
#include "door/Usage.h"
#include "platform/Console.h"

int main(int Count, char** Arguments) {
  if (Vantorix::Answer_Options(Count, Arguments)) return 0;
  Console::Start();
  try {
    Vantorix::Main();
  } catch (...) {
  }
  Console::Restore();
  return 0;
}
