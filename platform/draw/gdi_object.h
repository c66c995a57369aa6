// The drawing objects behind Hgdiobj handles (brushes, fonts, bitmaps), their table and
// the stock objects. Selection state is kept on the object so that deleting a selected
// object can be refused.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/base/handle_table.h"
#include "platform/draw/draw.h"
#include "platform/draw/font.h"

namespace plat::draw {

enum class ObjectKind { kBrush, kFont, kBitmap };

// Bitmaps are limited like decoded files: each side at most kMaxBitmapSide (what Cairo
// image surfaces take), at most kMaxBitmapPixels pixels.
constexpr std::int32_t kMaxBitmapSide = 32767;
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{64} * 1024 * 1024;

struct GdiObject {
  explicit GdiObject(ObjectKind k) : kind(k) {}
  ~GdiObject();
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  ObjectKind kind;
  bool stock = false;
  // Guarded by SelectionMutex(): contexts holding a brush or font; the memory context
  // holding a bitmap (a bitmap is selected into one context at a time, stock ones aside).
  int selections = 0;
  Hdc selectedIn = kNoHandle;

  ColorRef color = 0;                  // brush
  LogFont logFont{};                   // font
  std::unique_ptr<FontData> font;      // font: the Pango side
  cairo_surface_t* surface = nullptr;  // bitmap, owned (CAIRO_FORMAT_RGB24)
};

HandleTable<GdiObject>& Objects();
std::mutex& SelectionMutex();

// A new RGB24 image surface within the limits, or null.
cairo_surface_t* NewBitmapSurface(std::int32_t width, std::int32_t height);
// Wraps `surface` (ownership passes) into a bitmap object; kNoHandle when the table is full.
Hgdiobj AddBitmapObject(cairo_surface_t* surface);

// The 1x1 bitmap that every memory context starts with (a stock object).
Hgdiobj StockBitmap();

}  // namespace plat::draw
