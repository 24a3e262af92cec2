// Atomic replacement of a file by new content, through a work file unique to
// the process, so that there is no moment at which the old file is missing.
#pragma once

#include <string>

namespace Work_Files {

// Writes Content (bytes, line ends included) to a work file beside the
// directory that holds Dos_Name (never inside it, so that a walk of that
// directory cannot see it) and renames it over Dos_Name. With Sync the work
// file is synced before the rename and the directory after it. On failure the
// old file is untouched, the work file removed, and a Failure_Type names the
// DOS error.
void Replace_Text(const std::string& Dos_Name, const std::string& Content, bool Sync);

}  // namespace Work_Files
