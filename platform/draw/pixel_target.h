// Direct access to the pixels of a context's surface, for the aliased shapes and the
// block copies. Coordinates here are surface pixels; boxes are half-open and held in
// 64 bits so that 32-bit logical coordinates plus an origin never overflow.
#pragma once
#include <cairo.h>

#include <algorithm>
#include <cstdint>

#include "platform/base/types.h"

namespace plat::draw {

struct Box {
  std::int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return left >= right || top >= bottom; }
};

inline Box Intersect(const Box& a, const Box& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// The pixel of an opaque colour in both CAIRO_FORMAT_RGB24 and ARGB32.
inline std::uint32_t PixelOf(ColorRef color) {
  return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

inline Box Union(const Box& a, const Box& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Large surfaces remember their last fill of every pixel: its colour and the box that
// anything wrote since. Filling the whole surface with that colour again then fills only
// that box (a background redrawn per session is otherwise a full-screen store). Writers
// that bypass PixelTarget report what they wrote here; `box` is in surface pixels.
void NoteSurfaceWritten(cairo_surface_t* surface, const Box& box);

// A surface opened for direct writes: flushed on open, marked dirty where written on
// close. `clip` is the context's clip within the surface bounds; (originX, originY) maps
// logical coordinates to surface pixels.
class PixelTarget {
 public:
  PixelTarget(cairo_surface_t* surface, std::int64_t originX, std::int64_t originY,
              const Box& clip);
  ~PixelTarget();
  PixelTarget(const PixelTarget&) = delete;
  PixelTarget& operator=(const PixelTarget&) = delete;

  bool Valid() const { return data_ != nullptr; }
  const Box& clip() const { return clip_; }
  // A logical box moved onto the surface.
  Box ToSurface(std::int64_t left, std::int64_t top, std::int64_t right,
                std::int64_t bottom) const {
    return {left + originX_, top + originY_, right + originX_, bottom + originY_};
  }
  std::uint32_t* Row(std::int64_t y) const {
    return reinterpret_cast<std::uint32_t*>(data_ + y * stride_);
  }
  // Fills the part of `box` inside the clip.
  void Fill(const Box& box, std::uint32_t pixel);
  // Fills x0..x1 (inclusive) of row y, clipped.
  void Span(std::int64_t y, std::int64_t x0, std::int64_t x1, std::uint32_t pixel);
  // Records that `box` (inside the clip) was written by the caller through Row().
  void Touch(const Box& box);
  bool HasAlpha() const { return alpha_; }
  std::int64_t stride() const { return stride_; }
  cairo_surface_t* surface() const { return surface_; }

 private:
  // A fill of every pixel: only the box written since the last one when the colour is the
  // same (see NoteSurfaceWritten).
  void FillWhole(std::uint32_t pixel);
  void FillBox(const Box& b, std::uint32_t pixel);

  cairo_surface_t* surface_;
  unsigned char* data_ = nullptr;
  std::int64_t stride_ = 0;
  std::int64_t originX_, originY_;
  Box clip_;
  Box bounds_;
  Box dirty_;
  bool alpha_ = false;
};

}  // namespace plat::draw
