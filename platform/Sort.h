// The sort filter, done in process: no shell, no child process.
#pragma once

#include <string>

#include "platform/Dos_Error.h"

namespace Sort {

// Sorts the lines of the text file In into the text file Out, descending, the
// result byte-identical to LC_ALL=C sort -r (Key_Column 1) or
// LC_ALL=C sort -r -k1.<Key_Column> run on In: lines compared by their bytes
// from Key_Column to the end of the line, lines with equal keys by their whole
// text, descending. Each line is compared with the CR of its CR LF, as that
// filter, which splits at LF only, sees it. Out is replaced atomically: OK when
// it was written; otherwise the literal of the failure (an unreadable In, a
// failed write), and Out is left as it was.
DOS_Error_Type Sort_File(const std::string& In, const std::string& Out, int Key_Column);

}  // namespace Sort
