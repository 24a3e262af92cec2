// The platform's conversions between numbers and text.
#pragma once

#include <cstdint>
#include <string>

namespace Numbers {

// An integer literal: blanks around it allowed, an optional sign, decimal
// digits; nothing else. False when Text is not one or its value does not fit
// 64 bits; callers check their own ranges.
bool Integer_Value(const std::string& Text, std::int64_t& Value);

// The standard integer image: a blank or "-", then the digits (" 0", "-7").
std::string Img(std::int64_t Value);

}  // namespace Numbers
