// Status enumeration and the one-line failure notes of the library and the door.
#pragma once

#include <string>

namespace StatZN {

enum class Status_Type {
  STATUS_OK, STATUS_ERROR, STATUS_ERROR_CONSTRAINT, STATUS_ERROR_FILE_CLOSE,
  STATUS_ERROR_FILE_GET_LINE, STATUS_ERROR_FILE_OPEN, STATUS_ERROR_UNKNOWN_COMMAND
};

// "<Name> exception raised in <Where>!" through TextZND; does not wait.
void Report_Exception(const std::string& Where, const std::string& Name);
// Its text.
std::string Exception_Text(const std::string& Where, const std::string& Name);

// An empty line, then the pause with the prompt
// Warning:  error "<Error>" has occured!
void Warn(const std::string& Error);

}  // namespace StatZN
