// The SysOp's list of current files, Vantorix.Use, read once for a whole purge.
//
// A record stays when its 12-character name (blank-padded, as a walk gives it)
// occurs anywhere in the list's text, case ignored, the lines joined (line ends
// are not characters): exactly what FileZN::Scan of that name would find, for
// every name at the cost of one reading.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vantorix {

constexpr int Record_Name_Width = 12;  // an 8.3 name, blank-padded as the walks give it

struct Use_List_Type {
  // Upper-cased name -> position (from 1) of its first occurrence in the text.
  std::unordered_map<std::string, std::int64_t> Found;
  // No failure came before the end of the text, or before every name was found
  // (the reading stops there): a name not found is then not in the text.
  bool Complete = false;
};

// Reads List_Name once, looking for each of Names (12 characters each; a name
// of another width is a Range_Error_Type). Never fails on the list itself: a
// list that cannot be opened or read leaves Complete False, and only the names
// found before the failure are found.
void Read_Use_List(const std::string& List_Name, const std::vector<std::string>& Names,
                   Use_List_Type& List);

// What FileZN::Scan (List_Name, Name, False) gives for one of those names: its
// position, 0 when the text does not hold it, -1 when the list was not readable
// as far as Scan would have read.
std::int64_t Scan_Result(const Use_List_Type& List, const std::string& Name);

}  // namespace Vantorix
