// The background (BkColor, with the wallpaper on it in BkMode 1) and the GesturePanel:
// a titled box with one label box per tracked gesture kind, recoloured per message.
#include "render/background.h"

#include <atomic>

#include "core/lift_seen.h"
#include "platform/draw/draw.h"
#include "render/canvas_select.h"
#include "render/drawing_kit.h"
#include "render/repaint.h"
#include "render/wallpaper.h"
#include "render/wrap_math.h"
#include "settings/settings.h"

namespace {

constexpr plat::ColorRef kRed = 0x0000FF;
constexpr std::uint32_t kCentred = plat::kDtCenter | plat::kDtVCenter;  // format 5
constexpr int kTitleFont = 1;
constexpr int kLabelFont = 2;
// The frame drawn by DrawBackground is fitted to this width: it runs from 4 pixels left of the PAN
// label to 3 pixels past its right edge.
constexpr std::int32_t kLabelWidth = 200;
constexpr std::int32_t kLabelHeight = 40;
constexpr const char16_t* kTitle = u"Win CE7 Gestures";

// One label box of the panel: the settings that place it (X is its left edge, Y its lower
// edge), its idle text and its highlight colour.
struct LabelBox {
  // The link to incoming records: FindLabel compares it with the record's id.
  std::uint32_t gestureId;
  // Member pointers let the table be constant while each draw reads the current values from
  // Settings.
  std::int32_t SettingsRecord::*x;
  std::int32_t SettingsRecord::*y;
  const char16_t* idleText;
  plat::ColorRef SettingsRecord::*color;
};

// In drawing order.
constexpr LabelBox kLabels[] = {
    {plat::kGidPan, &SettingsRecord::GestInfoPan_X, &SettingsRecord::GestInfoPan_Y, u"PAN",
     &SettingsRecord::PANColor},
    {plat::kGidScroll, &SettingsRecord::GestInfoScroll_X, &SettingsRecord::GestInfoScroll_Y,
     u"SCROLL", &SettingsRecord::SCROLLColor},
    {plat::kGidSelect, &SettingsRecord::GestInfoSelect_X, &SettingsRecord::GestInfoSelect_Y,
     u"SELECT", &SettingsRecord::SELECTColor},
    {plat::kGidDoubleSelect, &SettingsRecord::GestInfoDblSelect_X,
     &SettingsRecord::GestInfoDblSelect_Y, u"DOUBLESELECT", &SettingsRecord::DSELECTColor},
    {plat::kGidHold, &SettingsRecord::GestInfoHold_X, &SettingsRecord::GestInfoHold_Y, u"HOLD",
     &SettingsRecord::HOLDColor},
};

// Builds the box upwards from the lower edge: X 20 and Y 100 give left 20, top 60, right 220,
// bottom 100.
plat::Rect LabelRect(const LabelBox& label) {
  const std::int32_t x = Settings.*label.x;
  const std::int32_t y = Settings.*label.y;
  return {x, WrapSub(y, kLabelHeight), WrapAdd(x, kLabelWidth), y};
}

// Null means the kind has no label in the panel, and the caller then draws no text.
const LabelBox* FindLabel(std::uint32_t gestureId) {
  for (const LabelBox& label : kLabels) {
    if (label.gestureId == gestureId) return &label;
  }
  return nullptr;
}

// The SCROLL label shows the direction: bits 16 to 19 of the upper argument word.
const char16_t* ScrollText(const plat::GestureRecord& record) {
  // For arguments 0x0003000000000000 the upper word is 0x00030000 and the direction is 3, shown as
  // "SCROLL v". Zero and values above 4 show the dash.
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
    default:
      return u"SCROLL -";
  }
}

// The wallpaper at its own size in the top-left corner.
void CopyWallpaper() {
  // A bitmap can be copied from only while it is selected into a memory context, so a temporary
  // one is made for the copy. Source and target sizes are equal, so nothing is scaled.
  const plat::Hdc source = plat::CreateCompatibleDC(plat::kNoHandle);
  const plat::Hgdiobj earlier = plat::SelectObject(source, Wallpaper.bitmap);
  plat::StretchBlt(Canvas, 0, 0, Wallpaper.width, Wallpaper.height, source, 0, 0, Wallpaper.width,
                   Wallpaper.height, plat::kSrcCopy);
  // Deselects the wallpaper before the context goes; the bitmap itself is kept for the next draw.
  RestoreEarlier(source, earlier);
  plat::DeleteDC(source);
}

}  // namespace

void FillCanvas(plat::ColorRef color) {
  const plat::Hgdiobj brush = plat::CreateSolidBrush(color);
  const plat::Rect whole = {0, 0, ScreenWidth, ScreenHeight};
  plat::FillRect(Canvas, &whole, brush);
  // The brush was passed to FillRect and never selected, so it can be deleted without restoring
  // anything.
  plat::DeleteObject(brush);
}

// Draws from back to front: background, frame, label boxes, then texts. In any other BkMode the
// fill is skipped and the earlier Canvas pixels outside the panel remain.
void DrawBackground() {
  if (Settings.BkMode == kBkModeWallpaper) {
    // The colour goes first because the wallpaper keeps its own size and may leave part of the
    // screen uncovered.
    FillCanvas(Settings.BkColor);
    CopyWallpaper();
  } else if (Settings.BkMode == kBkModeColor) {
    FillCanvas(Settings.BkColor);
  }
  // Only marks the window: the paint comes after this message, with the panel on it.
  RequestMainWindowRepaint(true);

  const std::int32_t panX = Settings.GestInfoPan_X;
  const std::int32_t panY = Settings.GestInfoPan_Y;
  // Shared by both brush selections below. Only the first one stores a handle here, so this holds
  // the Canvas's own brush and not frameBrush.
  plat::Hgdiobj earlierBrush = plat::kNoHandle;
  const plat::Hgdiobj frameBrush = plat::CreateSolidBrush(Settings.GestInfoBkColor_2);
  SelectRemembering(Canvas, frameBrush, &earlierBrush);
  // PAN fixes the left, top and right edges and HOLD the bottom, so the other labels must be
  // placed between them. PAN at (20, 100) and HOLD Y 300 give a frame from (16, 30) to (223, 303).
  plat::Rectangle(Canvas, WrapSub(panX, 4), WrapSub(panY, 70), WrapAdd(panX, 203),
                  WrapAdd(Settings.GestInfoHold_Y, 3));

  const plat::Hgdiobj labelBrush = plat::CreateSolidBrush(Settings.GestInfoBkColor);
  SelectRemembering(Canvas, labelBrush, &earlierBrush);
  for (const LabelBox& label : kLabels) {
    const plat::Rect box = LabelRect(label);
    plat::Rectangle(Canvas, box.left, box.top, box.right, box.bottom);
  }

  plat::Hgdiobj earlierFont = plat::kNoHandle;
  SelectRemembering(Canvas, DrawingKit.DisplayFonts[kTitleFont], &earlierFont);
  plat::SetTextColor(Canvas, Settings.GestInfoBkColor);
  plat::SetBkColor(Canvas, Settings.GestInfoBkColor_2);
  // Fills the gap above the PAN box: with panY 100 the title spans 34 to 60, and the box starts at
  // 60.
  plat::Rect title = {panX, WrapSub(panY, 66), WrapAdd(panX, kLabelWidth), WrapSub(panY, 40)};
  plat::DrawText(Canvas, kTitle, -1, &title, kCentred);

  SelectRemembering(Canvas, DrawingKit.DisplayFonts[kLabelFont], &earlierFont);
  plat::SetTextColor(Canvas, Settings.GestInfoDisTxtColor);
  plat::SetBkColor(Canvas, Settings.GestInfoBkColor);
  for (const LabelBox& label : kLabels) {
    plat::Rect box = LabelRect(label);
    plat::DrawText(Canvas, label.idleText, -1, &box, kCentred);
  }

  // The Canvas must let go of both brushes before they are deleted, since a selected object must
  // not be destroyed.
  RestoreEarlier(Canvas, earlierFont);
  RestoreEarlier(Canvas, earlierBrush);
  plat::DeleteObject(frameBrush);
  plat::DeleteObject(labelBrush);
}

// A null record, icons switched off or a kind without a label skips the drawing but still reaches
// the repaint request.
void HighlightGestureLabel(const plat::GestureRecord* record) {
  const LabelBox* label = nullptr;
  if (record && Settings.ShowGestureIcons != 0) label = FindLabel(record->id);
  if (label) {
    const char16_t* text = record->id == plat::kGidScroll ? ScrollText(*record) : label->idleText;
    // Relaxed order yields the flag's value alone; it does not make other writes of the setting
    // thread visible here.
    const bool liftSeen = LiftSeenFlag.load(std::memory_order_relaxed) != 0;
    const plat::ColorRef color = liftSeen ? kRed : Settings.*label->color;

    plat::Hgdiobj earlierFont = plat::kNoHandle;
    SelectRemembering(Canvas, DrawingKit.DisplayFonts[kLabelFont], &earlierFont);
    plat::SetTextColor(Canvas, color);
    plat::SetBkColor(Canvas, Settings.GestInfoBkColor);
    plat::Rect box = LabelRect(*label);
    plat::DrawText(Canvas, text, -1, &box, kCentred);
    RestoreEarlier(Canvas, earlierFont);
  }
  RequestMainWindowRepaint(false);
}
