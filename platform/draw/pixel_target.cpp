#include "platform/draw/pixel_target.h"

namespace plat::draw {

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
  for (std::int64_t y = b.top; y < b.bottom; ++y)
    std::fill(Row(y) + b.left, Row(y) + b.right, pixel);
  Touch(b);
}

void PixelTarget::Span(std::int64_t y, std::int64_t x0, std::int64_t x1, std::uint32_t pixel) {
  Fill({x0, y, x1 + 1, y + 1}, pixel);
}

}  // namespace plat::draw
