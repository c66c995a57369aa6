// The background (BkColor, with the wallpaper on it in BkMode 1) and the GesturePanel:
// a titled box with one label box per tracked gesture kind, recoloured per message.
#include "render/background.h"

#include "platform/draw/draw.h"
#include "render/canvas_select.h"
#include "render/render_state.h"
#include "render/repaint.h"
#include "render/wallpaper.h"
#include "render/wrap_math.h"
#include "settings/gesture_kinds.h"
#include "settings/settings.h"

namespace {

// Colours are 0x00BBGGRR, so the low byte is red.
constexpr plat::ColorRef kRed = 0x0000FF;
constexpr std::uint32_t kCentred = plat::kDtCenter | plat::kDtVCenter;  // format 5
// Indexes into DisplayFonts, where entry n is 12 + 7 * (n - 1) points high: the title is 12
// points, the labels 19.
constexpr int kTitleFont = 1;
constexpr int kLabelFont = 2;
constexpr std::int32_t kLabelWidth = 200;
constexpr std::int32_t kLabelHeight = 40;
constexpr const char16_t* kTitle = u"Win CE7 Gestures";

// One label box of the panel: the settings that place it (X is its left edge, Y its lower
// edge) and its idle text; it is highlighted in its kind's colour.
struct LabelBox {
  // Compared with the record's id in FindLabel. HighlightGestureLabel also looks this identifier
  // up as a gesture kind and reads its colour, so an entry added to kLabels needs a kind that has
  // one.
  std::uint32_t gestureId;
  // Members of the settings, not values: the position is read again at each draw, so a changed
  // setting moves the box the next time it is drawn.
  std::int32_t SettingsRecord::*x;
  std::int32_t SettingsRecord::*y;
  const char16_t* idleText;
};

// In drawing order.
constexpr LabelBox kLabels[] = {
    {plat::kGidPan, &SettingsRecord::GestInfoPan_X, &SettingsRecord::GestInfoPan_Y, u"PAN"},
    {plat::kGidScroll, &SettingsRecord::GestInfoScroll_X, &SettingsRecord::GestInfoScroll_Y,
     u"SCROLL"},
    {plat::kGidSelect, &SettingsRecord::GestInfoSelect_X, &SettingsRecord::GestInfoSelect_Y,
     u"SELECT"},
    {plat::kGidDoubleSelect, &SettingsRecord::GestInfoDblSelect_X,
     &SettingsRecord::GestInfoDblSelect_Y, u"DOUBLESELECT"},
    {plat::kGidHold, &SettingsRecord::GestInfoHold_X, &SettingsRecord::GestInfoHold_Y, u"HOLD"},
};

// The box grows upwards from Y: X 10 and Y 100 give left 10, top 60, right 210, bottom 100. The
// box, its idle text and its highlight all use this rectangle, which keeps them aligned.
plat::Rect LabelRect(const RenderState& state, const LabelBox& label) {
  const std::int32_t x = state.settings.*label.x;
  const std::int32_t y = state.settings.*label.y;
  return {x, WrapSub(y, kLabelHeight), WrapAdd(x, kLabelWidth), y};
}

// Null means that the panel has no box for the kind; the caller then draws nothing.
const LabelBox* FindLabel(std::uint32_t gestureId) {
  for (const LabelBox& label : kLabels) {
    if (label.gestureId == gestureId) return &label;
  }
  return nullptr;
}

// The SCROLL label shows the direction: bits 16 to 19 of the upper argument word.
const char16_t* ScrollText(const plat::GestureRecord& record) {
  // The field is bits 48 to 51 of the 64-bit arguments. With arguments 0x0003000000000000 the
  // upper word is 0x00030000, the field is 3 and the text is "SCROLL v".
  const std::uint32_t upper = static_cast<std::uint32_t>(record.arguments >> 32);
  switch ((upper >> 16) & 0xF) {
    case 1:
      return u"SCROLL ^";
    case 2:
      return u"SCROLL >";
    case 3:
      return u"SCROLL v";
    case 4:
      return u"SCROLL <";
    // Reached for 0 and for 5 to 15.
    default:
      return u"SCROLL -";
  }
}

// The wallpaper at its own size in the top-left corner.
void CopyWallpaper(RenderState& state) {
  const plat::Hdc source = plat::CreateCompatibleDC(plat::kNoHandle);
  const plat::Hgdiobj earlier = plat::SelectObject(source, state.wallpaper.bitmap);
  // Source and destination sizes are equal, so nothing is scaled.
  plat::StretchBlt(state.canvas, 0, 0, state.wallpaper.width, state.wallpaper.height, source, 0, 0,
                   state.wallpaper.width, state.wallpaper.height, plat::kSrcCopy);
  // The bitmap outlives this context, so it is taken out before the context is deleted and can be
  // selected again at the next call.
  RestoreEarlier(source, earlier);
  plat::DeleteDC(source);
}

}  // namespace

void FillCanvas(RenderState& state, plat::ColorRef color) {
  const plat::Hgdiobj brush = plat::CreateSolidBrush(color);
  // FillRect leaves out the right and bottom edges, so the full width and height cover exactly the
  // last column and row.
  const plat::Rect whole = {0, 0, state.screen.width, state.screen.height};
  plat::FillRect(state.canvas, &whole, brush);
  plat::DeleteObject(brush);
}

// In any other BkMode nothing is filled and the panel goes over whatever the Canvas holds;
// ClearLiveCanvas fills beforehand for that case.
void DrawBackground(RenderState& state) {
  if (state.settings.BkMode == kBkModeWallpaper) {
    // The colour goes first because the wallpaper may be smaller than the screen; it shows
    // wherever the wallpaper does not reach.
    FillCanvas(state, state.settings.BkColor);
    CopyWallpaper(state);
  } else if (state.settings.BkMode == kBkModeColor) {
    FillCanvas(state, state.settings.BkColor);
  }
  // Only marks the window: the paint comes after this message, with the panel on it.
  RequestMainWindowRepaint(state.windows, true);

  const std::int32_t panX = state.settings.GestInfoPan_X;
  const std::int32_t panY = state.settings.GestInfoPan_Y;
  plat::Hgdiobj earlierBrush = plat::kNoHandle;
  // The frame hangs on two labels only: left, top and right follow PAN, the bottom follows HOLD.
  // PAN at (20, 100) and HOLD's Y at 300 give a frame from (16, 30) to (223, 303). Labels placed
  // outside that span are drawn outside the frame.
  const plat::Hgdiobj frameBrush = plat::CreateSolidBrush(state.settings.GestInfoBkColor_2);
  SelectRemembering(state.canvas, frameBrush, &earlierBrush);
  plat::Rectangle(state.canvas, WrapSub(panX, 4), WrapSub(panY, 70), WrapAdd(panX, 203),
                  WrapAdd(state.settings.GestInfoHold_Y, 3));

  const plat::Hgdiobj labelBrush = plat::CreateSolidBrush(state.settings.GestInfoBkColor);
  // earlierBrush already holds the context's own brush from the first select, so this one does not
  // replace it with frameBrush.
  SelectRemembering(state.canvas, labelBrush, &earlierBrush);
  for (const LabelBox& label : kLabels) {
    const plat::Rect box = LabelRect(state, label);
    plat::Rectangle(state.canvas, box.left, box.top, box.right, box.bottom);
  }

  plat::Hgdiobj earlierFont = plat::kNoHandle;
  SelectRemembering(state.canvas, state.kit.DisplayFonts[kTitleFont], &earlierFont);
  // The two panel colours swap roles here: the title is written in the labels' fill colour on the
  // frame's fill colour.
  plat::SetTextColor(state.canvas, state.settings.GestInfoBkColor);
  plat::SetBkColor(state.canvas, state.settings.GestInfoBkColor_2);
  // The title ends at panY - 40, which is the top edge of the PAN box, so it sits directly on that
  // box.
  plat::Rect title = {panX, WrapSub(panY, 66), WrapAdd(panX, kLabelWidth), WrapSub(panY, 40)};
  plat::DrawText(state.canvas, kTitle, -1, &title, kCentred);

  SelectRemembering(state.canvas, state.kit.DisplayFonts[kLabelFont], &earlierFont);
  plat::SetTextColor(state.canvas, state.settings.GestInfoDisTxtColor);
  plat::SetBkColor(state.canvas, state.settings.GestInfoBkColor);
  for (const LabelBox& label : kLabels) {
    plat::Rect box = LabelRect(state, label);
    plat::DrawText(state.canvas, label.idleText, -1, &box, kCentred);
  }

  // Both brushes must be out of the context before they are deleted, so the restoring comes first.
  // The text colours are left as set; code that draws text on the Canvas sets its own.
  RestoreEarlier(state.canvas, earlierFont);
  RestoreEarlier(state.canvas, earlierBrush);
  plat::DeleteObject(frameBrush);
  plat::DeleteObject(labelBrush);
}

// A null record, ShowGestureIcons at 0 or a kind without a box leaves only the repaint request.
// Just the text is drawn, over the box that DrawBackground put on the Canvas earlier.
void HighlightGestureLabel(RenderState& state, const plat::GestureRecord* record) {
  const LabelBox* label = nullptr;
  if (record && state.settings.ShowGestureIcons != 0) label = FindLabel(record->id);
  if (label) {
    const char16_t* text = record->id == plat::kGidScroll ? ScrollText(*record) : label->idleText;
    const bool liftSeen = state.liftSeen.Seen();
    const plat::ColorRef color =
        liftSeen ? kRed : state.settings.*FindGestureKind(label->gestureId)->color;

    plat::Hgdiobj earlierFont = plat::kNoHandle;
    SelectRemembering(state.canvas, state.kit.DisplayFonts[kLabelFont], &earlierFont);
    plat::SetTextColor(state.canvas, color);
    plat::SetBkColor(state.canvas, state.settings.GestInfoBkColor);
    plat::Rect box = LabelRect(state, *label);
    plat::DrawText(state.canvas, text, -1, &box, kCentred);
    RestoreEarlier(state.canvas, earlierFont);
  }
  RequestMainWindowRepaint(state.windows, false);
}
