// The sort filter, done in process: no shell, no child process.
#pragma once

#include <string>

namespace Sort {

// The lines of the text file In sorted, descending, as the text of a file,
// byte-identical to what LC_ALL=C sort -r (Key_Column 1) or
// LC_ALL=C sort -r -k1.<Key_Column> writes for In: lines compared by their
// bytes from Key_Column to the end of the line, lines with equal keys by
// their whole text, descending. Each line is compared with the CR of its
// CR LF, as that filter, which splits at LF only, sees it. A failure to read
// In is raised.
std::string Sorted_Lines(const std::string& In, int Key_Column);

}  // namespace Sort
