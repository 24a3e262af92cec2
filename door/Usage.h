// The door's command-line options: a SysOp trying `vantorix --help` in a
// board directory must not start a maintenance run there, and neither must
// an option he mistyped.
#pragma once

#include <string>

namespace Vantorix {

enum class Option_Type { NONE, HELP, VERSION, CHECK, UNKNOWN };

// The first argument that begins with "-" decides (Given is set to it):
// --help, --version, --check, or any other, UNKNOWN. Other arguments are no
// options (boards pass node numbers and paths): NONE when there is no option.
Option_Type Option_Of(int Count, const char* const* Arguments, std::string& Given);

// --help's text, or the version, on standard output.
void Put_Help();
void Put_Version();

// For an unknown option: names it, with the usage, on standard error.
void Put_Usage_Error(const std::string& Given);

}  // namespace Vantorix
