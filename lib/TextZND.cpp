#include "lib/TextZND.h"

#include <algorithm>

#include "platform/Console.h"
#include "platform/Directory.h"

namespace TextZND {

void Put(char Item) { Console::Write(std::string(1, Item)); }

void Put(const std::string& Item) {
  if (!Item.empty()) Console::Write(Item);
}

std::string Line(const std::string& Item) { return Item + "\n\r"; }

void Put_Line(const std::string& Item) { Console::Write(Line(Item)); }

void New_Line(int Count) {
  for (int I = 0; I < Count; ++I) Put_Line("");
}

void Get_Line(std::string& Item, int& Last) {
  std::string Typed = Console::Read_Line(static_cast<int>(Item.size()));
  // While the caller typed, a directory may have been renamed or unmounted.
  Directory::Look_Again();
  std::size_t N = std::min(Typed.size(), Item.empty() ? 0 : Item.size() - 1);
  Item.replace(0, N, Typed, 0, N);
  Last = static_cast<int>(N);
  // The echoed Enter was a bare CR; this puts the cursor on the next line.
  New_Line(1);
}

}  // namespace TextZND
