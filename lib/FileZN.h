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
//
// The purge does not call it: Scan reads the file once for every name sought,
// and the purge seeks the name of every record, so it reads Vantorix.Use once
// for all of them (door/Use_List.h), with the results Scan would give.
std::int32_t Scan(const std::string& File_Name, const std::string& Search, bool Case_Sensitive);

}  // namespace FileZN
