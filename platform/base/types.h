// Basic types shared by every family of the platform layer and by the application.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

// Opaque 32-bit handles. 0 is "no handle" everywhere. Each family hands out its own
// handles from a HandleTable (handle_table.h), tagged so that one family never
// mistakes another's handle for its own.
using Handle = std::uint32_t;
using Hwnd = std::uint32_t;     // a window
using Hdc = std::uint32_t;      // a device context
using Hgdiobj = std::uint32_t;  // a brush, pen, font or bitmap
using Hkey = std::uint32_t;     // an open registry key
using Hmodule = std::uint32_t;  // a loaded dynamic library
constexpr Handle kNoHandle = 0;

// Window message parameters. Wide enough for a pointer, though the application only
// ever passes 32-bit values.
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// 0x00BBGGRR, red in the low byte.
using ColorRef = std::uint32_t;
constexpr ColorRef Rgb(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

struct Point {
  std::int32_t x;
  std::int32_t y;
};

// Right and bottom edges are excluded.
struct Rect {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

bool SetRect(Rect* r, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
// Grows (positive) or shrinks (negative) every side; 32-bit wrap-around, no overflow UB.
bool InflateRect(Rect* r, std::int32_t dx, std::int32_t dy);

}  // namespace plat
