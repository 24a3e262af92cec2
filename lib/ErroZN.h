// Reports an error that a library routine met, on the standard text output,
// and waits for Enter.
#pragma once

#include <string>

namespace ErroZN {

enum class Error_Type {
  OK, ERROR, ERROR_CONSTRAINT, ERROR_FILE_CLOSE, ERROR_FILE_GET_LINE, ERROR_FILE_OPEN,
  ERROR_UNKNOWN_COMMAND
};

// "<Error> in <Where>!", the pause, then a line end.
void Report(const std::string& Where, const std::string& Error);

}  // namespace ErroZN
