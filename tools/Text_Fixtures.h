// Plain text helpers of the board builders, the board makers and the tests:
// fixed-width fields, trimmed and lower-cased lines, two-digit numbers and
// the CR LF lines of the board's text files.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace Board_Fixtures {

// Text in a field of Width columns: cut there, or filled up with blanks.
inline std::string Pad(std::string Text, std::size_t Width) {
  Text.resize(Width, ' ');
  return Text;
}

// Line without its trailing blanks.
inline std::string Trimmed(std::string Line) {
  while (!Line.empty() && Line.back() == ' ') Line.pop_back();
  return Line;
}

// Text with its ASCII capitals in lower case; every other byte as it is.
inline std::string Lower(std::string Text) {
  for (char& C : Text)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Text;
}

// The last two decimal digits of Value: "07" for 7, "26" for 2026.
inline std::string Two_Digits(unsigned Value) {
  char Text[8];
  std::snprintf(Text, sizeof Text, "%02u", Value % 100);
  return Text;
}

// The text of a file of Lines, each ended by CR LF.
inline std::string Crlf_Lines(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& Line : Lines) Text += Line + "\r\n";
  return Text;
}

}  // namespace Board_Fixtures
