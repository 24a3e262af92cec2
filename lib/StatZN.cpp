/*
 * Words two kinds of failure note for the console: one returns at once, the other ends in a pause.
 */
#include "lib/StatZN.h"

#include "lib/ConsZND.h"
#include "lib/TextZND.h"

namespace StatZN {

void Report_Exception(const std::string& Where, const std::string& Name) {
  TextZND::Put_Line(Name + " exception raised in " + Where + "!");
}

void Warn(const std::string& Error) {
  TextZND::New_Line(1);
  ConsZND::Pause("Warning:  error \"" + Error + "\" has occured!");
}

}  // namespace StatZN
