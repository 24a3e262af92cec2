// Searching a text file for a string.
#pragma once

#include <cstdint>
#include <string>

namespace FileZN {

// Where Search first occurs in the text of the file named Trim_Right
// (File_Name), its lines joined (line ends are not characters): the position,
// from 1, of the occurrence's first character; 0 when there is none; -1 when
// the file cannot be read. Without Case_Sensitive, a-z and A-Z match each other.
// Memory does not grow with the file.
std::int32_t Scan(const std::string& File_Name, const std::string& Search, bool Case_Sensitive);

// The whole text of the file named Trim_Right (File_Name), its lines joined and
// upper-cased, for callers that test many strings against one file read once.
// False (Text empty) when the file cannot be read.
bool Joined_Text_Upper(const std::string& File_Name, std::string& Text);

}  // namespace FileZN
