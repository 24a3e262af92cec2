// Real numbers: their images with a minimum layout that widens as needed, and
// the reading of a real literal from text.
#pragma once

#include <string>

#include "platform/Files.h"

namespace FloaZND {

// Item rounded to Aft digits (at least 1) after the point (the exact binary
// value, an exact half to even, as the C library rounds), right-justified in
// Fore + Aft + 1 characters, or in more when the integer part needs them: Fore
// is the minimum number of positions before the point, sign included. A value
// that rounds to zero has no sign. With Exp > 0 the form is d.dddE+ee, the
// exponent field (sign included) at least Exp characters. Range_Error_Type for
// a negative Fore, Aft or Exp and for a value that is not a finite number.
std::string Image(double Item, int Fore, int Aft, int Exp);

void Put(double Item, int Fore, int Aft, int Exp);
void Put_Line(double Item, int Fore, int Aft, int Exp);

// The same layout on a text file, no line end.
void Put(Files::Output_Type& File, double Item, int Fore, int Aft, int Exp);

// After leading blanks (and tabs), the real literal at the start of From: an
// optional sign, digits, a point, digits, and an optional exponent (E or e, an
// optional sign, digits); no underscores. The longest text that could begin
// such a literal is taken, and must be one. Last is the 1-based index of its
// last character. Data_Error_Type when there is no such literal (a bare "2"),
// or its value lies outside the range of double; a value too small to be told
// from zero reads as zero.
void Get(const std::string& From, double& Item, int& Last);

}  // namespace FloaZND
