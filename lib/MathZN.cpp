#include "lib/MathZN.h"

#include <cmath>

#include "platform/Failures.h"

namespace MathZN {

std::int16_t Characteristic(double X) {
  if (!(X < 32768.0 && X > -32769.0)) throw Range_Error_Type("MathZN.Characteristic: out of range");
  double Whole = std::floor(X);
  if (X < 0.0) {
    double Fraction = X - Whole;  // exact for these magnitudes
    if (Fraction > 0.5 || (Fraction == 0.5 && std::fmod(Whole, 2.0) != 0.0)) Whole += 1.0;
    // -32768.6 rounds to -32769, which no 16-bit integer holds.
    if (Whole < -32768.0) throw Range_Error_Type("MathZN.Characteristic: out of range");
  }
  return static_cast<std::int16_t>(Whole);
}

}  // namespace MathZN
