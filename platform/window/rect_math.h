// Small rectangle helpers for the window system. Edges are compared, never added, so any
// 32-bit coordinates are safe; offsets that may leave 32 bits are done in 64 bits.
#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/base/types.h"

namespace plat {

inline bool RectEmpty(const Rect& r) {
  return r.left >= r.right || r.top >= r.bottom;
}

inline Rect RectIntersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (RectEmpty(r)) return Rect{0, 0, 0, 0};
  return r;
}

inline Rect RectUnion(const Rect& a, const Rect& b) {
  if (RectEmpty(a)) return b;
  if (RectEmpty(b)) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

inline bool RectContains(const Rect& r, std::int32_t x, std::int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// 32-bit wrap-around, done unsigned.
inline std::int32_t WrapAdd32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapSub32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// A rectangle in 64-bit coordinates, for positions on a surface that may lie far outside.
struct Area {
  std::int64_t left, top, right, bottom;
};

inline Area AreaIntersect(const Area& a, const Area& b) {
  Area r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return Area{0, 0, 0, 0};
  return r;
}

inline bool AreaEmpty(const Area& a) {
  return a.left >= a.right || a.top >= a.bottom;
}

}  // namespace plat
