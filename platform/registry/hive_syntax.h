// What reading and writing a hive file share: the value types it spells out and the
// ASCII case rule of its names and keywords.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat::hive {

constexpr std::uint32_t kTypeString = 1;
constexpr std::uint32_t kTypeBinary = 3;
constexpr std::uint32_t kTypeDword = 4;
constexpr std::size_t kHexWrapColumn = 76;  // long hex lists continue on the next line

inline char ToLowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace plat::hive
