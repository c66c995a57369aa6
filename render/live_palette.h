// The live view's colours: one per contact identifier from a fixed palette of twelve
// well-separated colours (none of them the white background or the black marks).
#pragma once
#include <cstdint>

#include "platform/base/types.h"

constexpr std::uint32_t kLivePaletteSize = 12;
// 0x00BBGGRR.
constexpr plat::ColorRef kLivePalette[kLivePaletteSize] = {
    0x4B19E6,  // red
    0x4BB43C,  // green
    0xD86343,  // blue
    0x3182F5,  // orange
    0xB41E91,  // purple
    0xF4D442,  // cyan
    0xE632F0,  // magenta
    0x999946,  // teal
    0x24639A,  // brown
    0x000080,  // maroon
    0x008080,  // olive
    0x750000,  // navy
};

constexpr std::uint32_t LivePaletteIndex(std::uint32_t id) {
  return id % kLivePaletteSize;
}
constexpr plat::ColorRef LiveContactColor(std::uint32_t id) {
  return kLivePalette[LivePaletteIndex(id)];
}
