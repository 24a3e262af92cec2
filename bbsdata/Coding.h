// Little-endian coding of the BBS's 16- and 32-bit fields: the only place that
// knows the byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Coding {

// The 16-bit value at Bytes[Offset], low byte first. The caller checks the bounds.
inline std::uint16_t Get_16(const std::vector<std::uint8_t>& Bytes, std::size_t Offset) {
  return static_cast<std::uint16_t>(Bytes[Offset] | (Bytes[Offset + 1] << 8));
}

// The 32-bit value at Bytes[Offset], low byte first. The caller checks the bounds.
inline std::uint32_t Get_32(const std::vector<std::uint8_t>& Bytes, std::size_t Offset) {
  return static_cast<std::uint32_t>(Get_16(Bytes, Offset)) |
         (static_cast<std::uint32_t>(Get_16(Bytes, Offset + 2)) << 16);
}

// Appends Value, low byte first.
inline void Put_16(std::vector<std::uint8_t>& Bytes, std::uint16_t Value) {
  Bytes.push_back(static_cast<std::uint8_t>(Value & 0xFF));
  Bytes.push_back(static_cast<std::uint8_t>(Value >> 8));
}

inline void Put_32(std::vector<std::uint8_t>& Bytes, std::uint32_t Value) {
  Put_16(Bytes, static_cast<std::uint16_t>(Value & 0xFFFF));
  Put_16(Bytes, static_cast<std::uint16_t>(Value >> 16));
}

}  // namespace Coding
