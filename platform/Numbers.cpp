/*
 * Parses decimal text into 64-bit integers and formats them back, checking for overflow before
 * each digit is added.
 */
#include "platform/Numbers.h"

#include <limits>

namespace Numbers {

bool Integer_Value(const std::string& Text, std::int64_t& Value) {
  std::size_t First = Text.find_first_not_of(' ');
  if (First == std::string::npos) return false;
  std::size_t Last = Text.find_last_not_of(' ');
  bool Negative = false;
  std::size_t I = First;
  if (Text[I] == '+' || Text[I] == '-') {
    Negative = Text[I] == '-';
    ++I;
  }
  if (I > Last) return false;
  // Accumulate negatively so that the most negative value fits.
  std::int64_t Result = 0;
  const std::int64_t Min = std::numeric_limits<std::int64_t>::min();
  for (; I <= Last; ++I) {
    char C = Text[I];
    if (C < '0' || C > '9') return false;
    int Digit = C - '0';
    // The quotient rounds toward zero: after -922337203685477580 a digit 8 fits and gives the
    // minimum, while 9 makes the limit -922337203685477579 and is refused.
    if (Result < (Min + Digit) / 10) return false;
    Result = Result * 10 - Digit;
  }
  if (!Negative) {
    // The minimum has no positive counterpart, so 9223372036854775808 fails without a minus.
    if (Result == Min) return false;
    Result = -Result;
  }
  Value = Result;
  return true;
}

std::string Img(std::int64_t Value) {
  std::string Digits = std::to_string(Value);
  return Value < 0 ? Digits : " " + Digits;
}

}  // namespace Numbers
