/*
 * Keeps drawing contexts in a handle table and tracks what each one draws on and which brush, font
 * and bitmap it holds. Creation goes through one shared step that selects the stock objects and
 * counts them, and release or deletion gives those counts back. Selection bookkeeping is guarded
 * by one mutex, and the screen surface by another. A context can also hold one solid fill back,
 * which is settled before Cairo drawing, pixel access or retargeting, or dropped when a block copy
 * covers it.
 */
#include "platform/draw/device_context.h"

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/base/metrics.h"
#include "platform/draw/surface.h"

namespace plat {
namespace draw {
namespace {

HandleTable<DeviceContext>& Contexts() {
  static HandleTable<DeviceContext> table(kTagDc);
  return table;
}

struct ScreenState {
  std::mutex mutex;
  cairo_surface_t* screen = nullptr;
  // One pixel stands in while no screen is set, so a screen context still has a surface to draw on
  // and measures 1 by 1.
  cairo_surface_t* placeholder = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
};

ScreenState& Screen() {
  static ScreenState state;
  return state;
}

// The caller owns the returned reference. It is taken under the lock, so SetScreenSurface cannot
// drop the surface between the read and the reference.
cairo_surface_t* CurrentScreen() {
  ScreenState& s = Screen();
  std::lock_guard<std::mutex> lock(s.mutex);
  return cairo_surface_reference(s.screen ? s.screen : s.placeholder);
}

void ReleaseSelections(DeviceContext& dc, Hdc handle);

// Every context starts with the white brush, the system font, black text on white.
Hdc AddContext(std::shared_ptr<DeviceContext> dc) {
  dc->brushHandle = GetStockObject(kStockWhiteBrush);
  dc->fontHandle = GetStockObject(kStockSystemFont);
  {
    std::lock_guard<std::mutex> lock(SelectionMutex());
    dc->brush = Objects().Get(dc->brushHandle);
    dc->font = Objects().Get(dc->fontHandle);
    ++dc->brush->selections;
    ++dc->font->selections;
    if (dc->kind == DcKind::kMemory) {
      dc->bitmapHandle = StockBitmap();
      dc->bitmap = Objects().Get(dc->bitmapHandle);
    }
  }
  // The table takes over `dc`, so a second pointer is kept to undo the selection counts if no
  // handle can be given out.
  std::shared_ptr<DeviceContext> keep = dc;
  Hdc handle = Contexts().Add(std::move(dc));
  if (handle == kNoHandle) ReleaseSelections(*keep, kNoHandle);
  return handle;
}

// Takes the selection mutex itself, so callers must not already hold it. A bitmap is freed for
// other contexts only if it is marked as selected under this very handle.
void ReleaseSelections(DeviceContext& dc, Hdc handle) {
  std::lock_guard<std::mutex> lock(SelectionMutex());
  if (dc.brush) --dc.brush->selections;
  if (dc.font) --dc.font->selections;
  if (dc.bitmap && dc.bitmap->selectedIn == handle) dc.bitmap->selectedIn = kNoHandle;
}

bool Failed(std::uint32_t error) {
  SetLastError(error);
  return false;
}

}  // namespace

// A fill still waiting must reach the surface, which may outlive the context. The test guards
// Target(), which needs a bitmap in a memory context and a surface in the others.
DeviceContext::~DeviceContext() {
  if (surface || bitmap) ApplyLaterFill();
  if (cr_) cairo_destroy(cr_);
  if (surface) cairo_surface_destroy(surface);
}

// With an 800 by 600 surface and a clip of (700, 500, 900, 700), the result is (700, 500, 800,
// 600).
Box DeviceContext::ClipBox() const {
  cairo_surface_t* target = Target();
  Box bounds{0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
  if (!clipped) return bounds;
  return Intersect(bounds, Box{clip.left, clip.top, clip.right, clip.bottom});
}

// There is room for one waiting fill, so an earlier one is painted first. The rectangle stays in
// logical coordinates and is converted only when painted, so origin and target must not change
// before then.
void DeviceContext::FillLater(const Rect& rect, std::uint32_t pixel) {
  ApplyLaterFill();
  laterFill_ = true;
  laterRect_ = rect;
  laterPixel_ = pixel;
}

void DeviceContext::ApplyLaterFill() const {
  if (!laterFill_) return;
  laterFill_ = false;
  PixelTarget px(Target(), originX, originY, ClipBox());
  px.Fill(px.ToSurface(laterRect_.left, laterRect_.top, laterRect_.right, laterRect_.bottom),
          laterPixel_);
}

// The fill is cut to the clip before comparing, so parts that would never show don't count. A
// visible fill of (0, 0, 100, 50) is dropped if the copy writes the same box, but painted whole if
// the copy stops at row 40. An empty copy never covers a fill that is not empty.
void DeviceContext::SettleLaterFill(PixelTarget& out, const Box& written) const {
  if (!laterFill_) return;
  laterFill_ = false;
  const Box fill =
      Intersect(out.ToSurface(laterRect_.left, laterRect_.top, laterRect_.right, laterRect_.bottom),
                out.clip());
  if (fill.Empty()) return;
  const bool covered = written.left <= fill.left && written.top <= fill.top &&
                       written.right >= fill.right && written.bottom >= fill.bottom;
  if (!covered) out.Fill(fill, laterPixel_);
}

cairo_t* DeviceContext::Cairo() {
  ApplyLaterFill();
  cairo_surface_t* target = Target();
  // The cached context holds its own reference to its surface, so that address cannot be reused by
  // a new surface while the comparison relies on it.
  if (cr_ && crSurface_ == target) return cr_;
  if (cr_) cairo_destroy(cr_);
  cr_ = cairo_create(target);
  crSurface_ = target;
  // cairo_create reports failure through the status of the object it returns, not through null,
  // and that object must still be destroyed.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    cr_ = nullptr;
    crSurface_ = nullptr;
  }
  return cr_;
}

void DeviceContext::Retarget(cairo_surface_t* target, std::int32_t x, std::int32_t y,
                             const Rect& clipRect) {
  // Must come first: the fill belongs to the old surface, origin and clip.
  ApplyLaterFill();
  if (target != surface) {
    cairo_surface_reference(target);
    if (surface) cairo_surface_destroy(surface);
    surface = target;
  }
  originX = x;
  originY = y;
  clip = clipRect;
}

std::shared_ptr<DeviceContext> LookupDc(Hdc dc) {
  return Contexts().Get(dc);
}

}  // namespace draw

using draw::DcKind;
using draw::DeviceContext;
using draw::GdiObject;
using draw::ObjectKind;

Hdc GetDC(Hwnd window) {
  // Only the whole screen: window contexts come from the window system's painting.
  if (window != 0) {
    SetLastError(kErrorInvalidHandle);
    return kNoHandle;
  }
  if (FaultHit(FaultOp::kDrawCreate)) {
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  auto dc = std::make_shared<DeviceContext>(DcKind::kScreen);
  dc->surface = draw::CurrentScreen();
  Hdc handle = draw::AddContext(std::move(dc));
  TraceCall("GetDC");
  return handle;
}

bool ReleaseDC(Hwnd window, Hdc dc) {
  // Looked up before removal, so a handle of the wrong kind is refused and stays in the table.
  std::shared_ptr<DeviceContext> context = draw::LookupDc(dc);
  if (window != 0 || !context || context->kind != DcKind::kScreen)
    return draw::Failed(kErrorInvalidHandle);
  draw::Contexts().Remove(dc);
  draw::ReleaseSelections(*context, dc);
  TraceCall("ReleaseDC");
  return true;
}

// The given context is only checked for validity; nothing is copied from it. The new one starts on
// the stock bitmap.
Hdc CreateCompatibleDC(Hdc dc) {
  if (dc != kNoHandle && !draw::LookupDc(dc)) {
    SetLastError(kErrorInvalidHandle);
    return kNoHandle;
  }
  if (FaultHit(FaultOp::kDrawCreate)) {
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  Hdc handle = draw::AddContext(std::make_shared<DeviceContext>(DcKind::kMemory));
  TraceCall("CreateCompatibleDC");
  return handle;
}

bool DeleteDC(Hdc dc) {
  std::shared_ptr<DeviceContext> context = draw::Contexts().Remove(dc);
  if (!context) return draw::Failed(kErrorInvalidHandle);
  draw::ReleaseSelections(*context, dc);
  TraceCall("DeleteDC");
  return true;
}

Hdc CreateSurfaceDC(cairo_surface_t* surface, std::int32_t originX, std::int32_t originY,
                    Rect clip) {
  // Only image surfaces are accepted, because the bounds are read with Cairo's image surface
  // calls.
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
    SetLastError(kErrorInvalidParameter);
    return kNoHandle;
  }
  auto dc = std::make_shared<DeviceContext>(DcKind::kSurface);
  dc->clipped = true;
  dc->Retarget(surface, originX, originY, clip);
  return draw::AddContext(std::move(dc));
}

bool SetSurfaceDCTarget(Hdc dc, cairo_surface_t* surface, std::int32_t originX,
                        std::int32_t originY, Rect clip) {
  std::shared_ptr<DeviceContext> context = draw::LookupDc(dc);
  if (!context || context->kind != DcKind::kSurface) return draw::Failed(kErrorInvalidHandle);
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return draw::Failed(kErrorInvalidParameter);
  context->Retarget(surface, originX, originY, clip);
  return true;
}

void FlushDC(Hdc dc) {
  if (std::shared_ptr<DeviceContext> context = draw::LookupDc(dc)) context->ApplyLaterFill();
}

// The pointer is borrowed: no reference is added for the caller.
cairo_surface_t* DCSurface(Hdc dc) {
  std::shared_ptr<DeviceContext> context = draw::LookupDc(dc);
  if (context) context->ApplyLaterFill();  // the caller reads the pixels
  return context ? context->Target() : nullptr;
}

cairo_surface_t* BitmapSurface(Hgdiobj bitmap) {
  std::shared_ptr<GdiObject> object = draw::Objects().Get(bitmap);
  return object && object->kind == ObjectKind::kBitmap ? object->surface : nullptr;
}

void SetScreenSurface(cairo_surface_t* screen) {
  draw::ScreenState& s = draw::Screen();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The new surface is referenced before the old one is released, so passing the current screen
  // again cannot free it. Existing contexts keep the surface they were made with.
  if (screen) cairo_surface_reference(screen);
  if (s.screen) cairo_surface_destroy(s.screen);
  s.screen = screen;
}

Hgdiobj SelectObject(Hdc dc, Hgdiobj object) {
  std::shared_ptr<DeviceContext> context = draw::LookupDc(dc);
  std::shared_ptr<GdiObject> obj = draw::Objects().Get(object);
  if (!context || !obj) {
    SetLastError(kErrorInvalidHandle);
    return kNoHandle;
  }
  std::lock_guard<std::mutex> lock(draw::SelectionMutex());
  Hgdiobj previous = kNoHandle;
  switch (obj->kind) {
    case ObjectKind::kBrush:
    case ObjectKind::kFont: {
      bool brush = obj->kind == ObjectKind::kBrush;
      std::shared_ptr<GdiObject>& slot = brush ? context->brush : context->font;
      Hgdiobj& slotHandle = brush ? context->brushHandle : context->fontHandle;
      previous = slotHandle;
      // Reselecting the same object leaves the counts alone.
      if (previous == object) return previous;
      ++obj->selections;
      --slot->selections;
      slot = std::move(obj);
      slotHandle = object;
      return previous;
    }
    case ObjectKind::kBitmap: {
      if (context->kind != DcKind::kMemory) {
        SetLastError(kErrorInvalidParameter);
        return kNoHandle;
      }
      previous = context->bitmapHandle;
      // Must precede the ownership test, which would otherwise refuse a bitmap already selected in
      // this same context.
      if (previous == object) return previous;
      if (!obj->stock && obj->selectedIn != kNoHandle) {
        SetLastError(kErrorAccessDenied);  // a bitmap lives in one context at a time
        return kNoHandle;
      }
      // Stock bitmaps carry no owner mark, so many contexts can hold one at once.
      if (!context->bitmap->stock) context->bitmap->selectedIn = kNoHandle;
      if (!obj->stock) obj->selectedIn = dc;
      context->bitmap = std::move(obj);
      context->bitmapHandle = object;
      return previous;
    }
  }
  return kNoHandle;
}

ColorRef SetTextColor(Hdc dc, ColorRef color) {
  std::shared_ptr<DeviceContext> context = draw::LookupDc(dc);
  if (!context) {
    SetLastError(kErrorInvalidHandle);
    return 0xFFFFFFFFu;  // CLR_INVALID
  }
  ColorRef previous = context->textColor;
  // The top byte is dropped, so 0x12345678 is stored as 0x00345678 and a colour set here cannot be
  // mistaken for the error value.
  context->textColor = color & 0x00FFFFFFu;
  return previous;
}

ColorRef SetBkColor(Hdc dc, ColorRef color) {
  std::shared_ptr<DeviceContext> context = draw::LookupDc(dc);
  if (!context) {
    SetLastError(kErrorInvalidHandle);
    return 0xFFFFFFFFu;
  }
  ColorRef previous = context->bkColor;
  context->bkColor = color & 0x00FFFFFFu;
  return previous;
}

int GetDeviceCaps(Hdc dc, int index) {
  constexpr int kCapHorzRes = 8, kCapVertRes = 10, kCapBitsPixel = 12, kCapPlanes = 14;
  constexpr int kCapLogPixelsX = 88;
  std::shared_ptr<DeviceContext> context = draw::LookupDc(dc);
  if (!context) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  switch (index) {
    case kCapLogPixelsX:
    case kCapLogPixelsY:
      return LogicalDpi();
    case kCapHorzRes:
      // For a memory context this is the width of the selected bitmap, not of the screen.
      return cairo_image_surface_get_width(context->Target());
    case kCapVertRes:
      return cairo_image_surface_get_height(context->Target());
    case kCapBitsPixel:
      return 32;
    case kCapPlanes:
      return 1;
    default:
      return 0;
  }
}

}  // namespace plat
