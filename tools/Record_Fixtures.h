// The lines of the evaluation records (FileUser\ files) as the door writes
// them: a user's name in 25 columns, his U and D flags and his vote.
#pragma once

#include <string>

#include "tools/Text_Fixtures.h"

namespace Board_Fixtures {

// Name in the 25 columns of a record line's name field.
inline std::string Name_Field(const std::string& Name) { return Pad(Name, 25); }

// A 28-column record line: the name field, the U (uploaded) and D
// (downloaded) flags, each a blank when not set, and the vote (Y, N, A, or a
// blank for none).
inline std::string Entry(const std::string& Name, char Up, char Down, char Vote = ' ') {
  return Name_Field(Name) + Up + Down + Vote;
}

// A record of Yes + No votes of distinct downloaders, "USER 0" on, each line
// 28 columns: the Yes votes (Yes_Vote) first, then the No votes.
inline std::string Votes(int Yes, int No, char Yes_Vote = 'Y') {
  std::string Text;
  for (int I = 0; I < Yes + No; ++I)
    Text += Entry("USER " + std::to_string(I), ' ', 'D', I < Yes ? Yes_Vote : 'N') + "\r\n";
  return Text;
}

}  // namespace Board_Fixtures
