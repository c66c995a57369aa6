// The per-DisplayMode drawings of one gesture message: marks (2, 3), the sample text (4)
// and the span bar (5).
#include "render/visualisations.h"

#include <atomic>

#include "core/lift_seen.h"
#include "platform/draw/draw.h"
#include "render/canvas_select.h"
#include "render/drawing_kit.h"
#include "render/gesture_colors.h"
#include "render/pinch.h"
#include "render/repaint.h"
#include "render/wrap_math.h"
#include "settings/settings.h"

namespace {

constexpr plat::ColorRef kBlack = 0x000000;
// Colour references are 0x00BBGGRR, so the low byte is red.
constexpr plat::ColorRef kRed = 0x0000FF;
constexpr std::int32_t kMarkRadius = 5;
constexpr std::int32_t kBarHalfHeight = 5;
constexpr std::int32_t kSampleTextMode = 4;
constexpr std::int32_t kSpanBarMode = 5;
constexpr std::uint32_t kCentred = plat::kDtCenter | plat::kDtVCenter;                  // format 5
constexpr std::uint32_t kBarEdgeFlags = plat::kBfRect | plat::kBfFlat | plat::kBfMono;  // 0xC00F
constexpr std::uint32_t kMaxGestureBrush = 12;
constexpr std::uint32_t kDisplayFontCount = 24;

// The 64-bit argument is read as two 32-bit words; the cast keeps the low one, the shift in
// UpperWord the high one.
std::uint32_t LowerWord(const plat::GestureRecord& record) {
  return static_cast<std::uint32_t>(record.arguments);
}
std::uint32_t UpperWord(const plat::GestureRecord& record) {
  return static_cast<std::uint32_t>(record.arguments >> 32);
}

// An ellipse in the bounding box (x - r, y - r) .. (x + r, y + r).
void EllipseAround(std::int32_t x, std::int32_t y, std::int32_t r) {
  plat::Ellipse(Canvas, WrapSub(x, r), WrapSub(y, r), WrapAdd(x, r), WrapAdd(y, r));
}

// Relaxed order is enough because the flag only picks a colour here; no other data is read on the
// strength of it.
bool LiftSeen() {
  return LiftSeenFlag.load(std::memory_order_relaxed) != 0;
}

}  // namespace

// The table entry found for the id holds pointers to members of Settings, so gate and colour
// follow the current record. An id without an entry draws nothing, which also means that
// GestureBrushes is indexed only with ids the table knows.
void DrawGestureMarks(const plat::GestureRecord* record) {
  if (!record) return;
  const GestureColor* kind = FindGestureColor(record->id);
  if (!kind || Settings.*kind->markGate == 0) return;
  const std::int32_t px = WrapAdd(record->x, Settings.GestureOffsetX);
  const std::int32_t py = WrapAdd(record->y, Settings.GestureOffsetY);
  if (Canvas == plat::kNoHandle) return;

  plat::Hgdiobj brush = DrawingKit.GestureBrushes[record->id];
  if (brush == plat::kNoHandle) brush = DrawingKit.GestureBrushes[kBlackBrushEntry];
  const plat::Hgdiobj earlier = plat::SelectObject(Canvas, brush);

  if (record->id == plat::kGidDirectManipulation && LowerWord(*record) != 0) {
    // The second point: P displaced by the two signed 16-bit halves of the lower word.
    const std::uint32_t lower = LowerWord(*record);
    // The casts to 16 bits restore the sign: a lower word of 0xFFF60014 gives dx = 20 and dy =
    // -10, a second disc 20 to the right and 10 up.
    const std::int16_t dx = static_cast<std::int16_t>(lower & 0xFFFF);
    const std::int16_t dy = static_cast<std::int16_t>(lower >> 16);
    EllipseAround(WrapAdd(px, dx), WrapAdd(py, dy), kMarkRadius);
  } else if (record->id == plat::kGidPan && UpperWord(*record) != 0 &&
             (record->flags & plat::kGfInertia) == 0) {
    // A background-coloured disc about as wide as the upper word (arithmetic shift).
    const std::int32_t r = static_cast<std::int32_t>(UpperWord(*record)) >> 1;
    // The disc is drawn before the mark, which would otherwise be covered. Restoring beforeDisc
    // puts the kind's brush back for the mark and releases the disc brush, which GDI requires
    // before an object is deleted. An upper word of 41 gives a radius of 20.
    const plat::Hgdiobj disc = plat::CreateSolidBrush(Settings.BkColor);
    const plat::Hgdiobj beforeDisc = plat::SelectObject(Canvas, disc);
    EllipseAround(px, py, r);
    RestoreEarlier(Canvas, beforeDisc);
    plat::DeleteObject(disc);
  }

  EllipseAround(px, py, kMarkRadius);
  RestoreEarlier(Canvas, earlier);
  RequestMainWindowRepaint(false);
}

// The repaint request stands outside the mode check, so a call in another mode or with a null
// record still asks for one; only the early return for BEGIN and END skips it.
void DrawSampleText(const plat::GestureRecord* record) {
  if (record && Settings.DisplayMode == kSampleTextMode) {
    plat::ColorRef color = kBlack;
    if (LiftSeen()) {
      // Tested before the id, so while a lift is seen BEGIN and END draw the text too, in red. An
      // id without a table entry leaves the text black.
      color = kRed;
    } else if (record->id == plat::kGidBegin || record->id == plat::kGidEnd) {
      return;
    } else if (const GestureColor* kind = FindGestureColor(record->id)) {
      color = Settings.*kind->color;
    }

    plat::Hgdiobj earlier = plat::kNoHandle;
    // Outside 1 to 24 no font is selected: the Canvas keeps its current one and `earlier` stays
    // kNoHandle.
    if (SampleFontIndex >= 1 && SampleFontIndex <= kDisplayFontCount) {
      earlier = plat::SelectObject(Canvas, DrawingKit.DisplayFonts[SampleFontIndex]);
    }
    plat::SetTextColor(Canvas, color);
    plat::SetBkColor(Canvas, Settings.BkColor);
    // A copy, so that the shared ScreenRect cannot be changed through the pointer handed to
    // DrawText.
    plat::Rect whole = ScreenRect;
    plat::DrawText(Canvas, u"Sample Text", -1, &whole, kCentred);
    RestoreEarlier(Canvas, earlier);
  }
  RequestMainWindowRepaint(false);
}

void DrawSpanBar(const plat::GestureRecord* record) {
  if (!record || Settings.DisplayMode != kSpanBarMode) return;

  // Half-width, unsigned: half the upper word, a quarter of the screen for 0 or 1, at
  // most a third of the screen.
  std::uint32_t h = UpperWord(*record) >> 1;
  // On a screen 800 wide the cap is 266: an upper word of 300 gives a half-width of 150, 0 or 1
  // gives 200, and 1000 gives 500, cut to 266. The cap also keeps the later cast to signed in
  // range.
  if (h == 0) h = static_cast<std::uint32_t>(ScreenWidth / 4);
  const std::uint32_t cap = static_cast<std::uint32_t>(ScreenWidth / 3);
  if (!(h < cap)) h = cap;

  const std::int32_t x = record->x;
  const std::int32_t y = record->y;
  const std::int32_t half = static_cast<std::int32_t>(h);
  plat::Rect bar = {WrapSub(x, half), WrapSub(y, kBarHalfHeight), WrapAdd(x, half),
                    WrapAdd(y, kBarHalfHeight)};
  // Each side is clipped by itself, so the bar is cut and not moved: x = 100 with a half-width of
  // 150 runs from 0 to 250.
  if (bar.left < ScreenRect.left) bar.left = ScreenRect.left;
  if (bar.top < ScreenRect.top) bar.top = ScreenRect.top;
  if (bar.right > ScreenRect.right) bar.right = ScreenRect.right;
  if (bar.bottom > ScreenRect.bottom) bar.bottom = ScreenRect.bottom;

  plat::SetTextColor(Canvas, kBlack);
  plat::SetBkColor(Canvas, Settings.BkColor);
  plat::DrawEdge(Canvas, &bar, plat::kEdgeEtched, kBarEdgeFlags);
  // Shrunk by one pixel on each side so that the fill does not paint over the outer line of the
  // edge.
  plat::InflateRect(&bar, -1, -1);

  plat::Hgdiobj brush = plat::kNoHandle;
  if (LiftSeen()) {
    brush = DrawingKit.GestureBrushes[kRedBrushEntry];
  } else if (record->id >= 1 && record->id <= kMaxGestureBrush) {
    brush = DrawingKit.GestureBrushes[record->id];
  }
  if (brush == plat::kNoHandle) return;
  plat::FillRect(Canvas, &bar, brush);
  RequestMainWindowRepaint(false);
}
