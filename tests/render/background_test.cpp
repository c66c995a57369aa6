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
void ExpectOutlinedBox(const Box& b, plat::ColorRef fill, plat::ColorRef outside) {
  SCOPED_TRACE(::testing::Message()
               << "box " << b.left << "," << b.top << "-" << b.right << "," << b.bottom);
  for (auto [x, y] : {std::pair{b.left, b.top},
                      {b.right - 1, b.top},
                      {b.left, b.bottom - 1},
                      {b.right - 1, b.bottom - 1},
                      {(b.left + b.right) / 2, b.top}}) {
    EXPECT_EQ(CanvasPixel(x, y), kBlack) << x << "," << y;
  }
  EXPECT_EQ(CanvasPixel(b.left, (b.top + b.bottom) / 2), kBlack);
  EXPECT_EQ(CanvasPixel(b.right - 1, (b.top + b.bottom) / 2), kBlack);
  for (auto [x, y] : {std::pair{b.left + 1, b.top + 1},
                      {b.right - 2, b.top + 1},
                      {b.left + 1, b.bottom - 2},
                      {b.right - 2, b.bottom - 2}}) {
    EXPECT_EQ(CanvasPixel(x, y), fill) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{b.left - 1, b.top + 1},
                      {b.right, b.top + 1},
                      {b.left + 1, b.top - 1},
                      {b.left + 1, b.bottom}}) {
    EXPECT_EQ(CanvasPixel(x, y), outside) << x << "," << y;
  }
}

// Text drawn in `color` on `background`, centred in `area` (within two pixels) and whole:
// its ink keeps clear of the area's edges, so nothing of it is cut off.
void ExpectCentredText(const plat::Rect& area, plat::ColorRef color, plat::ColorRef background) {
  SCOPED_TRACE(::testing::Message() << "text in " << area.left << "," << area.top);
  const plat::Rect inner = {area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
  const plat::Rect ink = InkBox(inner, background);
  ASSERT_LT(ink.left, ink.right) << "no text";
  EXPECT_GT(ink.left, inner.left);
  EXPECT_LT(ink.right, inner.right);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, (area.left + area.right) / 2.0, 2.0);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (area.top + area.bottom) / 2.0, 2.0);
  EXPECT_GT(CountPixels(inner, color), 10);
}

using BackgroundTest = RenderTest;

TEST_F(BackgroundTest, DefaultPanelGeometryAndColours) {
  ASSERT_EQ(Settings.BkMode, 0);  // no wallpaper file: LoadSettings fell back
  DrawBackground();
  for (auto [x, y] : {std::pair{0, 0}, {799, 479}, {15, 200}, {223, 200}, {400, 240}, {100, 363}}) {
    EXPECT_EQ(CanvasPixel(x, y), kWhite) << x << "," << y;
  }
  ExpectOutlinedBox({16, 50, 223, 363}, kFrame, kWhite);

  const int tops[] = {80, 140, 200, 260, 320};
  for (int top : tops) {
    ExpectOutlinedBox({20, top, 220, top + 40}, kBox, kFrame);
    ExpectCentredText({20, top, 220, top + 40}, kFrame, kBox);
  }
  // Between the boxes, the frame's fill.
  EXPECT_EQ(CanvasPixel(120, 130), kFrame);
  // The title strip (54..80) is the frame's fill with grey text centred in it.
  ExpectCentredText({20, 54, 220, 80}, kBox, kFrame);
  EXPECT_TRUE(MatchesReference("panel_default_800x480", PanelTextAreas()));
}

// Every pixel of `area` is `a`, `b` or a blend of the two (antialiased text of colour
// `a` on the text background `b`), and both occur.
void ExpectOnlyBlendsOf(const plat::Rect& area, plat::ColorRef a, plat::ColorRef b) {
  SCOPED_TRACE(::testing::Message() << "area " << area.left << "," << area.top);
  int outside = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const plat::ColorRef p = CanvasPixel(x, y);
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
  EXPECT_GT(CountPixels(area, a), 10);
  EXPECT_GT(CountPixels(area, b), 10);
}

// Each colour setting lands where it belongs (distinct colours, so that a swap shows).
TEST_F(BackgroundTest, PanelColoursComeFromTheSettings) {
  Settings.GestInfoBkColor = 0x804020;
  Settings.GestInfoBkColor_2 = 0x20C0F0;
  Settings.GestInfoDisTxtColor = 0x10F010;
  Settings.BkColor = 0xF0F0D0;
  DrawBackground();
  EXPECT_EQ(CanvasPixel(5, 5), 0xF0F0D0u);
  EXPECT_EQ(CanvasPixel(18, 130), 0x20C0F0u);
  ExpectOnlyBlendsOf({21, 55, 219, 79}, 0x804020, 0x20C0F0);
  for (int top : {80, 140, 200, 320}) {
    ExpectOnlyBlendsOf({21, top + 1, 219, top + 39}, 0x10F010, 0x804020);
  }
  const plat::GestureRecord pan = Gesture(plat::kGidPan, 0, 0);
  Settings.PANColor = 0x4080FF;
  HighlightGestureLabel(&pan);
  ExpectOnlyBlendsOf({21, 81, 219, 119}, 0x4080FF, 0x804020);
}

TEST_F(BackgroundTest, OuterBoxFollowsPanAndHoldOnly) {
  Settings.GestInfoHold_Y = 400;
  Settings.GestInfoScroll_X = 300;
  DrawBackground();
  ExpectOutlinedBox({16, 50, 223, 403}, kFrame, kWhite);
  // SCROLL moved out of the frame; its old place is frame fill.
  ExpectOutlinedBox({300, 140, 500, 180}, kBox, kWhite);
  EXPECT_EQ(CanvasPixel(21, 141), kFrame);
  ExpectOutlinedBox({20, 360, 220, 400}, kBox, kFrame);
}

TEST_F(BackgroundTest, BkModesZeroAndTwo) {
  Settings.DisplayMode = 2;
  const plat::GestureRecord pan = Gesture(plat::kGidPan, 500, 310);
  const struct {
    std::int32_t bkMode;
    plat::ColorRef markAfter;
  } cases[] = {{0, 0x00FFFF}, {2, 0x0000FF}, {7, 0x0000FF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bkMode);
    Settings.BkMode = 0;
    DrawBackground();
    DrawGestureMarks(&pan);
    ASSERT_EQ(CanvasPixel(500, 300), 0x0000FFu);
    Settings.BkMode = c.bkMode;
    Settings.BkColor = 0x00FFFF;
    DrawBackground();
    EXPECT_EQ(CanvasPixel(500, 300), c.markAfter);
    EXPECT_EQ(CanvasPixel(700, 50), c.bkMode == 0 ? 0x00FFFFu : kWhite);
    ExpectOutlinedBox({20, 80, 220, 120}, kBox, kFrame);
    Settings.BkColor = kWhite;
  }
}

TEST_F(BackgroundTest, PictureBkModeTwoKeepsEarlierMarks) {
  Settings.DisplayMode = 2;
  DrawBackground();
  const plat::GestureRecord marks[] = {Gesture(plat::kGidPan, 226, 100),
                                       Gesture(plat::kGidHold, 400, 300),
                                       Gesture(plat::kGidSelect, 600, 200, 0, Arguments(80, 0)),
                                       Gesture(plat::kGidDoubleSelect, 700, 400)};
  for (const auto& m : marks) DrawGestureMarks(&m);
  Settings.BkMode = 2;
  DrawBackground();
  EXPECT_TRUE(MatchesReference("bkmode2_keeps_marks", PanelTextAreas()));
}

TEST_F(BackgroundTest, RestoresTheCanvasObjectsAndRequestsAnErasingRepaint) {
  UseMainWindow();
  const plat::Hgdiobj brush = plat::CreateSolidBrush(0x123456);
  const plat::Hgdiobj systemFont = plat::GetStockObject(plat::kStockSystemFont);
  const plat::Hgdiobj earlierBrush = plat::SelectObject(Canvas, brush);
  const plat::Hgdiobj earlierFont = plat::SelectObject(Canvas, systemFont);
  DrawBackground();
  EXPECT_EQ(TakePaints(), 1);
  EXPECT_EQ(plat::SelectObject(Canvas, earlierBrush), brush);
  EXPECT_EQ(plat::SelectObject(Canvas, earlierFont), systemFont);
  EXPECT_TRUE(plat::DeleteObject(brush));
}

}  // namespace
}  // namespace render_test
