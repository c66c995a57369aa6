// Recolouring the label of the gesture kind that arrived.
#include <gtest/gtest.h>

#include <vector>

#include "tests/render/canvas_pixels.h"
#include "tests/render/picture_check.h"
#include "tests/render/render_fixture.h"

namespace render_test {
namespace {

// Draws the background with its label boxes, passes a gesture record to HighlightGestureLabel and
// compares the pixels of the boxes before and after. A highlight stays on the Canvas until the
// background is drawn again, so tests that try several kinds or directions redraw it each time.
// Exact glyph shapes depend on the font library, so the tests count pixels of a colour or compare
// two results of the same run, and one test uses a reference picture with text tolerance.
constexpr plat::ColorRef kRed = 0x0000FF;

struct Label {
  std::uint32_t id;
  plat::Rect box;  // default settings, 800x480
};
// The order matters: one test matches it by index with its list of colours, and others use entry 1
// as SCROLL and entry 4 as HOLD.
const Label kLabelBoxes[] = {{plat::kGidPan, {20, 80, 220, 120}},
                             {plat::kGidScroll, {20, 140, 220, 180}},
                             {plat::kGidSelect, {20, 200, 220, 240}},
                             {plat::kGidDoubleSelect, {20, 260, 220, 300}},
                             {plat::kGidHold, {20, 320, 220, 360}}};

// The pixels of one label box, to see which boxes a highlight touched.
std::vector<plat::ColorRef> Snapshot(plat::Hdc canvas, const plat::Rect& r) {
  std::vector<plat::ColorRef> pixels;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) pixels.push_back(CanvasPixel(canvas, x, y));
  }
  return pixels;
}

// Gives 1 for each pixel of exactly this colour and 0 for the others, row by row. Two texts can
// then be compared by shape, with blended glyph edges counting as 0.
std::vector<plat::ColorRef> PixelsOf(plat::Hdc canvas, const plat::Rect& r, plat::ColorRef color) {
  std::vector<plat::ColorRef> mask;
  for (plat::ColorRef p : Snapshot(canvas, r)) mask.push_back(p == color);
  return mask;
}

class HighlightTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    DrawBackground(render);
  }
};

TEST_F(HighlightTest, EachKindRecoloursOnlyItsOwnLabel) {
  settings.PANColor = 0x2020C0;
  settings.SCROLLColor = 0x20C020;
  settings.SELECTColor = 0xC020C0;
  settings.DSELECTColor = 0x20C0C0;
  settings.HOLDColor = 0xC0C020;
  // In the order of kLabelBoxes, so colours[i] belongs to box i.
  const plat::ColorRef colors[] = {0x2020C0, 0x20C020, 0xC020C0, 0x20C0C0, 0xC0C020};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // Removes the previous highlight. The snapshots must come after this, or box i - 1 would seem
    // to change too.
    DrawBackground(render);
    std::vector<std::vector<plat::ColorRef>> before;
    for (const Label& l : kLabelBoxes) before.push_back(Snapshot(render.canvas, l.box));
    const plat::GestureRecord record = Gesture(kLabelBoxes[i].id, 400, 300);
    HighlightGestureLabel(render, &record);
    for (int j = 0; j < 5; ++j) {
      // Box i must change and the other four must not.
      EXPECT_EQ(Snapshot(render.canvas, kLabelBoxes[j].box) != before[j], i == j) << "label " << j;
    }
    EXPECT_GT(CountPixels(render.canvas, kLabelBoxes[i].box, colors[i]), 20);
    // The box keeps its outline and fill: only the text is redrawn.
    EXPECT_EQ(CanvasPixel(render.canvas, 21, kLabelBoxes[i].box.top + 1), 0x999999u);
    EXPECT_EQ(CanvasPixel(render.canvas, 20, kLabelBoxes[i].box.top), 0x000000u);
  }
}

// Direction = bits 16..19 of the upper word; other bits do not matter.
TEST_F(HighlightTest, ScrollTextShowsTheDirection) {
  const plat::Rect box = kLabelBoxes[1].box;
  // Every call starts from a fresh background, so a mask holds the text of one direction alone.
  auto scrollMask = [&](std::uint32_t upper) {
    DrawBackground(render);
    const plat::GestureRecord record = Gesture(plat::kGidScroll, 0, 0, 0, Arguments(upper, 0));
    HighlightGestureLabel(render, &record);
    return PixelsOf(render.canvas, box, settings.SCROLLColor);
  };
  const auto none = scrollMask(0);
  EXPECT_EQ(scrollMask(0x00050000), none);  // 5: "SCROLL -"
  // Bits 16 to 19 are the 0 digit in 0xFFF0FFFF.
  EXPECT_EQ(scrollMask(0xFFF0FFFF), none);  // 0 with every other bit set
  // The direction is matched as a whole number, not bit by bit: 9 is 8 + 1 and must not be taken
  // for direction 1.
  for (std::uint32_t d : {6u, 9u, 12u, 15u}) EXPECT_EQ(scrollMask(d << 16), none) << d;
  std::vector<std::vector<plat::ColorRef>> directions;
  for (std::uint32_t d = 1; d <= 4; ++d) {
    directions.push_back(scrollMask(d << 16));
    EXPECT_NE(directions.back(), none) << d;
    EXPECT_EQ(scrollMask(0xFFF0FFFF | (d << 16)), directions.back()) << d;
  }
  // All six pairs are compared, so no two directions may share a text.
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(directions[a], directions[b]) << a << " " << b;
  }
}

TEST_F(HighlightTest, PictureScrollRight) {
  const plat::GestureRecord record = Gesture(plat::kGidScroll, 0, 0, 0, Arguments(2 << 16, 0));
  HighlightGestureLabel(render, &record);
  EXPECT_TRUE(MatchesReference(render.canvas, "scroll_right_highlighted", PanelTextAreas()));
}

TEST_F(HighlightTest, LiftSeenTurnsTheHighlightRed) {
  viewer.liftSeen.Set();
  const plat::GestureRecord hold = Gesture(plat::kGidHold, 0, 0);
  HighlightGestureLabel(render, &hold);
  EXPECT_GT(CountPixels(render.canvas, kLabelBoxes[4].box, kRed), 20);
  // No pixel of the normal colour may be left, so red replaces it rather than being drawn over
  // part of it.
  EXPECT_EQ(CountPixels(render.canvas, kLabelBoxes[4].box, settings.HOLDColor), 0);
}

// These change no label but still ask for a repaint.
TEST_F(HighlightTest, NoLabelButARepaint) {
  UseMainWindow();
  const plat::GestureRecord rotate = Gesture(plat::kGidRotate, 0, 0);
  const plat::GestureRecord dm = Gesture(plat::kGidDirectManipulation, 0, 0);
  const plat::GestureRecord unnamed = Gesture(6, 0, 0);
  const plat::GestureRecord pan = Gesture(plat::kGidPan, 0, 0);
  // PAN has a label, so the last case shows that switching the icons off is enough to suppress the
  // highlight. A null record counts as no label and still requests a repaint.
  const struct {
    const char* name;
    const plat::GestureRecord* record;
    std::int32_t showIcons;
  } cases[] = {{"rotate", &rotate, 1},
               {"dm", &dm, 1},
               {"unnamed", &unnamed, 1},
               {"none", nullptr, 1},
               {"icons off", &pan, 0}};
  // This area encloses all five label boxes. One snapshot serves every case because none of them
  // may change a pixel.
  const std::vector<plat::ColorRef> before = Snapshot(render.canvas, {16, 50, 223, 363});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings.ShowGestureIcons = c.showIcons;
    HighlightGestureLabel(render, c.record);
    EXPECT_EQ(TakePaints(), 1);
    EXPECT_EQ(Snapshot(render.canvas, {16, 50, 223, 363}), before);
  }
}

}  // namespace
}  // namespace render_test
