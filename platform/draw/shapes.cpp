// Aliased shapes written straight into the surface pixels, clipped in integer
// arithmetic first so that any 32-bit box costs only the rows it shows.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/draw/device_context.h"

namespace plat {
namespace draw {
namespace {

constexpr std::uint32_t kPenPixel = 0xFF000000u;  // the one-pixel black pen

// Box (l, t, r, b) with its corners put in order, as shapes take it.
Box Ordered(const PixelTarget& px, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return px.ToSurface(l, t, r, b);
}

void Trace4(const char* op, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  if (!TraceEnabled()) return;
  char detail[64];
  std::snprintf(detail, sizeof(detail), "%d,%d,%d,%d", l, t, r, b);
  TraceCall(op, detail);
}

// The columns x0..x1 of row y whose pixel centres lie inside the ellipse inscribed in
// `box`: centre ((l+r)/2, (t+b)/2), radii ((r-l)/2, (b-t)/2). Worked in doubled
// coordinates, so the result is symmetric about both axes.
bool EllipseSpan(const Box& box, std::int64_t y, std::int64_t* x0, std::int64_t* x1) {
  double w = static_cast<double>(box.right - box.left);
  double h = static_cast<double>(box.bottom - box.top);
  double dy = static_cast<double>(2 * y + 1 - (box.top + box.bottom));
  double q = h * h - dy * dy;
  if (q < 0) return false;
  double half2 = w * std::sqrt(q) / h;
  half2 = half2 * (1 + 1e-12) + 1e-9;         // a centre exactly on the edge counts as inside
  auto k = static_cast<std::int64_t>(half2);  // positive: truncation is the floor
  std::int64_t s = box.left + box.right - 1;
  if (((k ^ s) & 1) != 0) --k;  // doubled offsets of pixel centres share the parity of s
  if (k < 0) return false;
  *x0 = (s - k) / 2;
  *x1 = (s + k) / 2;
  return true;
}

std::uint32_t BrushPixel(const DeviceContext& dc) {
  return PixelOf(dc.brush->color);
}

// Draws one ring of a 3-D edge on the sides in `sides`, then moves those sides inward.
void EdgeRing(PixelTarget& px, Box* box, std::uint32_t sides, std::uint32_t topLeft,
              std::uint32_t bottomRight) {
  if (box->Empty()) return;
  Box b = *box;
  if (sides & kBfTop) px.Fill({b.left, b.top, b.right, b.top + 1}, topLeft);
  if (sides & kBfLeft) px.Fill({b.left, b.top, b.left + 1, b.bottom}, topLeft);
  if (sides & kBfBottom) px.Fill({b.left, b.bottom - 1, b.right, b.bottom}, bottomRight);
  if (sides & kBfRight) px.Fill({b.right - 1, b.top, b.right, b.bottom}, bottomRight);
  if (sides & kBfTop) ++box->top;
  if (sides & kBfLeft) ++box->left;
  if (sides & kBfBottom) --box->bottom;
  if (sides & kBfRight) --box->right;
}

}  // namespace
}  // namespace draw

using draw::Box;
using draw::DeviceContext;

bool Rectangle(Hdc dc, std::int32_t left, std::int32_t top, std::int32_t right,
               std::int32_t bottom) {
  std::shared_ptr<DeviceContext> context = draw::LookupDc(dc);
  if (!context) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  draw::Trace4("Rectangle", left, top, right, bottom);
  draw::PixelTarget px = context->OpenPixels();
  Box box = draw::Ordered(px, left, top, right, bottom);
  if (box.Empty()) return true;
  std::uint32_t fill = draw::BrushPixel(*context);
  px.Fill({box.left, box.top, box.right, box.top + 1}, draw::kPenPixel);
  px.Fill({box.left, box.bottom - 1, box.right, box.bottom}, draw::kPenPixel);
  px.Fill({box.left, box.top + 1, box.left + 1, box.bottom - 1}, draw::kPenPixel);
  px.Fill({box.right - 1, box.top + 1, box.right, box.bottom - 1}, draw::kPenPixel);
  px.Fill({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, fill);
  return true;
}

bool Ellipse(Hdc dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  std::shared_ptr<DeviceContext> context = draw::LookupDc(dc);
  if (!context) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  draw::Trace4("Ellipse", left, top, right, bottom);
  draw::PixelTarget px = context->OpenPixels();
  Box box = draw::Ordered(px, left, top, right, bottom);
  if (box.Empty() || !px.Valid()) return true;
  // The outline is every pixel of the ellipse with a 4-neighbour outside it, so it is
  // closed at any size; the pixels inside it take the brush.
  std::uint32_t fill = draw::BrushPixel(*context);
  std::int64_t y0 = std::max(box.top, px.clip().top);
  std::int64_t y1 = std::min(box.bottom, px.clip().bottom);
  struct Row {
    bool any;
    std::int64_t a, b;
  };
  auto span = [&box](std::int64_t y) {
    Row r{false, 0, -1};
    if (y >= box.top && y < box.bottom) r.any = draw::EllipseSpan(box, y, &r.a, &r.b);
    return r;
  };
  Row above = span(y0 - 1), here = span(y0);
  for (std::int64_t y = y0; y < y1; ++y) {
    Row below = span(y + 1);
    if (here.any) {
      std::int64_t c = here.a + 1, d = here.b - 1;
      if (!above.any || !below.any) {
        d = c - 1;
      } else {
        c = std::max({c, above.a, below.a});
        d = std::min({d, above.b, below.b});
      }
      if (c <= d) {
        px.Span(y, here.a, c - 1, draw::kPenPixel);
        px.Span(y, c, d, fill);
        px.Span(y, d + 1, here.b, draw::kPenPixel);
      } else {
        px.Span(y, here.a, here.b, draw::kPenPixel);
      }
    }
    above = here;
    here = below;
  }
  return true;
}

namespace {

// The context and brush of a fill, or false with the last error set.
bool FillArguments(Hdc dc, const Rect* rect, Hgdiobj brush, std::shared_ptr<DeviceContext>* context,
                   std::shared_ptr<draw::GdiObject>* object) {
  *context = draw::LookupDc(dc);
  *object = draw::Objects().Get(brush);
  if (!*context || !*object || (*object)->kind != draw::ObjectKind::kBrush) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (!rect) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  return true;
}

}  // namespace

int FillRectLater(Hdc dc, const Rect* rect, Hgdiobj brush) {
  std::shared_ptr<DeviceContext> context;
  std::shared_ptr<draw::GdiObject> object;
  if (!FillArguments(dc, rect, brush, &context, &object)) return 0;
  if (context->kind == draw::DcKind::kMemory) return FillRect(dc, rect, brush);
  draw::Trace4("FillRect", rect->left, rect->top, rect->right, rect->bottom);
  context->FillLater(*rect, draw::PixelOf(object->color));
  return 1;
}

int FillRect(Hdc dc, const Rect* rect, Hgdiobj brush) {
  std::shared_ptr<DeviceContext> context;
  std::shared_ptr<draw::GdiObject> object;
  if (!FillArguments(dc, rect, brush, &context, &object)) return 0;
  draw::Trace4("FillRect", rect->left, rect->top, rect->right, rect->bottom);
  draw::PixelTarget px = context->OpenPixels();
  // An inverted rectangle is empty here: nothing is filled.
  px.Fill(px.ToSurface(rect->left, rect->top, rect->right, rect->bottom),
          draw::PixelOf(object->color));
  return 1;
}

bool DrawEdge(Hdc dc, Rect* rect, std::uint32_t edge, std::uint32_t flags) {
  constexpr std::uint32_t kBfDiagonal = 0x10;
  constexpr std::uint32_t kBfMiddle = 0x800;
  constexpr std::uint32_t kBfAdjust = 0x2000;
  constexpr ColorRef kHighlight = 0xFFFFFF, kLight = 0xDFDFDF, kFace = 0xC0C0C0, kShadow = 0x808080,
                     kDarkShadow = 0x000000;
  std::shared_ptr<DeviceContext> context = draw::LookupDc(dc);
  if (!context) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (!rect || (flags & kBfDiagonal)) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  draw::Trace4("DrawEdge", rect->left, rect->top, rect->right, rect->bottom);
  draw::PixelTarget px = context->OpenPixels();
  Box box = px.ToSurface(rect->left, rect->top, rect->right, rect->bottom);
  if (box.Empty()) return true;
  std::uint32_t sides = flags & kBfRect;
  std::uint32_t outer = edge & (kBdrRaisedOuter | kBdrSunkenOuter);
  std::uint32_t inner = edge & (kBdrRaisedInner | kBdrSunkenInner);
  Box rest = box;
  ColorRef middle = kFace;
  if (flags & kBfMono) {
    // One-dimensional: a single one-pixel frame in the text colour.
    if (outer || inner) {
      std::uint32_t frame = draw::PixelOf(context->textColor);
      draw::EdgeRing(px, &rest, sides, frame, frame);
    }
    middle = context->bkColor;
  } else if (flags & kBfFlat) {
    if (outer) draw::EdgeRing(px, &rest, sides, draw::PixelOf(kShadow), draw::PixelOf(kShadow));
    if (inner) draw::EdgeRing(px, &rest, sides, draw::PixelOf(kFace), draw::PixelOf(kFace));
  } else {
    if (outer & kBdrRaisedOuter)
      draw::EdgeRing(px, &rest, sides, draw::PixelOf(kLight), draw::PixelOf(kDarkShadow));
    else if (outer)
      draw::EdgeRing(px, &rest, sides, draw::PixelOf(kShadow), draw::PixelOf(kHighlight));
    if (inner & kBdrRaisedInner)
      draw::EdgeRing(px, &rest, sides, draw::PixelOf(kHighlight), draw::PixelOf(kShadow));
    else if (inner)
      draw::EdgeRing(px, &rest, sides, draw::PixelOf(kDarkShadow), draw::PixelOf(kLight));
  }
  if (flags & kBfMiddle) px.Fill(rest, draw::PixelOf(middle));
  if (flags & kBfAdjust) {
    // The rectangle left inside the edge, back in logical coordinates.
    auto toLogical = [](std::int64_t v, std::int64_t origin) {
      return static_cast<std::int32_t>(v - origin);
    };
    rect->left = toLogical(rest.left, box.left - rect->left);
    rect->top = toLogical(rest.top, box.top - rect->top);
    rect->right = toLogical(rest.right, box.right - rect->right);
    rect->bottom = toLogical(rest.bottom, box.bottom - rect->bottom);
  }
  return true;
}

}  // namespace plat
