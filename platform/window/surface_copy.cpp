#include "platform/window/surface_copy.h"

#include <cstring>

#include "platform/draw/pixel_target.h"

namespace plat {
namespace {

bool FourBytesPerPixel(cairo_surface_t* s) {
  if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return false;
  if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t f = cairo_image_surface_get_format(s);
  return f == CAIRO_FORMAT_RGB24 || f == CAIRO_FORMAT_ARGB32;
}

}  // namespace

void CopySurfaceArea(cairo_surface_t* dst, const Area& clip, cairo_surface_t* src, std::int64_t x,
                     std::int64_t y) {
  if (!FourBytesPerPixel(dst) || !FourBytesPerPixel(src)) return;
  const Area dstBounds{0, 0, cairo_image_surface_get_width(dst),
                       cairo_image_surface_get_height(dst)};
  const Area srcOnDst{x, y, x + cairo_image_surface_get_width(src),
                      y + cairo_image_surface_get_height(src)};
  const Area a = AreaIntersect(AreaIntersect(clip, dstBounds), srcOnDst);
  if (AreaEmpty(a)) return;

  cairo_surface_flush(src);
  cairo_surface_flush(dst);
  const unsigned char* srcData = cairo_image_surface_get_data(src);
  unsigned char* dstData = cairo_image_surface_get_data(dst);
  if (!srcData || !dstData) return;
  const std::int64_t srcStride = cairo_image_surface_get_stride(src);
  const std::int64_t dstStride = cairo_image_surface_get_stride(dst);
  const std::size_t rowBytes = static_cast<std::size_t>(a.right - a.left) * 4;
  for (std::int64_t row = a.top; row < a.bottom; ++row) {
    const unsigned char* from = srcData + (row - y) * srcStride + (a.left - x) * 4;
    unsigned char* to = dstData + row * dstStride + a.left * 4;
    std::memcpy(to, from, rowBytes);
  }
  draw::NoteSurfaceWritten(dst, {a.left, a.top, a.right, a.bottom});
  cairo_surface_mark_dirty_rectangle(dst, static_cast<int>(a.left), static_cast<int>(a.top),
                                     static_cast<int>(a.right - a.left),
                                     static_cast<int>(a.bottom - a.top));
}

void FillSurface(cairo_surface_t* surface, std::uint32_t pixel) {
  if (!FourBytesPerPixel(surface)) return;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data) return;
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int row = 0; row < height; ++row) {
    auto* p = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    if (pixel == 0) {
      std::memset(p, 0, static_cast<std::size_t>(width) * 4);
    } else {
      for (int i = 0; i < width; ++i) p[i] = pixel;
    }
  }
  draw::NoteSurfaceWritten(surface, {0, 0, width, height});
  cairo_surface_mark_dirty(surface);
}

}  // namespace plat
