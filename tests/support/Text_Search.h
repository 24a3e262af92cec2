// A program's output taken apart: its lines, and how often a text stands in it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace Test_Support {

// The lines of Text, each without its LF; a last line without one counts too.
inline std::vector<std::string> Lines_Of(const std::string& Text) {
  std::vector<std::string> Lines;
  std::istringstream In(Text);
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  return Lines;
}

// How many times Part stands in Text, overlapping ones counted.
inline int Count_Of(const std::string& Text, const std::string& Part) {
  int Found = 0;
  for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1)) ++Found;
  return Found;
}

}  // namespace Test_Support
