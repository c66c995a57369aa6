// Pixel copies between 32-bit image surfaces (RGB24 or ARGB32), clipped on both sides:
// the composition of the screen and the client snapshots.
#pragma once
#include <cairo.h>

#include <cstdint>

#include "platform/window/rect_math.h"

namespace plat {

// Copies `src` with its (0, 0) placed at (x, y) of `dst`, only where it falls inside
// `clip` (dst coordinates) and inside `dst`.
void CopySurfaceArea(cairo_surface_t* dst, const Area& clip, cairo_surface_t* src, std::int64_t x,
                     std::int64_t y);
// Sets every pixel of `surface` to `pixel` (0x00RRGGBB).
void FillSurface(cairo_surface_t* surface, std::uint32_t pixel);

}  // namespace plat
