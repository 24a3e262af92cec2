/*
 * Words failure notes for the console: one kind is written as a plain line, the other follows an
 * empty line as a pause prompt.
 */
#include "lib/StatZN.h"

#include "lib/ConsZND.h"
#include "lib/TextZND.h"

namespace StatZN {

std::string Exception_Text(const std::string& Where, const std::string& Name) {
  return Name + " exception raised in " + Where + "!";
}

void Report_Exception(const std::string& Where, const std::string& Name) {
  TextZND::Put_Line(Exception_Text(Where, Name));
}

void Warn(const std::string& Error) {
  TextZND::New_Line(1);
  ConsZND::Pause("Warning:  error \"" + Error + "\" has occured!");
}

}  // namespace StatZN
