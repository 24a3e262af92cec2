// String utilities. Strings are indexed from 1 in these operations' results;
// NUL marks an empty position.
//
// Image, both Locate forms and Merge report any failure inside them with
// ErroZN::Report ("Unknown error in <name>!" and the pause) and then raise the
// same failure again.
#pragma once

#include <cstdint>
#include <string>

namespace StriZN {

// Exactly Width characters; decimal whatever Base. The magnitude's digits stand
// right-aligned (their leading ones cut off when they do not fit); with Signed
// the leftmost position is "+" or "-", without it no sign is shown at all;
// Zero_Fill turns the blanks into zeros. A Width outside 1..32767 is a
// Range_Error_Type, raised without the report.
std::string Image(std::int32_t Number, int Width, int Base = 10, bool Signed = false,
                  bool Zero_Fill = true);

// True when S is an integer literal within Lo..Hi made only of "+-0123456789"
// (no blanks). Never fails.
bool Is_Integer(const std::string& S, std::int32_t Lo, std::int32_t Hi);

// Index (from 1) of the first Search_Char at or after Start; 0 when none.
// A Start below 1 is a reported Range_Error_Type.
int Locate(char Search_Char, const std::string& In_Str, int Start);

// Index (from 1) where Hunted_Str first begins at or after Start, only matches
// lying wholly inside In_Str counting; In_Str.size() + 1 when nowhere.
// A Start below 1 is a reported Range_Error_Type.
int Locate(const std::string& Hunted_Str, const std::string& In_Str, int Start);

// Both strings start at index 1: the result is as long as the longer; Top's
// non-NUL characters cover Bottom's.
std::string Merge(const std::string& Top, const std::string& Bottom);

// Position I of the result is S(I + N), NUL where that lies outside S.
std::string Shift(const std::string& S, int N);

// Without trailing blanks, HTs and NULs.
std::string Trim_Right(const std::string& S);

// Only a-z change, to A-Z.
std::string Upper_Case(const std::string& S);

}  // namespace StriZN
