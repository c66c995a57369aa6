// The background and the GesturePanel at rest: geometry, colours, texts, BkModes.
#include <gtest/gtest.h>

#include <algorithm>

#include "render/visualisations.h"
#include "tests/render/canvas_pixels.h"
#include "tests/render/picture_check.h"
#include "tests/render/render_fixture.h"

namespace render_test {
namespace {

constexpr plat::ColorRef kWhite = 0xFFFFFF;
constexpr plat::ColorRef kBlack = 0x000000;
constexpr plat::ColorRef kFrame = 0xE6E6E6;
constexpr plat::ColorRef kBox = 0x999999;

struct Box {
  int left, top, right, bottom;
};

// A rectangle drawn with the black one-pixel outline: its edges (right and bottom
// excluded) are black, the pixel just inside each corner is the fill, the pixels just
// outside are `outside`. The middle of the sides is black too: opaque text wider than
// its box would cover it.
void ExpectOutlinedBox(plat::Hdc canvas, const Box& b, plat::ColorRef fill,
                       plat::ColorRef outside) {
  SCOPED_TRACE(::testing::Message()
               << "box " << b.left << "," << b.top << "-" << b.right << "," << b.bottom);
  for (auto [x, y] : {std::pair{b.left, b.top},
                      {b.right - 1, b.top},
                      {b.left, b.bottom - 1},
                      {b.right - 1, b.bottom - 1},
                      {(b.left + b.right) / 2, b.top}}) {
    EXPECT_EQ(CanvasPixel(canvas, x, y), kBlack) << x << "," << y;
  }
  EXPECT_EQ(CanvasPixel(canvas, b.left, (b.top + b.bottom) / 2), kBlack);
  EXPECT_EQ(CanvasPixel(canvas, b.right - 1, (b.top + b.bottom) / 2), kBlack);
  for (auto [x, y] : {std::pair{b.left + 1, b.top + 1},
                      {b.right - 2, b.top + 1},
                      {b.left + 1, b.bottom - 2},
                      {b.right - 2, b.bottom - 2}}) {
    EXPECT_EQ(CanvasPixel(canvas, x, y), fill) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{b.left - 1, b.top + 1},
                      {b.right, b.top + 1},
                      {b.left + 1, b.top - 1},
                      {b.left + 1, b.bottom}}) {
    EXPECT_EQ(CanvasPixel(canvas, x, y), outside) << x << "," << y;
  }
}

// Text drawn in `color` on `background`, centred in `area` (within two pixels) and whole:
// its ink keeps clear of the area's edges, so nothing of it is cut off.
void ExpectCentredText(plat::Hdc canvas, const plat::Rect& area, plat::ColorRef color,
                       plat::ColorRef background) {
  SCOPED_TRACE(::testing::Message() << "text in " << area.left << "," << area.top);
  const plat::Rect inner = {area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
  const plat::Rect ink = InkBox(canvas, inner, background);
  ASSERT_LT(ink.left, ink.right) << "no text";
  EXPECT_GT(ink.left, inner.left);
  EXPECT_LT(ink.right, inner.right);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, (area.left + area.right) / 2.0, 2.0);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (area.top + area.bottom) / 2.0, 2.0);
  EXPECT_GT(CountPixels(canvas, inner, color), 10);
}

using BackgroundTest = RenderTest;

TEST_F(BackgroundTest, DefaultPanelGeometryAndColours) {
  ASSERT_EQ(settings.BkMode, 0);  // no wallpaper file: LoadSettings fell back
  DrawBackground(render);
  for (auto [x, y] : {std::pair{0, 0}, {799, 479}, {15, 200}, {223, 200}, {400, 240}, {100, 363}}) {
    EXPECT_EQ(CanvasPixel(render.canvas, x, y), kWhite) << x << "," << y;
  }
  ExpectOutlinedBox(render.canvas, {16, 50, 223, 363}, kFrame, kWhite);

  const int tops[] = {80, 140, 200, 260, 320};
  for (int top : tops) {
    ExpectOutlinedBox(render.canvas, {20, top, 220, top + 40}, kBox, kFrame);
    ExpectCentredText(render.canvas, {20, top, 220, top + 40}, kFrame, kBox);
  }
  // Between the boxes, the frame's fill.
  EXPECT_EQ(CanvasPixel(render.canvas, 120, 130), kFrame);
  // The title strip (54..80) is the frame's fill with grey text centred in it.
  ExpectCentredText(render.canvas, {20, 54, 220, 80}, kBox, kFrame);
  EXPECT_TRUE(MatchesReference(render.canvas, "panel_default_800x480", PanelTextAreas()));
}

// Every pixel of `area` is `a`, `b` or a blend of the two (antialiased text of colour
// `a` on the text background `b`), and both occur.
void ExpectOnlyBlendsOf(plat::Hdc canvas, const plat::Rect& area, plat::ColorRef a,
                        plat::ColorRef b) {
  SCOPED_TRACE(::testing::Message() << "area " << area.left << "," << area.top);
  int outside = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const plat::ColorRef p = CanvasPixel(canvas, x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        const unsigned pc = (p >> shift) & 0xFF, ac = (a >> shift) & 0xFF, bc = (b >> shift) & 0xFF;
        if (pc < std::min(ac, bc) || pc > std::max(ac, bc)) {
          ++outside;
          break;
        }
      }
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(CountPixels(canvas, area, a), 10);
  EXPECT_GT(CountPixels(canvas, area, b), 10);
}

// Each colour setting lands where it belongs (distinct colours, so that a swap shows).
TEST_F(BackgroundTest, PanelColoursComeFromTheSettings) {
  settings.GestInfoBkColor = 0x804020;
  settings.GestInfoBkColor_2 = 0x20C0F0;
  settings.GestInfoDisTxtColor = 0x10F010;
  settings.BkColor = 0xF0F0D0;
  DrawBackground(render);
  EXPECT_EQ(CanvasPixel(render.canvas, 5, 5), 0xF0F0D0u);
  EXPECT_EQ(CanvasPixel(render.canvas, 18, 130), 0x20C0F0u);
  ExpectOnlyBlendsOf(render.canvas, {21, 55, 219, 79}, 0x804020, 0x20C0F0);
  for (int top : {80, 140, 200, 320}) {
    ExpectOnlyBlendsOf(render.canvas, {21, top + 1, 219, top + 39}, 0x10F010, 0x804020);
  }
  const plat::GestureRecord pan = Gesture(plat::kGidPan, 0, 0);
  settings.PANColor = 0x4080FF;
  HighlightGestureLabel(render, &pan);
  ExpectOnlyBlendsOf(render.canvas, {21, 81, 219, 119}, 0x4080FF, 0x804020);
}

TEST_F(BackgroundTest, OuterBoxFollowsPanAndHoldOnly) {
  settings.GestInfoHold_Y = 400;
  settings.GestInfoScroll_X = 300;
  DrawBackground(render);
  ExpectOutlinedBox(render.canvas, {16, 50, 223, 403}, kFrame, kWhite);
  // SCROLL moved out of the frame; its old place is frame fill.
  ExpectOutlinedBox(render.canvas, {300, 140, 500, 180}, kBox, kWhite);
  EXPECT_EQ(CanvasPixel(render.canvas, 21, 141), kFrame);
  ExpectOutlinedBox(render.canvas, {20, 360, 220, 400}, kBox, kFrame);
}

TEST_F(BackgroundTest, BkModesZeroAndTwo) {
  settings.DisplayMode = 2;
  const plat::GestureRecord pan = Gesture(plat::kGidPan, 500, 310);
  const struct {
    std::int32_t bkMode;
    plat::ColorRef markAfter;
  } cases[] = {{0, 0x00FFFF}, {2, 0x0000FF}, {7, 0x0000FF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bkMode);
    settings.BkMode = 0;
    DrawBackground(render);
    DrawGestureMarks(render, &pan);
    ASSERT_EQ(CanvasPixel(render.canvas, 500, 300), 0x0000FFu);
    settings.BkMode = c.bkMode;
    settings.BkColor = 0x00FFFF;
    DrawBackground(render);
    EXPECT_EQ(CanvasPixel(render.canvas, 500, 300), c.markAfter);
    EXPECT_EQ(CanvasPixel(render.canvas, 700, 50), c.bkMode == 0 ? 0x00FFFFu : kWhite);
    ExpectOutlinedBox(render.canvas, {20, 80, 220, 120}, kBox, kFrame);
    settings.BkColor = kWhite;
  }
}

TEST_F(BackgroundTest, PictureBkModeTwoKeepsEarlierMarks) {
  settings.DisplayMode = 2;
  DrawBackground(render);
  const plat::GestureRecord marks[] = {Gesture(plat::kGidPan, 226, 100),
                                       Gesture(plat::kGidHold, 400, 300),
                                       Gesture(plat::kGidSelect, 600, 200, 0, Arguments(80, 0)),
                                       Gesture(plat::kGidDoubleSelect, 700, 400)};
  for (const auto& m : marks) DrawGestureMarks(render, &m);
  settings.BkMode = 2;
  DrawBackground(render);
  EXPECT_TRUE(MatchesReference(render.canvas, "bkmode2_keeps_marks", PanelTextAreas()));
}

TEST_F(BackgroundTest, RestoresTheCanvasObjectsAndRequestsAnErasingRepaint) {
  UseMainWindow();
  const plat::Hgdiobj brush = plat::CreateSolidBrush(0x123456);
  const plat::Hgdiobj systemFont = plat::GetStockObject(plat::kStockSystemFont);
  const plat::Hgdiobj earlierBrush = plat::SelectObject(render.canvas, brush);
  const plat::Hgdiobj earlierFont = plat::SelectObject(render.canvas, systemFont);
  DrawBackground(render);
  EXPECT_EQ(TakePaints(), 1);
  EXPECT_EQ(plat::SelectObject(render.canvas, earlierBrush), brush);
  EXPECT_EQ(plat::SelectObject(render.canvas, earlierFont), systemFont);
  EXPECT_TRUE(plat::DeleteObject(brush));
}

}  // namespace
}  // namespace render_test
