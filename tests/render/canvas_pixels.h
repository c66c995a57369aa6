// Reading the Canvas back in tests: single pixels as colour references and the box of
// everything in an area that is not the area's background.
#pragma once
#include <cairo.h>

#include <cstdint>

#include "platform/base/types.h"
#include "platform/draw/surface.h"
#include "render/drawing_kit.h"

namespace render_test {

// The colour of a surface pixel (CAIRO_FORMAT_RGB24 or ARGB32) as 0x00BBGGRR.
inline plat::ColorRef SurfacePixel(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

inline plat::ColorRef CanvasPixel(plat::Hdc canvas, int x, int y) {
  return SurfacePixel(plat::DCSurface(canvas), x, y);
}

// The smallest rectangle holding every pixel of `area` that differs from `background`;
// an empty rectangle (all zero) when there is none.
inline plat::Rect InkBox(plat::Hdc canvas, const plat::Rect& area, plat::ColorRef background) {
  plat::Rect box{0, 0, 0, 0};
  bool any = false;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (CanvasPixel(canvas, x, y) == background) continue;
      if (!any) {
        box = {x, y, x + 1, y + 1};
        any = true;
      }
      if (x < box.left) box.left = x;
      if (x >= box.right) box.right = x + 1;
      if (y < box.top) box.top = y;
      if (y >= box.bottom) box.bottom = y + 1;
    }
  }
  return box;
}

// Pixels of `area` exactly of `color`.
inline int CountPixels(plat::Hdc canvas, const plat::Rect& area, plat::ColorRef color) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) count += CanvasPixel(canvas, x, y) == color;
  }
  return count;
}

}  // namespace render_test

namespace render_test {

// The smallest rectangle holding every pixel of `area` that is exactly `color`.
inline plat::Rect ColorBox(plat::Hdc canvas, const plat::Rect& area, plat::ColorRef color) {
  plat::Rect box{0, 0, 0, 0};
  bool any = false;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (CanvasPixel(canvas, x, y) != color) continue;
      if (!any) box = {x, y, x + 1, y + 1};
      any = true;
      if (x < box.left) box.left = x;
      if (x >= box.right) box.right = x + 1;
      if (y < box.top) box.top = y;
      if (y >= box.bottom) box.bottom = y + 1;
    }
  }
  return box;
}

}  // namespace render_test
