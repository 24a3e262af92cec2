// String utilities. Strings are indexed from 1 in these operations' results;
// NUL marks an empty position.
#pragma once

#include <cstdint>
#include <string>

namespace StriZN {

// Exactly Width characters; decimal whatever Base; see the image rules.
std::string Image(std::int32_t Number, int Width, int Base = 10, bool Signed = false,
                  bool Zero_Fill = true);

bool Is_Integer(const std::string& S, std::int32_t Lo, std::int32_t Hi);

// Index (from 1) of the first Search_Char at or after Start; 0 when none.
int Locate(char Search_Char, const std::string& In_Str, int Start);

// Index (from 1) where Hunted_Str first begins at or after Start;
// In_Str.size() + 1 when nowhere.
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
