// The listing of every file of every area, sorted by rating.
#pragma once

namespace AllFiles {

// Writes AllFiles.Txt; handles its own failures and always returns.
void Generate();

}  // namespace AllFiles
