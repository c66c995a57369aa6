// Device contexts: what a context draws on (the screen, a window system surface or the
// bitmap selected into a memory context), where its origin and clip lie, and the
// objects and colours selected into it.
#pragma once
#include <cairo.h>

#include <memory>

#include "platform/draw/gdi_object.h"
#include "platform/draw/pixel_target.h"

namespace plat::draw {

enum class DcKind { kScreen, kMemory, kSurface };

struct DeviceContext {
  explicit DeviceContext(DcKind k) : kind(k) {}
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // The surface drawn on: the selected bitmap's for a memory context.
  cairo_surface_t* Target() const { return kind == DcKind::kMemory ? bitmap->surface : surface; }
  // The clip in surface pixels (not yet cut to the surface bounds).
  Box ClipBox() const;
  // Opens the pixels for drawing, after any fill left for later.
  PixelTarget OpenPixels() const {
    ApplyLaterFill();
    return PixelTarget(Target(), originX, originY, ClipBox());
  }
  // A Cairo context on Target(), kept between calls; null when Cairo refuses.
  cairo_t* Cairo();

  // A solid fill left until something else draws on the context, so that a block copy
  // that covers it first (a paint copying a whole picture over its erase) saves it.
  void FillLater(const Rect& rect, std::uint32_t pixel);
  void ApplyLaterFill() const;
  // For a block copy onto `out` (opened with the fill still waiting) that writes
  // `written`: the fill is made first where the copy does not cover all of it.
  void SettleLaterFill(PixelTarget& out, const Box& written) const;
  // Points the context at another surface (screen and surface contexts).
  void Retarget(cairo_surface_t* target, std::int32_t x, std::int32_t y, const Rect& clipRect);

  DcKind kind;
  cairo_surface_t* surface = nullptr;  // screen, surface contexts: one reference held
  std::int32_t originX = 0, originY = 0;
  Rect clip{0, 0, 0, 0};
  bool clipped = false;  // surface contexts: `clip` applies

  std::shared_ptr<GdiObject> brush, font, bitmap;
  Hgdiobj brushHandle = kNoHandle, fontHandle = kNoHandle, bitmapHandle = kNoHandle;
  ColorRef textColor = 0x000000;
  ColorRef bkColor = 0xFFFFFF;

 private:
  mutable bool laterFill_ = false;
  mutable Rect laterRect_{0, 0, 0, 0};
  mutable std::uint32_t laterPixel_ = 0;
  cairo_t* cr_ = nullptr;
  cairo_surface_t* crSurface_ = nullptr;
};

std::shared_ptr<DeviceContext> LookupDc(Hdc dc);

}  // namespace plat::draw
