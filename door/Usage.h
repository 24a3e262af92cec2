// The door's only command-line options: a SysOp trying `vantorix --help` in
// a board directory must not start a maintenance run there.
#pragma once

namespace Vantorix {

// True when an argument is --help or --version (the first one decides): its
// text is then printed on standard output, and the program ends with 0
// without touching the console or a file. Every other argument is ignored.
bool Answer_Options(int Count, const char* const* Arguments);

}  // namespace Vantorix
