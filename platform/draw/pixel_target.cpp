#include "platform/draw/pixel_target.h"

#include <cstring>
#include <cwchar>

namespace plat::draw {

namespace {

static_assert(sizeof(wchar_t) == sizeof(std::uint32_t), "wmemset fills four-byte pixels");

// Stores `count` copies of `pixel` at memset speed. A pixel of four equal bytes is a
// memset; any other goes to wmemset, which the C library runs with the widest stores
// the processor has (std::fill_n gives 4-byte stores at -O2 and 16-byte ones at -O3).
void FillPixels(std::uint32_t* out, std::size_t count, std::uint32_t pixel) {
  if (count < 16) {  // the spans of small shapes: not worth a call
    for (std::size_t i = 0; i < count; ++i) out[i] = pixel;
  } else if (pixel == (pixel & 0xFFu) * 0x01010101u) {
    std::memset(out, static_cast<int>(pixel & 0xFFu), count * sizeof pixel);
  } else {
    std::wmemset(reinterpret_cast<wchar_t*>(out), static_cast<wchar_t>(pixel), count);
  }
}

}  // namespace

PixelTarget::PixelTarget(cairo_surface_t* surface, std::int64_t originX, std::int64_t originY,
                         const Box& clip)
    : surface_(surface), originX_(originX), originY_(originY) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return;
  cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return;
  alpha_ = format == CAIRO_FORMAT_ARGB32;
  cairo_surface_flush(surface);
  data_ = cairo_image_surface_get_data(surface);
  stride_ = cairo_image_surface_get_stride(surface);
  Box bounds{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
  clip_ = Intersect(clip, bounds);
  dirty_ = {0, 0, 0, 0};
}

PixelTarget::~PixelTarget() {
  if (data_ && !dirty_.Empty())
    cairo_surface_mark_dirty_rectangle(
        surface_, static_cast<int>(dirty_.left), static_cast<int>(dirty_.top),
        static_cast<int>(dirty_.right - dirty_.left), static_cast<int>(dirty_.bottom - dirty_.top));
}

void PixelTarget::Touch(const Box& box) {
  if (dirty_.Empty()) {
    dirty_ = box;
    return;
  }
  dirty_ = {std::min(dirty_.left, box.left), std::min(dirty_.top, box.top),
            std::max(dirty_.right, box.right), std::max(dirty_.bottom, box.bottom)};
}

void PixelTarget::Fill(const Box& box, std::uint32_t pixel) {
  if (!data_) return;
  Box b = Intersect(box, clip_);
  if (b.Empty()) return;
  const auto width = static_cast<std::size_t>(b.right - b.left);
  if (width * sizeof pixel == static_cast<std::size_t>(stride_)) {
    // Whole rows lie back to back: one block.
    FillPixels(Row(b.top), width * static_cast<std::size_t>(b.bottom - b.top), pixel);
  } else {
    for (std::int64_t y = b.top; y < b.bottom; ++y) FillPixels(Row(y) + b.left, width, pixel);
  }
  Touch(b);
}

void PixelTarget::Span(std::int64_t y, std::int64_t x0, std::int64_t x1, std::uint32_t pixel) {
  Fill({x0, y, x1 + 1, y + 1}, pixel);
}

}  // namespace plat::draw
