/*
 * Paints the parts of a window that its own code does not: the frame, and the client background in
 * the class brush. Both painters point one shared drawing context at the window's surface, draw,
 * and then mark the screen as changed. The context and two brushes are made on first use and kept
 * until ReleaseFramePainter.
 */
#include "platform/window/frame_painter.h"

#include "platform/draw/draw.h"
#include "platform/draw/surface.h"
#include "platform/window/screen_composer.h"
#include "platform/window/window_class.h"

namespace plat {
namespace {

struct PainterObjects {
  Hdc dc = kNoHandle;  // retargeted at each window in turn
  Hgdiobj captionBrush = kNoHandle;
  Hgdiobj closeBoxBrush = kNoHandle;
};

// Shared by all windows, so whatever is selected into the context for one has to be restored
// before the next.
PainterObjects objects;

// The painter's context on `surface` with its origin at (x, y) and clipped to `clip`.
Hdc TargetDc(cairo_surface_t* surface, std::int32_t x, std::int32_t y, const Rect& clip) {
  // The first call creates the context and later ones only retarget it. Either way the result can
  // be kNoHandle, which callers must test before drawing.
  if (objects.dc == kNoHandle) {
    objects.dc = CreateSurfaceDC(surface, x, y, clip);
    return objects.dc;
  }
  return SetSurfaceDCTarget(objects.dc, surface, x, y, clip) ? objects.dc : kNoHandle;
}

// The colour counts only when the slot is empty; afterwards the stored brush is returned whatever
// colour is passed, so each slot must stay with one colour.
Hgdiobj Brush(Hgdiobj* slot, ColorRef color) {
  if (*slot == kNoHandle) *slot = CreateSolidBrush(color);
  return *slot;
}

void FillBox(Hdc dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
             Hgdiobj brush) {
  const Rect r{left, top, right, bottom};
  FillRect(dc, &r, brush);
}

// A one-pixel line around `r`, inside it.
void LineFrame(Hdc dc, const Rect& r, Hgdiobj brush) {
  // Right and bottom are exclusive, hence the -1 for the far lines. The corners are filled twice,
  // which does no harm with a solid brush.
  FillBox(dc, r.left, r.top, r.right, r.top + 1, brush);
  FillBox(dc, r.left, r.bottom - 1, r.right, r.bottom, brush);
  FillBox(dc, r.left, r.top, r.left + 1, r.bottom, brush);
  FillBox(dc, r.right - 1, r.top, r.right, r.bottom, brush);
}

void PaintCloseBox(Hdc dc, const Rect& box) {
  FillRect(dc, &box, Brush(&objects.closeBoxBrush, kCloseBoxColor));
  Rect edge = box;
  DrawEdge(dc, &edge, kBdrRaisedOuter | kBdrRaisedInner, kBfRect);
  // The cross: two diagonals of 2x2 squares, 5 pixels in from the box's sides.
  const Hgdiobj black = GetStockObject(kStockBlackBrush);
  const std::int32_t side = box.right - box.left;
  // For a box of side 20, i runs from 0 to 8; the last square spans 13 to 15, again 5 pixels from
  // the far side. A side below 12 draws no cross.
  for (std::int32_t i = 0; i + 12 <= side; ++i) {
    FillBox(dc, box.left + 5 + i, box.top + 5 + i, box.left + 7 + i, box.top + 7 + i, black);
    FillBox(dc, box.right - 7 - i, box.top + 5 + i, box.right - 5 - i, box.top + 7 + i, black);
  }
}

void PaintCaption(Hdc dc, const Window& w) {
  const FrameMetrics& f = w.frame;
  FillRect(dc, &f.captionRect, Brush(&objects.captionBrush, kCaptionColor));
  Rect text = f.captionRect;
  text.left += kCaptionTextIndent;
  // Ends the text short of the close box; in a narrow window this can leave no room, and the title
  // is then skipped.
  if (f.closeBox) text.right = f.closeBoxRect.left - kCaptionTextIndent;
  if (!w.title.empty() && text.right > text.left) {
    const Hgdiobj oldFont = SelectObject(dc, GetStockObject(kStockSystemFont));
    const ColorRef oldText = SetTextColor(dc, kCaptionTextColor);
    const ColorRef oldBk = SetBkColor(dc, kCaptionColor);
    DrawText(dc, w.title.c_str(), static_cast<int>(w.title.size()), &text,
             kDtVCenter | kDtSingleLine);
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);
    if (oldFont != kNoHandle) SelectObject(dc, oldFont);
  }
  if (f.closeBox) PaintCloseBox(dc, f.closeBoxRect);
}

}  // namespace

void PaintFrame(Window& w) {
  const FrameMetrics& f = w.frame;
  // Without a frame or an area nothing is drawn, and the screen is not marked as changed.
  if (!f.HasFrame() || w.width <= 0 || w.height <= 0) return;
  const Rect whole{0, 0, w.width, w.height};
  const Hdc dc = TargetDc(w.surface.get(), 0, 0, whole);
  if (dc == kNoHandle) return;
  if (f.outer > 0) {
    if (f.raised) {
      Rect edge = whole;
      DrawEdge(dc, &edge, kBdrRaisedOuter | kBdrRaisedInner, kBfRect);
    } else {
      LineFrame(dc, whole, GetStockObject(kStockBlackBrush));
    }
  }
  if (f.caption) PaintCaption(dc, w);
  if (f.staticEdge) {
    // The client rectangle grown by one pixel on each side, which is the ring ComputeFrameMetrics
    // keeps free for the static edge.
    Rect edge{f.clientLeft - 1, f.clientTop - 1, f.clientLeft + f.clientWidth + 1,
              f.clientTop + f.clientHeight + 1};
    DrawEdge(dc, &edge, kBdrSunkenOuter, kBfRect);
  }
  MarkScreenChanged();
}

void FillClientWithClassBrush(Window& w) {
  const FrameMetrics& f = w.frame;
  if (w.windowClass->background == kNoHandle || f.clientWidth <= 0 || f.clientHeight <= 0) return;
  // The origin moves to the client's corner while the clip is given in window coordinates, so the
  // fill below starts at (0, 0) and cannot touch the frame.
  const Hdc dc = TargetDc(w.surface.get(), f.clientLeft, f.clientTop, f.ClientInWindow());
  if (dc == kNoHandle) return;
  const Rect client{0, 0, f.clientWidth, f.clientHeight};
  FillRect(dc, &client, w.windowClass->background);
  MarkScreenChanged();
}

// Stock brushes and fonts are not owned here and so are not deleted. Resetting the handles lets a
// later paint create the objects anew.
void ReleaseFramePainter() {
  if (objects.dc != kNoHandle) DeleteDC(objects.dc);
  if (objects.captionBrush != kNoHandle) DeleteObject(objects.captionBrush);
  if (objects.closeBoxBrush != kNoHandle) DeleteObject(objects.closeBoxBrush);
  objects = PainterObjects{};
}

}  // namespace plat
