// A memory context with a bitmap of its own, and pixel reads, for the drawing tests.
#pragma once
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/draw/draw.h"
#include "platform/draw/surface.h"

namespace draw_test {

inline plat::ColorRef PixelToColor(std::uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// The colour of pixel (x, y) of a surface.
inline plat::ColorRef SurfacePixel(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  return PixelToColor(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x]);
}

// A w x h canvas, cleared to `background`, as a memory context.
class MemCanvas {
 public:
  MemCanvas(int w, int h, plat::ColorRef background = 0xFFFFFF) : w_(w), h_(h) {
    dc_ = plat::CreateCompatibleDC(0);
    bitmap_ = plat::CreateCompatibleBitmap(dc_, w, h);
    original_ = plat::SelectObject(dc_, bitmap_);
    Clear(background);
  }
  ~MemCanvas() {
    plat::SelectObject(dc_, original_);
    plat::DeleteObject(bitmap_);
    plat::DeleteDC(dc_);
  }
  MemCanvas(const MemCanvas&) = delete;
  MemCanvas& operator=(const MemCanvas&) = delete;

  plat::Hdc dc() const { return dc_; }
  plat::Hgdiobj bitmap() const { return bitmap_; }
  int width() const { return w_; }
  int height() const { return h_; }

  void Clear(plat::ColorRef color) {
    plat::Hgdiobj brush = plat::CreateSolidBrush(color);
    plat::Rect all{0, 0, w_, h_};
    plat::FillRect(dc_, &all, brush);
    plat::DeleteObject(brush);
  }
  plat::ColorRef At(int x, int y) const { return SurfacePixel(plat::DCSurface(dc_), x, y); }
  // Pixels of `color` inside (l, t, r, b).
  int Count(plat::ColorRef color, int l = 0, int t = 0, int r = -1, int b = -1) const {
    if (r < 0) r = w_;
    if (b < 0) b = h_;
    int n = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) n += At(x, y) == color;
    return n;
  }
  // The smallest box holding every pixel that is not `background`; empty when none.
  plat::Rect Extent(plat::ColorRef background) const {
    plat::Rect e{w_, h_, 0, 0};
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (At(x, y) != background) {
          e.left = std::min(e.left, x);
          e.top = std::min(e.top, y);
          e.right = std::max(e.right, x + 1);
          e.bottom = std::max(e.bottom, y + 1);
        }
    return e;
  }
  // Rows as text, one character a pixel, for readable failure output.
  std::string Picture(plat::ColorRef fill, int l, int t, int r, int b) const {
    std::string s = "\n";
    for (int y = t; y < b; ++y) {
      for (int x = l; x < r; ++x) {
        plat::ColorRef c = At(x, y);
        s += c == 0 ? '#' : c == fill ? 'o' : '.';
      }
      s += '\n';
    }
    return s;
  }

 private:
  int w_, h_;
  plat::Hdc dc_ = 0;
  plat::Hgdiobj bitmap_ = 0, original_ = 0;
};

}  // namespace draw_test
