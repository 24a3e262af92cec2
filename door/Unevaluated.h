// Option 2: the files that the caller downloaded and has not yet rated.
#pragma once

#include <string>

namespace Vantorix {

// Walks FileUser\ and lists every record in which Caller_Name (trimmed, upper
// case) has a download and no Y, N or A vote; Selected_File (12 characters)
// ends as the last record listed, or as NULs. A key pressed during the walk
// stops it after the record in progress and stays waiting.
void List_Unevaluated(const std::string& Caller_Name, std::string& Selected_File);

}  // namespace Vantorix
