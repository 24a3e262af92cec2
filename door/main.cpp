// The executable the BBS starts. Arguments are ignored; the exit code is 0 in
// every case, after a failure too.
#include <new>

#include "door/Driver.h"
#include "platform/Console.h"

int main() {
  Console::Start();
  try {
    Vantorix::Main();
  } catch (...) {
  }
  Console::Restore();
  return 0;
}
