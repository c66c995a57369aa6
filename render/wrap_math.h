// 32-bit coordinate arithmetic that wraps around like the device's registers instead of
// overflowing: gesture arguments and settings are taken as they come, so sums of them
// can pass the 32-bit range.
#pragma once
#include <cstdint>

inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
