/*
 * Builds fixed-width number fields, checks integer texts, and searches, overlays, shifts and trims
 * strings, translating between the callers' 1-based positions and the 0-based ones of std::string.
 * No function keeps state between calls. A standard exception inside a guarded function is shown
 * and raised again, while Is_Integer turns it into false.
 */
#include "lib/StriZN.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "lib/CharZN.h"
#include "lib/ErroZN.h"
#include "platform/Failures.h"
#include "platform/Numbers.h"

namespace StriZN {

namespace {

// The guarded operations show an unexpected failure on the console before
// passing it on unchanged.
[[noreturn]] void Report_And_Rethrow(const std::string& Where) {
  ErroZN::Report(Where, "Unknown error");
  // A bare throw raises the exception now being handled, so this function may be called only from
  // inside a catch block.
  throw;
}

// The explicit length is needed because the set begins with NUL, which would otherwise end it at
// once.
constexpr std::string_view Blank_Set("\0\t ", 3);
constexpr std::string_view Integer_Characters = "+-0123456789";

}  // namespace

std::string Image(std::int32_t Number, int Width, int /*Base*/, bool Signed, bool Zero_Fill) {
  if (Width < 1 || Width > 32767) throw Range_Error_Type("StriZN.Image: width out of range");
  try {
    std::int64_t Magnitude = std::llabs(static_cast<std::int64_t>(Number));
    std::string Digits = std::to_string(Magnitude);
    // One position beyond the digits is reserved for the sign, so Field[0] never holds a digit.
    // Image(-42, 5, 10, true, true) goes from "   42" to "-  42" to "-0042".
    std::size_t L = Digits.size() + 1;
    std::size_t W = std::max(static_cast<std::size_t>(Width), L);
    std::string Field(W, ' ');
    Field.replace(W - Digits.size(), Digits.size(), Digits);
    if (Signed) Field[0] = Number < 0 ? '-' : '+';
    if (Zero_Fill) {
      for (char& C : Field) {
        if (C == ' ') C = '0';
      }
    }
    // Keeps the rightmost Width characters: 1234 in Width 2 is laid out as "01234" and returned as
    // "34".
    return Field.substr(W - static_cast<std::size_t>(Width));
  } catch (const std::exception&) {
    Report_And_Rethrow("StriZN.Image ( long_integer )");
  }
}

bool Is_Integer(const std::string& S, std::int32_t Lo, std::int32_t Hi) {
  try {
    std::int64_t Value = 0;
    if (!Numbers::Integer_Value(S, Value)) return false;
    if (Value < Lo || Value > Hi) return false;
    // Whatever else the conversion may accept, a blank or other foreign character makes the answer
    // false.
    return S.find_first_not_of(Integer_Characters) == std::string::npos;
  } catch (const std::exception&) {
    return false;
  }
}

int Locate(char Search_Char, const std::string& In_Str, int Start) {
  try {
    if (Start < 1) throw Range_Error_Type("StriZN.Locate: start before the first index");
    for (std::size_t I = static_cast<std::size_t>(Start) - 1; I < In_Str.size(); ++I) {
      if (In_Str[I] == Search_Char) return static_cast<int>(I + 1);
    }
    return 0;
  } catch (const std::exception&) {
    Report_And_Rethrow("StriZN.Locate ( Search_Char )");
  }
}

int Locate(const std::string& Hunted_Str, const std::string& In_Str, int Start) {
  try {
    if (Start < 1) throw Range_Error_Type("StriZN.Locate: start before the first index");
    int None = static_cast<int>(In_Str.size()) + 1;
    std::size_t From = static_cast<std::size_t>(Start) - 1;
    // Start may be one past the end. An empty Hunted_Str found there gives the same number as
    // None.
    if (From > In_Str.size()) return None;
    std::size_t Found = In_Str.find(Hunted_Str, From);
    return Found == std::string::npos ? None : static_cast<int>(Found + 1);
  } catch (const std::exception&) {
    Report_And_Rethrow("StriZN.Locate ( Hunted_Str )");
  }
}

std::string Merge(const std::string& Top, const std::string& Bottom) {
  try {
    std::string Result = Bottom;
    if (Result.size() < Top.size()) Result.resize(Top.size(), '\0');
    for (std::size_t I = 0; I < Top.size(); ++I) {
      // A NUL in Top lets Bottom show through: "A", NUL, "C" over "wxyz" gives "AxCz".
      if (Top[I] != '\0') Result[I] = Top[I];
    }
    return Result;
  } catch (const std::exception&) {
    Report_And_Rethrow("StriZN.Merge");
  }
}

std::string Shift(const std::string& S, int N) {
  std::string Result(S.size(), '\0');
  const std::int64_t Size = static_cast<std::int64_t>(S.size());
  for (std::int64_t I = 0; I < Size; ++I) {
    // The 64-bit sum cannot overflow for large N. With "ABCD", N = 1 gives "BCD" and a NUL, N = -1
    // a NUL and "ABC".
    std::int64_t From = I + N;
    if (From >= 0 && From < Size) {
      Result[static_cast<std::size_t>(I)] = S[static_cast<std::size_t>(From)];
    }
  }
  return Result;
}

std::string Trim_Right(const std::string& S) {
  std::size_t Last = S.find_last_not_of(Blank_Set);
  return Last == std::string::npos ? std::string() : S.substr(0, Last + 1);
}

std::string Upper_Case(const std::string& S) {
  std::string Result = S;
  for (char& C : Result) C = CharZN::Upper_Case(C);
  return Result;
}

}  // namespace StriZN
