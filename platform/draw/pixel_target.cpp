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

// Surfaces below this many pixels keep no record: their fills are cheap.
constexpr std::int64_t kRecordedPixels = 256 * 1024;

// The last whole fill of a surface and the box written since (see NoteSurfaceWritten).
struct FillRecord {
  std::uint32_t pixel;
  Box written;
};

const cairo_user_data_key_t kFillRecordKey{};

FillRecord* RecordOf(cairo_surface_t* surface) {
  return static_cast<FillRecord*>(cairo_surface_get_user_data(surface, &kFillRecordKey));
}

void FreeRecord(void* record) {
  delete static_cast<FillRecord*>(record);
}

}  // namespace

void NoteSurfaceWritten(cairo_surface_t* surface, const Box& box) {
  if (!surface || box.Empty()) return;
  if (FillRecord* record = RecordOf(surface)) record->written = Union(record->written, box);
}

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
  bounds_ = {0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
  clip_ = Intersect(clip, bounds_);
  dirty_ = {0, 0, 0, 0};
}

PixelTarget::~PixelTarget() {
  if (data_) NoteSurfaceWritten(surface_, dirty_);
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
  const bool whole = b.left == bounds_.left && b.top == bounds_.top && b.right == bounds_.right &&
                     b.bottom == bounds_.bottom;
  if (whole && bounds_.right * bounds_.bottom >= kRecordedPixels) {
    FillWhole(pixel);
    return;
  }
  FillBox(b, pixel);
  Touch(b);
}

void PixelTarget::FillWhole(std::uint32_t pixel) {
  FillRecord* record = RecordOf(surface_);
  if (record && record->pixel == pixel) {
    // Outside what was written since, the pixels hold this colour already.
    const Box changed = Union(record->written, dirty_);
    record->written = {};
    dirty_ = {};  // marked here: what the record holds must not count as written again
    const Box box = Intersect(changed, bounds_);
    if (box.Empty()) return;
    FillBox(box, pixel);
    cairo_surface_mark_dirty_rectangle(
        surface_, static_cast<int>(box.left), static_cast<int>(box.top),
        static_cast<int>(box.right - box.left), static_cast<int>(box.bottom - box.top));
    return;
  }
  if (!record) {
    record = new FillRecord{};
    if (cairo_surface_set_user_data(surface_, &kFillRecordKey, record, FreeRecord) !=
        CAIRO_STATUS_SUCCESS) {
      delete record;
      record = nullptr;
    }
  }
  FillBox(bounds_, pixel);
  dirty_ = {};  // the fill covered what was written before
  cairo_surface_mark_dirty(surface_);
  if (record) {
    record->pixel = pixel;
    record->written = {};
  }
}

void PixelTarget::FillBox(const Box& b, std::uint32_t pixel) {
  const auto width = static_cast<std::size_t>(b.right - b.left);
  if (width * sizeof pixel == static_cast<std::size_t>(stride_)) {
    // Whole rows lie back to back: one block.
    FillPixels(Row(b.top), width * static_cast<std::size_t>(b.bottom - b.top), pixel);
  } else {
    for (std::int64_t y = b.top; y < b.bottom; ++y) FillPixels(Row(y) + b.left, width, pixel);
  }
}

void PixelTarget::Span(std::int64_t y, std::int64_t x0, std::int64_t x1, std::uint32_t pixel) {
  Fill({x0, y, x1 + 1, y + 1}, pixel);
}

}  // namespace plat::draw
