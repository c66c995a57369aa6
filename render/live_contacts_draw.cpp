/*
 * Draws the live contacts in two layers: trails and the header strip stay on the Canvas, while the
 * marks of contacts that are down go on the context passed in. DrawLiveTrails consumes the steps
 * waiting in each slot and remembers the last point drawn, so the next call continues the line.
 * DrawLiveMarks changes nothing in the contacts and can be repeated at each paint. The brushes and
 * fonts come from CreateLiveDrawing, which has to run first. ClearLiveCanvas wipes the strip as
 * well, so DrawHeaderStrip must follow it to show the strip again.
 */
#include "render/live_contacts_draw.h"

#include "platform/base/text.h"
#include "platform/draw/draw.h"
#include "render/background.h"
#include "render/canvas_select.h"
#include "render/fill_shapes.h"
#include "render/live_palette.h"
#include "render/render_state.h"
#include "settings/settings.h"
#include "touch/live_contacts.h"

namespace {

constexpr std::int32_t kTrailThickness = 2;
constexpr std::int32_t kDownRingRadius = 5;
constexpr std::int32_t kRingSides = 12;
constexpr std::int32_t kEllipseSides = 16;
constexpr std::int32_t kLiftCrossHalf = 4;
constexpr std::int32_t kMarkCrossHalf = 10;
// Larger than kMarkCrossHalf, so the label starts clear of the cross's arms.
constexpr std::int32_t kLabelOffset = 12;
constexpr std::int32_t kLabelWidth = 80;
constexpr std::int32_t kLabelHeight = 14;
constexpr std::int32_t kSmallFontPixels = 13;
constexpr std::uint32_t kHeaderChars = 256;
constexpr plat::ColorRef kHeaderBack = 0xE8E8E8;
constexpr plat::ColorRef kHeaderText = 0x000000;
constexpr plat::ColorRef kHeaderFailed = 0x0000FF;
constexpr plat::ColorRef kLabelBack = 0xFFFFFF;

bool ChecksFailed(const LiveContactsRecord& live) {
  return live.sizeCheckFailed || live.duplicateIdFailed;
}

// LivePaletteIndex must stay below kLivePaletteSize, the number of brushes made.
plat::Hgdiobj BrushFor(const RenderState& state, std::uint32_t id) {
  return state.liveDrawing.brushes[LivePaletteIndex(id)];
}

// Steps are drawn in the order they were stored. Down at (10, 10), a step at (20, 10) and up at
// (30, 10) give a ring, two line pieces and a diagonal cross at the end.
void DrawSteps(RenderState& state, LiveContact& c) {
  const plat::Hgdiobj brush = BrushFor(state, c.id);
  for (std::uint32_t i = 0; i < c.stepCount; ++i) {
    const LiveStep& s = c.steps[i];
    // A down step starts a new trail and is not joined to the previous point. Any other step needs
    // a point already drawn, or there is nothing to draw the line from.
    if (s.kind != LiveStepKind::kDown && c.hasDrawn)
      FillLine(state.canvas, brush, c.drawnX, c.drawnY, s.x, s.y, kTrailThickness);
    if (s.kind == LiveStepKind::kDown)
      FillEllipseOutline(state.canvas, brush, s.x, s.y, kDownRingRadius, kDownRingRadius,
                         kRingSides);
    if (s.kind == LiveStepKind::kUp)
      FillDiagonalCross(state.canvas, brush, s.x, s.y, kLiftCrossHalf, 1);
    // After a lift the stored point no longer counts, so the slot's next trail is not connected to
    // this one.
    c.hasDrawn = s.kind != LiveStepKind::kUp;
    c.drawnX = s.x;
    c.drawnY = s.y;
  }
  // Marks the steps as drawn; otherwise the next call would draw them again.
  c.stepCount = 0;
}

}  // namespace

// Handles are overwritten without a look at what they hold, so call this once, or again only after
// DestroyLiveDrawing. On false, the objects that could be made are still there to be used and
// destroyed.
bool CreateLiveDrawing(RenderState& state) {
  bool made = true;
  for (std::uint32_t i = 0; i < kLivePaletteSize; ++i) {
    state.liveDrawing.brushes[i] = plat::CreateSolidBrush(kLivePalette[i]);
    made = made && state.liveDrawing.brushes[i] != plat::kNoHandle;
  }
  state.liveDrawing.headerBrush = plat::CreateSolidBrush(kHeaderBack);
  plat::LogFont font{};
  plat::GetObject(plat::GetStockObject(plat::kStockSystemFont), sizeof(font), &font);
  font.height = -kSmallFontPixels;
  state.liveDrawing.headerFont = plat::CreateFontIndirect(&font);
  // A second object from the same description, so that each handle has one owner and is deleted
  // once.
  state.liveDrawing.labelFont = plat::CreateFontIndirect(&font);
  return made && state.liveDrawing.headerBrush != plat::kNoHandle &&
         state.liveDrawing.headerFont != plat::kNoHandle &&
         state.liveDrawing.labelFont != plat::kNoHandle;
}

// Empty handles are skipped, so it also works after a partly failed creation or when called twice.
void DestroyLiveDrawing(RenderState& state) {
  for (plat::Hgdiobj& b : state.liveDrawing.brushes) {
    if (b != plat::kNoHandle) plat::DeleteObject(b);
    b = plat::kNoHandle;
  }
  if (state.liveDrawing.headerBrush != plat::kNoHandle)
    plat::DeleteObject(state.liveDrawing.headerBrush);
  if (state.liveDrawing.headerFont != plat::kNoHandle)
    plat::DeleteObject(state.liveDrawing.headerFont);
  if (state.liveDrawing.labelFont != plat::kNoHandle)
    plat::DeleteObject(state.liveDrawing.labelFont);
  state.liveDrawing = LiveDrawingRecord{};
}

void DrawLiveTrails(RenderState& state, LiveContactsRecord& live) {
  for (LiveContact& c : live.slots) {
    // The test is for waiting steps, not for down: a contact that has already lifted still gets
    // its last piece and its cross.
    if (c.used && c.stepCount != 0) DrawSteps(state, c);
  }
}

void DrawLiveMarks(plat::Hdc dc, const RenderState& state, const LiveContactsRecord& live) {
  plat::Hgdiobj earlierFont = plat::kNoHandle;
  SelectRemembering(dc, state.liveDrawing.labelFont, &earlierFont);
  plat::SetBkColor(dc, kLabelBack);
  for (const LiveContact& c : live.slots) {
    if (!c.used || !c.down) continue;
    const plat::Hgdiobj brush = BrushFor(state, c.id);
    FillCross(dc, brush, c.x, c.y, kMarkCrossHalf, 1);
    // One positive side is enough. The sizes are full extents, halved in whole pixels to radii: 30
    // by 21 gives 15 and 10.
    if (c.sized && (c.cx > 0 || c.cy > 0))
      FillEllipseOutline(dc, brush, c.x, c.y, c.cx / 2, c.cy / 2, kEllipseSides);
    // Enough for any 32-bit number: ten digits at most, and the terminator.
    char16_t label[16];
    plat::StrPrintf(label, 16, u"%u", c.id);
    plat::SetTextColor(dc, LiveContactColor(c.id));
    // For a contact at (100, 200) the box runs from (112, 212) to (192, 226).
    plat::Rect box{c.x + kLabelOffset, c.y + kLabelOffset, c.x + kLabelOffset + kLabelWidth,
                   c.y + kLabelOffset + kLabelHeight};
    plat::DrawText(dc, label, -1, &box, plat::kDtSingleLine);
  }
  RestoreEarlier(dc, earlierFont);
}

void FormatHeaderStrip(LiveContactsRecord& live, char16_t* text, std::uint32_t capacity,
                       std::uint64_t nowUs) {
  const std::uint32_t rate = LiveReportRate(live, nowUs);
  // A negative index means that there is no latest contact. The used test below also covers a slot
  // that has been released since.
  const LiveContact* latest = live.latest >= 0 ? &live.slots[live.latest] : nullptr;
  char16_t contact[128];
  if (latest && latest->used) {
    char16_t size[32];
    if (latest->sized) {
      plat::StrPrintf(size, 32, u"%dx%d px", latest->cx, latest->cy);
    } else {
      // The count of 2 is the dash and its terminator, as 15 below is 14 characters and theirs.
      plat::StrCopyN(size, 32, u"-", 2);
    }
    plat::StrPrintf(contact, 128, u"id %u at (%d, %d) px  %u px/s  size %s", latest->id, latest->x,
                    latest->y, latest->velocity, size);
  } else {
    plat::StrCopyN(contact, 128, u"no contact yet", 15);
  }
  const char16_t* failure = !ChecksFailed(live) ? u""
                            : live.sizeCheckFailed && live.duplicateIdFailed
                                ? u"   CHECK FAILED: contact size, duplicate id"
                            : live.sizeCheckFailed ? u"   CHECK FAILED: contact size"
                                                   : u"   CHECK FAILED: duplicate id";
  // A full line reads "down 2 (most 3)   id 7 at (100, 200) px  350 px/s  size 30x21 px   125 Hz",
  // with a failed check appended.
  plat::StrPrintf(text, capacity, u"down %u (most %u)   %s   %u Hz%s", live.downNow, live.mostDown,
                  contact, rate, failure);
}

void DrawHeaderStrip(RenderState& state, LiveContactsRecord& live, std::uint64_t nowUs) {
  char16_t text[kHeaderChars];
  FormatHeaderStrip(live, text, kHeaderChars, nowUs);
  plat::Rect strip{0, 0, state.screen.width, kHeaderStripHeight};
  // The fill removes the previous line, which may have been longer, and any trail that ran under
  // the strip. Trails drawn later go over it.
  plat::FillRect(state.canvas, &strip, state.liveDrawing.headerBrush);
  plat::Hgdiobj earlierFont = plat::kNoHandle;
  SelectRemembering(state.canvas, state.liveDrawing.headerFont, &earlierFont);
  plat::SetTextColor(state.canvas, ChecksFailed(live) ? kHeaderFailed : kHeaderText);
  plat::SetBkColor(state.canvas, kHeaderBack);
  plat::Rect line{4, 3, state.screen.width - 4, kHeaderStripHeight};
  plat::DrawText(state.canvas, text, -1, &line, plat::kDtSingleLine);
  RestoreEarlier(state.canvas, earlierFont);
}

void ClearLiveCanvas(RenderState& state, LiveContactsRecord& live) {
  // DrawBackground fills only in the two background modes; the live view always wipes.
  if (state.settings.BkMode != kBkModeColor && state.settings.BkMode != kBkModeWallpaper)
    FillCanvas(state, state.settings.BkColor);
  // Must come after the fill above, which would otherwise cover the panel. It also asks for the
  // repaint that shows the wiped Canvas.
  DrawBackground(state);
  ClearLiveTrails(live);
}
