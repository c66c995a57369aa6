/*
 * Draws the live touch view in two layers. Trails, down rings and lift crosses are added to the
 * Canvas and stay there, each recorded step being drawn once. Marks for contacts now down go to
 * the context given to DrawLiveMarks, so they can follow a contact without leaving traces on the
 * Canvas. The header strip is redrawn on the Canvas from the current LiveContacts.
 * CreateLiveDrawing has to run first, as it makes the brushes and fonts the others use.
 */
#include "render/live_contacts_draw.h"

#include "platform/base/text.h"
#include "platform/draw/draw.h"
#include "render/background.h"
#include "render/canvas_select.h"
#include "render/drawing_kit.h"
#include "render/fill_shapes.h"
#include "render/live_palette.h"
#include "settings/settings.h"
#include "touch/live_contacts.h"

namespace {

constexpr std::int32_t kTrailThickness = 2;
constexpr std::int32_t kDownRingRadius = 5;
constexpr std::int32_t kRingSides = 12;
constexpr std::int32_t kEllipseSides = 16;
constexpr std::int32_t kLiftCrossHalf = 4;
constexpr std::int32_t kMarkCrossHalf = 10;
constexpr std::int32_t kLabelOffset = 12;
constexpr std::int32_t kLabelWidth = 80;
constexpr std::int32_t kLabelHeight = 14;
constexpr std::int32_t kSmallFontPixels = 13;
constexpr std::uint32_t kHeaderChars = 256;
constexpr plat::ColorRef kHeaderBack = 0xE8E8E8;
constexpr plat::ColorRef kHeaderText = 0x000000;
constexpr plat::ColorRef kHeaderFailed = 0x0000FF;
constexpr plat::ColorRef kLabelBack = 0xFFFFFF;

struct LiveDrawingRecord {
  plat::Hgdiobj brushes[kLivePaletteSize];
  plat::Hgdiobj headerBrush;
  // Two fonts: each keeps the texts it shaped lately, and the header's changing line must
  // not push the identifiers' labels out.
  plat::Hgdiobj headerFont;
  plat::Hgdiobj labelFont;
};
LiveDrawingRecord LiveDrawing{};

// Either failure turns the header text red; FormatHeaderStrip names which one it was.
bool ChecksFailed() {
  return LiveContacts.sizeCheckFailed || LiveContacts.duplicateIdFailed;
}

// Trail and marks of one identifier share this brush, so they match in colour.
plat::Hgdiobj BrushFor(std::uint32_t id) {
  return LiveDrawing.brushes[LivePaletteIndex(id)];
}

// Draws the steps recorded since the last call and empties the list. A down at (10, 10), a move to
// (20, 10) and an up at (20, 15) give a ring, two joined lines and a cross.
void DrawSteps(LiveContact& c) {
  const plat::Hgdiobj brush = BrushFor(c.id);
  for (std::uint32_t i = 0; i < c.stepCount; ++i) {
    const LiveStep& s = c.steps[i];
    // A down is never joined to what came before, and a move with no earlier point only sets the
    // start of the next line.
    if (s.kind != LiveStepKind::kDown && c.hasDrawn)
      FillLine(Canvas, brush, c.drawnX, c.drawnY, s.x, s.y, kTrailThickness);
    if (s.kind == LiveStepKind::kDown)
      FillEllipseOutline(Canvas, brush, s.x, s.y, kDownRingRadius, kDownRingRadius, kRingSides);
    if (s.kind == LiveStepKind::kUp) FillDiagonalCross(Canvas, brush, s.x, s.y, kLiftCrossHalf, 1);
    // A lift ends the trail; otherwise the last point is kept in the contact, so the line
    // continues across calls.
    c.hasDrawn = s.kind != LiveStepKind::kUp;
    c.drawnX = s.x;
    c.drawnY = s.y;
  }
  c.stepCount = 0;
}

}  // namespace

bool CreateLiveDrawing() {
  // A failure does not stop the loop: the remaining objects are still created, and the result
  // tells whether all of them exist.
  bool made = true;
  for (std::uint32_t i = 0; i < kLivePaletteSize; ++i) {
    LiveDrawing.brushes[i] = plat::CreateSolidBrush(kLivePalette[i]);
    made = made && LiveDrawing.brushes[i] != plat::kNoHandle;
  }
  LiveDrawing.headerBrush = plat::CreateSolidBrush(kHeaderBack);
  plat::LogFont font{};
  plat::GetObject(plat::GetStockObject(plat::kStockSystemFont), sizeof(font), &font);
  font.height = -kSmallFontPixels;
  LiveDrawing.headerFont = plat::CreateFontIndirect(&font);
  LiveDrawing.labelFont = plat::CreateFontIndirect(&font);
  return made && LiveDrawing.headerBrush != plat::kNoHandle &&
         LiveDrawing.headerFont != plat::kNoHandle && LiveDrawing.labelFont != plat::kNoHandle;
}

// Checks each handle, so it also cleans up after a CreateLiveDrawing that succeeded only in part.
void DestroyLiveDrawing() {
  for (plat::Hgdiobj& b : LiveDrawing.brushes) {
    if (b != plat::kNoHandle) plat::DeleteObject(b);
    b = plat::kNoHandle;
  }
  if (LiveDrawing.headerBrush != plat::kNoHandle) plat::DeleteObject(LiveDrawing.headerBrush);
  if (LiveDrawing.headerFont != plat::kNoHandle) plat::DeleteObject(LiveDrawing.headerFont);
  if (LiveDrawing.labelFont != plat::kNoHandle) plat::DeleteObject(LiveDrawing.labelFont);
  LiveDrawing = LiveDrawingRecord{};
}

void DrawLiveTrails() {
  for (LiveContact& c : LiveContacts.slots) {
    // Steps are drawn only while their slot is in use, so a lift has to be drawn before the slot
    // is released.
    if (c.used && c.stepCount != 0) DrawSteps(c);
  }
}

void DrawLiveMarks(plat::Hdc dc) {
  plat::Hgdiobj earlierFont = plat::kNoHandle;
  SelectRemembering(dc, LiveDrawing.labelFont, &earlierFont);
  plat::SetBkColor(dc, kLabelBack);
  for (const LiveContact& c : LiveContacts.slots) {
    if (!c.used || !c.down) continue;
    const plat::Hgdiobj brush = BrushFor(c.id);
    FillCross(dc, brush, c.x, c.y, kMarkCrossHalf, 1);
    // The contact size is a full width and height, halved here to radii: 20 by 30 gives 10 and 15.
    // One positive dimension is enough to draw.
    if (c.sized && (c.cx > 0 || c.cy > 0))
      FillEllipseOutline(dc, brush, c.x, c.y, c.cx / 2, c.cy / 2, kEllipseSides);
    // A 32-bit identifier has at most ten digits, so 16 characters hold it with its terminator.
    char16_t label[16];
    plat::StrPrintf(label, 16, u"%u", c.id);
    plat::SetTextColor(dc, LiveContactColor(c.id));
    // Sits below and to the right of the centre, clear of the cross arms: a contact at (100, 200)
    // gets a box from (112, 212) to (192, 226).
    plat::Rect box{c.x + kLabelOffset, c.y + kLabelOffset, c.x + kLabelOffset + kLabelWidth,
                   c.y + kLabelOffset + kLabelHeight};
    plat::DrawText(dc, label, -1, &box, plat::kDtSingleLine);
  }
  RestoreEarlier(dc, earlierFont);
}

// Builds one line such as "down 2 (most 5)   id 7 at (100, 200) px  30 px/s  size 12x14 px   60
// Hz", with any failed check appended.
void FormatHeaderStrip(char16_t* text, std::uint32_t capacity, std::uint64_t nowUs) {
  const std::uint32_t rate = LiveReportRate(nowUs);
  // A negative index means there is no latest contact. A slot that is no longer in use is treated
  // the same way below.
  const LiveContact* latest =
      LiveContacts.latest >= 0 ? &LiveContacts.slots[LiveContacts.latest] : nullptr;
  char16_t contact[128];
  if (latest && latest->used) {
    char16_t size[32];
    if (latest->sized) {
      plat::StrPrintf(size, 32, u"%dx%d px", latest->cx, latest->cy);
    } else {
      plat::StrCopyN(size, 32, u"-", 2);
    }
    plat::StrPrintf(contact, 128, u"id %u at (%d, %d) px  %u px/s  size %s", latest->id, latest->x,
                    latest->y, latest->velocity, size);
  } else {
    // The count includes the terminator: 14 characters and the null.
    plat::StrCopyN(contact, 128, u"no contact yet", 15);
  }
  const char16_t* failure = !ChecksFailed() ? u""
                            : LiveContacts.sizeCheckFailed && LiveContacts.duplicateIdFailed
                                ? u"   CHECK FAILED: contact size, duplicate id"
                            : LiveContacts.sizeCheckFailed ? u"   CHECK FAILED: contact size"
                                                           : u"   CHECK FAILED: duplicate id";
  plat::StrPrintf(text, capacity, u"down %u (most %u)   %s   %u Hz%s", LiveContacts.downNow,
                  LiveContacts.mostDown, contact, rate, failure);
}

void DrawHeaderStrip(std::uint64_t nowUs) {
  char16_t text[kHeaderChars];
  FormatHeaderStrip(text, kHeaderChars, nowUs);
  plat::Rect strip{0, 0, ScreenWidth, kHeaderStripHeight};
  // The Canvas keeps its pixels, so the strip is filled first to remove the previous text and any
  // trail that crossed it.
  plat::FillRect(Canvas, &strip, LiveDrawing.headerBrush);
  plat::Hgdiobj earlierFont = plat::kNoHandle;
  SelectRemembering(Canvas, LiveDrawing.headerFont, &earlierFont);
  plat::SetTextColor(Canvas, ChecksFailed() ? kHeaderFailed : kHeaderText);
  plat::SetBkColor(Canvas, kHeaderBack);
  plat::Rect line{4, 3, ScreenWidth - 4, kHeaderStripHeight};
  plat::DrawText(Canvas, text, -1, &line, plat::kDtSingleLine);
  RestoreEarlier(Canvas, earlierFont);
}

void ClearLiveCanvas() {
  // DrawBackground fills only in the two background modes; the live view always wipes.
  if (Settings.BkMode != kBkModeColor && Settings.BkMode != kBkModeWallpaper)
    FillCanvas(Settings.BkColor);
  // Has to follow the wipe, because it also draws the gesture panel, which a later fill would
  // cover.
  DrawBackground();
  ClearLiveTrails();
}
