// The per-DisplayMode drawings of one gesture message: marks (2, 3), the sample text (4)
// and the span bar (5).
#include "render/visualisations.h"

#include "platform/draw/draw.h"
#include "render/canvas_select.h"
#include "render/pinch.h"
#include "render/render_state.h"
#include "render/repaint.h"
#include "render/wrap_math.h"
#include "settings/gesture_kinds.h"
#include "settings/settings.h"

namespace {

constexpr plat::ColorRef kBlack = 0x000000;
constexpr plat::ColorRef kRed = 0x0000FF;
constexpr std::int32_t kMarkRadius = 5;
constexpr std::int32_t kBarHalfHeight = 5;
constexpr std::int32_t kSampleTextMode = 4;
constexpr std::int32_t kSpanBarMode = 5;
constexpr std::uint32_t kCentred = plat::kDtCenter | plat::kDtVCenter;                  // format 5
constexpr std::uint32_t kBarEdgeFlags = plat::kBfRect | plat::kBfFlat | plat::kBfMono;  // 0xC00F
constexpr std::uint32_t kDisplayFontCount = 24;

std::uint32_t LowerWord(const plat::GestureRecord& record) {
  return static_cast<std::uint32_t>(record.arguments);
}
std::uint32_t UpperWord(const plat::GestureRecord& record) {
  return static_cast<std::uint32_t>(record.arguments >> 32);
}

// An ellipse in the bounding box (x - r, y - r) .. (x + r, y + r).
void EllipseAround(RenderState& state, std::int32_t x, std::int32_t y, std::int32_t r) {
  // The box wraps instead of overflowing when a position lies near the 32-bit limits. With r = 5
  // at x = 100 it runs from 95 to 105, and Ellipse leaves out the right and bottom edges.
  plat::Ellipse(state.canvas, WrapSub(x, r), WrapSub(y, r), WrapAdd(x, r), WrapAdd(y, r));
}

}  // namespace

void DrawGestureMarks(RenderState& state, const plat::GestureRecord* record) {
  if (!record) return;
  const GestureKind* kind = FindGestureKind(record->id);
  // Unknown identifiers stop here, and so do kinds without a Show setting (BEGIN, END, ROTATE).
  // The member pointer picks the kind's own setting out of the record.
  if (!kind || !kind->markGate || state.settings.*kind->markGate == 0) return;
  const std::int32_t px = WrapAdd(record->x, state.settings.GestureOffsetX);
  const std::int32_t py = WrapAdd(record->y, state.settings.GestureOffsetY);
  if (state.canvas == plat::kNoHandle) return;

  // The table lookup succeeded, so the identifier is below kGestureIdCount and can index the
  // brushes without a range check.
  plat::Hgdiobj brush = state.kit.GestureBrushes[record->id];
  if (brush == plat::kNoHandle) brush = state.kit.GestureBrushes[kBlackBrushEntry];
  const plat::Hgdiobj earlier = plat::SelectObject(state.canvas, brush);

  if (record->id == plat::kGidDirectManipulation && LowerWord(*record) != 0) {
    // The second point: P displaced by the two signed 16-bit halves of the lower word.
    const std::uint32_t lower = LowerWord(*record);
    const std::int16_t dx = static_cast<std::int16_t>(lower & 0xFFFF);
    // The 16-bit casts bring back the sign: a lower word of 0xFFF60014 gives dx = 20 and dy = -10,
    // a second disc to the right of and above the first.
    const std::int16_t dy = static_cast<std::int16_t>(lower >> 16);
    EllipseAround(state, WrapAdd(px, dx), WrapAdd(py, dy), kMarkRadius);
  } else if (record->id == plat::kGidPan && UpperWord(*record) != 0 &&
             (record->flags & plat::kGfInertia) == 0) {
    // A background-coloured disc about as wide as the upper word (arithmetic shift).
    const std::int32_t r = static_cast<std::int32_t>(UpperWord(*record)) >> 1;
    const plat::Hgdiobj disc = plat::CreateSolidBrush(state.settings.BkColor);
    // The kind's brush comes back here and has to be selected again before DeleteObject, since a
    // selected brush cannot be deleted, and before the mark below, which is painted with it on top
    // of this disc.
    const plat::Hgdiobj beforeDisc = plat::SelectObject(state.canvas, disc);
    EllipseAround(state, px, py, r);
    RestoreEarlier(state.canvas, beforeDisc);
    plat::DeleteObject(disc);
  }

  EllipseAround(state, px, py, kMarkRadius);
  RestoreEarlier(state.canvas, earlier);
  RequestMainWindowRepaint(state.windows, false);
}

void DrawSampleText(RenderState& state, const plat::GestureRecord* record) {
  if (record && state.settings.DisplayMode == kSampleTextMode) {
    plat::ColorRef color = kBlack;
    // A seen lift is tested first, so BEGIN and END then draw the text too, in red. Otherwise they
    // return without a repaint request. A kind without a colour, such as ROTATE, keeps black.
    if (state.liftSeen.Seen()) {
      color = kRed;
    } else if (record->id == plat::kGidBegin || record->id == plat::kGidEnd) {
      return;
    } else if (const GestureKind* kind = FindGestureKind(record->id); kind && kind->color) {
      color = state.settings.*kind->color;
    }

    plat::Hgdiobj earlier = plat::kNoHandle;
    if (state.pinch.sampleFontIndex >= 1 && state.pinch.sampleFontIndex <= kDisplayFontCount) {
      earlier =
          plat::SelectObject(state.canvas, state.kit.DisplayFonts[state.pinch.sampleFontIndex]);
    }
    plat::SetTextColor(state.canvas, color);
    plat::SetBkColor(state.canvas, state.settings.BkColor);
    plat::Rect whole = state.screen.rect;
    plat::DrawText(state.canvas, u"Sample Text", -1, &whole, kCentred);
    RestoreEarlier(state.canvas, earlier);
  }
  // Reached for a null record and in the other display modes as well: the repaint is requested
  // even when no text was drawn.
  RequestMainWindowRepaint(state.windows, false);
}

void DrawSpanBar(RenderState& state, const plat::GestureRecord* record) {
  if (!record || state.settings.DisplayMode != kSpanBarMode) return;

  // Half-width, unsigned: half the upper word, a quarter of the screen for 0 or 1, at
  // most a third of the screen.
  std::uint32_t h = UpperWord(*record) >> 1;
  // On a screen 800 pixels wide, a word of 300 gives h = 150, a word of 1 gives 800 / 4 = 200, and
  // a word of 1000 gives 500, cut to 800 / 3 = 266.
  if (h == 0) h = static_cast<std::uint32_t>(state.screen.width / 4);
  const std::uint32_t cap = static_cast<std::uint32_t>(state.screen.width / 3);
  if (!(h < cap)) h = cap;

  const std::int32_t x = record->x;
  const std::int32_t y = record->y;
  const std::int32_t half = static_cast<std::int32_t>(h);
  plat::Rect bar = {WrapSub(x, half), WrapSub(y, kBarHalfHeight), WrapAdd(x, half),
                    WrapAdd(y, kBarHalfHeight)};
  // Clipped before drawing, so that the edge goes around the visible part: with x = 50 and h = 150
  // the bar starts at 0 instead of -100 and its left side still shows.
  if (bar.left < state.screen.rect.left) bar.left = state.screen.rect.left;
  if (bar.top < state.screen.rect.top) bar.top = state.screen.rect.top;
  if (bar.right > state.screen.rect.right) bar.right = state.screen.rect.right;
  if (bar.bottom > state.screen.rect.bottom) bar.bottom = state.screen.rect.bottom;

  plat::SetTextColor(state.canvas, kBlack);
  plat::SetBkColor(state.canvas, state.settings.BkColor);
  plat::DrawEdge(state.canvas, &bar, plat::kEdgeEtched, kBarEdgeFlags);
  // One pixel less on each side, so that the fill does not paint over the outline.
  plat::InflateRect(&bar, -1, -1);

  plat::Hgdiobj brush = plat::kNoHandle;
  // The identifier comes straight from the message, with no table lookup before it, hence the
  // range check ahead of the brush index.
  if (state.liftSeen.Seen()) {
    brush = state.kit.GestureBrushes[kRedBrushEntry];
  } else if (record->id < kGestureIdCount) {
    brush = state.kit.GestureBrushes[record->id];
  }
  if (brush == plat::kNoHandle) return;
  plat::FillRect(state.canvas, &bar, brush);
  RequestMainWindowRepaint(state.windows, false);
}
