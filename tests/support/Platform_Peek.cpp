#include "tests/support/Platform_Peek.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/Directory.h"

namespace Test_Support {

std::string Host_Path(const std::string& Dos_Name) {
  std::string Dos_Directory, Leaf;
  Directory::Split(Dos_Name, Dos_Directory, Leaf);
  Directory::Missing_Type Why;
  Directory_Type* Dir = Directory::If_There(Dos_Directory, Why);
  if (!Dir) {
    std::string Spelt = Dos_Name;
    for (char& Letter : Spelt)
      if (Letter == '\\') Letter = '/';
    return Spelt;
  }
  if (Leaf.empty()) return Dir->Host + "/";
  // Opened as the program opens a file, the name is found again where the
  // index held one whose file has gone; the link itself, where it is one.
  std::string Real;
  const int Fd = Directory::Open(*Dir, Leaf, O_PATH | O_NOFOLLOW | O_CLOEXEC, Real);
  if (Fd < 0) return Directory::Host_Of(*Dir, Leaf);
  close(Fd);
  return Directory::Host_Of(*Dir, Real);
}

}  // namespace Test_Support
