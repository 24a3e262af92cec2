// Math helpers.
#pragma once

#include <cstdint>

namespace MathZN {

// The whole part of X: the largest integer not above X for X >= 0, the
// nearest integer (halves to even) for X < 0. Range_Error_Type when X is not
// below 32768.0, not above -32769.0, NaN, or rounds below -32768.
std::int16_t Characteristic(double X);

}  // namespace MathZN
