/*
 * Creates, describes and deletes the brushes, fonts and bitmaps behind handles. A creator builds a
 * GdiObject, adds it to the one table from Objects() and returns its handle; failures found here
 * set the last error and return kNoHandle. The stock objects enter the same table on first use,
 * marked so that DeleteObject refuses them. Objects are shared, so one taken from the table stays
 * alive until its last holder lets go.
 */
#include "platform/draw/gdi_object.h"

#include <cstdio>
#include <cstring>

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/draw/device_context.h"
#include "platform/draw/font.h"

namespace plat {
namespace draw {

GdiObject::~GdiObject() {
  if (surface) cairo_surface_destroy(surface);
}

HandleTable<GdiObject>& Objects() {
  static HandleTable<GdiObject> table(kTagGdi);
  return table;
}

std::mutex& SelectionMutex() {
  static std::mutex mutex;
  return mutex;
}

cairo_surface_t* NewBitmapSurface(std::int32_t width, std::int32_t height) {
  // The product is taken in 64 bits: 32767 x 2048 is 67,106,816 pixels and fits the limit of
  // 67,108,864, while 32767 x 2049 does not.
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      std::int64_t{width} * height > kMaxBitmapPixels)
    return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  // Cairo reports failure through an error surface, not null, and that surface still has to be
  // destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

Hgdiobj AddBitmapObject(cairo_surface_t* surface) {
  auto object = std::make_shared<GdiObject>(ObjectKind::kBitmap);
  object->surface = surface;
  return Objects().Add(std::move(object));
}

namespace {

// The system font: DejaVu Sans Condensed with a 16-pixel cell, normal weight.
LogFont SystemLogFont() {
  LogFont font{};
  font.height = 16;
  font.weight = 400;
  font.pitchAndFamily = 0x22;  // variable pitch, swiss family
  static_assert(sizeof kSystemFontFace <= sizeof font.faceName);
  std::memcpy(font.faceName, kSystemFontFace, sizeof kSystemFontFace);
  return font;
}

Hgdiobj AddStock(std::shared_ptr<GdiObject> object) {
  // Marked before it gets a handle, so DeleteObject cannot find it unmarked.
  object->stock = true;
  return Objects().Add(std::move(object));
}

Hgdiobj AddStockBrush(ColorRef color) {
  auto brush = std::make_shared<GdiObject>(ObjectKind::kBrush);
  brush->color = color;
  return AddStock(std::move(brush));
}

struct StockTable {
  Hgdiobj brushes[5] = {};
  Hgdiobj systemFont = kNoHandle;
  Hgdiobj bitmap = kNoHandle;

  StockTable() {
    // The order matters: GetStockObject uses the stock number itself as the index, 0 for white to
    // 4 for black.
    const ColorRef colors[5] = {Rgb(255, 255, 255), Rgb(192, 192, 192), Rgb(128, 128, 128),
                                Rgb(64, 64, 64), Rgb(0, 0, 0)};
    for (int i = 0; i < 5; ++i) brushes[i] = AddStockBrush(colors[i]);
    auto font = std::make_shared<GdiObject>(ObjectKind::kFont);
    font->logFont = SystemLogFont();
    font->font = MakeFontData(font->logFont);
    systemFont = AddStock(std::move(font));
    auto bitmap = std::make_shared<GdiObject>(ObjectKind::kBitmap);
    bitmap->surface = NewBitmapSurface(1, 1);
    this->bitmap = AddStock(std::move(bitmap));
  }
};

const StockTable& Stock() {
  // Built once, by the first caller. That builds the system font, which locks TextMutex, so the
  // first call must not come from code holding that mutex.
  static const StockTable table;
  return table;
}

}  // namespace

Hgdiobj StockBitmap() {
  return Stock().bitmap;
}

}  // namespace draw

using draw::GdiObject;
using draw::ObjectKind;
using draw::Objects;

Hgdiobj GetStockObject(int index) {
  const draw::StockTable& stock = draw::Stock();
  if (index >= kStockWhiteBrush && index <= kStockBlackBrush) return stock.brushes[index];
  if (index == kStockSystemFont) return stock.systemFont;
  SetLastError(kErrorInvalidParameter);
  return kNoHandle;
}

Hgdiobj CreateSolidBrush(ColorRef color) {
  if (FaultHit(FaultOp::kDrawCreate)) {
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  auto brush = std::make_shared<GdiObject>(ObjectKind::kBrush);
  // The top byte is dropped: 0xFF123456 is stored as 0x123456.
  brush->color = color & 0x00FFFFFFu;
  Hgdiobj handle = Objects().Add(std::move(brush));
  if (TraceEnabled()) {
    char detail[16];
    std::snprintf(detail, sizeof(detail), "%06X", static_cast<unsigned>(color & 0xFFFFFFu));
    TraceCall("CreateSolidBrush", detail);
  }
  return handle;
}

Hgdiobj CreateCompatibleBitmap(Hdc dc, std::int32_t width, std::int32_t height) {
  // The context is only checked, and kNoHandle skips the check; the bitmap is RGB24 whatever the
  // context draws on.
  if (dc != kNoHandle && !draw::LookupDc(dc)) {
    SetLastError(kErrorInvalidHandle);
    return kNoHandle;
  }
  // Only negative sides fail here; a zero passes and later turns both sides to 1, so 0 x 50 gives
  // 1 x 1, not 1 x 50.
  if (width < 0 || height < 0) {
    SetLastError(kErrorInvalidParameter);
    return kNoHandle;
  }
  if (FaultHit(FaultOp::kDrawCreate)) {
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  // A zero side gives a 1x1 bitmap, as on the device platform.
  if (width == 0 || height == 0) width = height = 1;
  cairo_surface_t* surface = draw::NewBitmapSurface(width, height);
  if (!surface) {
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  Hgdiobj handle = draw::AddBitmapObject(surface);
  TraceCall("CreateCompatibleBitmap");
  return handle;
}

Hgdiobj CreateFontIndirect(const LogFont* font) {
  if (!font) {
    SetLastError(kErrorInvalidParameter);
    return kNoHandle;
  }
  if (FaultHit(FaultOp::kDrawCreate)) {
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  auto object = std::make_shared<GdiObject>(ObjectKind::kFont);
  // Kept as asked for, so GetObject returns the requested face even where fontconfig chose
  // another.
  object->logFont = *font;
  object->font = draw::MakeFontData(*font);
  if (!object->font) {
    SetLastError(kErrorGeneric);
    return kNoHandle;
  }
  Hgdiobj handle = Objects().Add(std::move(object));
  TraceCall("CreateFontIndirect");
  return handle;
}

int GetObject(Hgdiobj object, int size, void* buffer) {
  std::shared_ptr<GdiObject> obj = Objects().Get(object);
  if (!obj) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  BitmapInfo bitmap{};
  const void* source = nullptr;
  int full = 0;
  if (obj->kind == ObjectKind::kBitmap) {
    bitmap.width = cairo_image_surface_get_width(obj->surface);
    bitmap.height = cairo_image_surface_get_height(obj->surface);
    bitmap.widthBytes = bitmap.width * 4;
    bitmap.planes = 1;
    bitmap.bitsPixel = 32;
    source = &bitmap;
    full = sizeof(bitmap);
  } else if (obj->kind == ObjectKind::kFont) {
    source = &obj->logFont;
    full = sizeof(LogFont);
  } else {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  // Tested before `size`, so a null buffer gets 24 for a bitmap or 92 for a font even with a size
  // of 0.
  if (!buffer) return full;  // the size it would need
  if (size <= 0) {
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  // A short buffer gets the leading bytes: with a size of 28, a font yields its first 28 bytes and
  // returns 28.
  int n = size < full ? size : full;
  std::memcpy(buffer, source, static_cast<std::size_t>(n));
  return n;
}

bool DeleteObject(Hgdiobj object) {
  // Declared outside the block so that this reference, and any Cairo or Pango cleanup that follows
  // from it, goes after the lock is released.
  std::shared_ptr<GdiObject> removed;
  {
    // The test and the removal share one lock, the one that guards the selection state; otherwise
    // an object could be selected between the two.
    std::lock_guard<std::mutex> lock(draw::SelectionMutex());
    std::shared_ptr<GdiObject> obj = Objects().Get(object);
    if (!obj) {
      SetLastError(kErrorInvalidHandle);
      return false;
    }
    if (obj->stock || obj->selections > 0 || obj->selectedIn != kNoHandle) {
      SetLastError(kErrorAccessDenied);
      return false;
    }
    removed = Objects().Remove(object);
  }
  TraceCall("DeleteObject");
  return removed != nullptr;  // freed here, outside the lock
}

}  // namespace plat
