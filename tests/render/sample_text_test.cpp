// The sample text of DisplayMode 4: colour by kind, size by the pinch state.
#include <gtest/gtest.h>

#include "render/pinch.h"
#include "render/visualisations.h"
#include "tests/render/canvas_pixels.h"
#include "tests/render/picture_check.h"
#include "tests/render/render_fixture.h"

namespace render_test {
namespace {

constexpr plat::Rect kScreen = {0, 0, kScreenWidth, kScreenHeight};
// The sample text's line first (it covers parts of the panel), then the panel's labels.
std::vector<plat::Rect> SampleTextAreas() {
  // The band reaches 70 pixels above and below the middle of the screen, y 240.
  std::vector<plat::Rect> areas = {{0, 170, 800, 310}};
  for (const plat::Rect& r : PanelTextAreas()) areas.push_back(r);
  return areas;
}

class SampleTextTest : public RenderTest {
 protected:
  // The mode has to be set after the base set-up, which loads the settings and with them the
  // default DisplayMode 2. The background is drawn last, so a test starts on a white Canvas with
  // the panel on it.
  void SetUp() override {
    RenderTest::SetUp();
    settings.DisplayMode = 4;
    DrawBackground(render);
  }
};

TEST_F(SampleTextTest, CentredOnTheScreenInTheKindsColour) {
  const plat::GestureRecord pan = Gesture(plat::kGidPan, 10, 10);
  DrawSampleText(render, &pan);
  const plat::Rect ink = ColorBox(render.canvas, kScreen, 0x0000FF);
  // Stops here if no pixel has the colour, since the checks below need a real box.
  ASSERT_LT(ink.left, ink.right);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 400.0, 3.0);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 240.0, 12.0);
  // Font 10 is 100 pixels high: capitals and descenders span most of it.
  EXPECT_GT(ink.bottom - ink.top, 60);
  EXPECT_LT(ink.bottom - ink.top, 120);
  EXPECT_TRUE(MatchesReference(render.canvas, "sample_text_index10", SampleTextAreas()));
}

// Begin and end records draw nothing and ask for no repaint. Once liftSeen is set, an end record
// is drawn too, and a scroll record takes 0x0000FF instead of its own 0x00FF00.
TEST_F(SampleTextTest, ColourByKindAndLiftSeen) {
  UseMainWindow();
  // Changed after the drawing kit was created, so the "dm" row also shows that the text takes the
  // colour from the settings at the time of drawing.
  settings.DMColor = 0x336699;
  const struct {
    const char* name;
    std::uint32_t id;
    std::uint32_t liftSeen;
    bool drawn;
    plat::ColorRef color;
  } cases[] = {
      {"hold", plat::kGidHold, 0, true, 0xFFFF00},
      {"dm", plat::kGidDirectManipulation, 0, true, 0x336699},
      {"rotate black", plat::kGidRotate, 0, true, 0x000000},
      {"unnamed black", 6, 0, true, 0x000000},
      {"begin", plat::kGidBegin, 0, false, 0},
      {"end", plat::kGidEnd, 0, false, 0},
      {"end while lift seen", plat::kGidEnd, 1, true, 0x0000FF},
      {"scroll while lift seen", plat::kGidScroll, 1, true, 0x0000FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawBackground(render);
    // Drops whatever paint the background asked for, so that the count below belongs to
    // DrawSampleText alone.
    TakePaints();
    if (c.liftSeen) {
      viewer.liftSeen.Set();
    } else {
      viewer.liftSeen.Clear();
    }
    const plat::GestureRecord record = Gesture(c.id, 0, 0);
    DrawSampleText(render, &record);
    EXPECT_EQ(TakePaints(), c.drawn ? 1 : 0);
    if (c.drawn) {
      EXPECT_GT(CountPixels(render.canvas, {250, 150, 700, 330}, c.color), 200);
    } else {
      // The area is 450 by 180 pixels, and all of it must still be white.
      EXPECT_EQ(CountPixels(render.canvas, {250, 150, 700, 330}, 0xFFFFFF), 450 * 180);
    }
  }
}

// Outside DisplayMode 4, and without a record, nothing is drawn but a repaint is asked.
TEST_F(SampleTextTest, OtherModesOnlyRepaint) {
  UseMainWindow();
  const plat::GestureRecord pan = Gesture(plat::kGidPan, 0, 0);
  for (std::int32_t mode : {2, 5, 0}) {
    SCOPED_TRACE(mode);
    settings.DisplayMode = mode;
    DrawSampleText(render, &pan);
    EXPECT_EQ(TakePaints(), 1);
    EXPECT_EQ(CountPixels(render.canvas, {250, 150, 700, 330}, 0xFFFFFF), 450 * 180);
  }
  settings.DisplayMode = 4;
  // Mode 4 is back on, so the missing record is the one reason left for drawing nothing.
  DrawSampleText(render, nullptr);
  EXPECT_EQ(TakePaints(), 1);
  EXPECT_EQ(CountPixels(render.canvas, {250, 150, 700, 330}, 0xFFFFFF), 450 * 180);
}

// The character cells are filled with BkColor, over whatever lies beneath.
TEST_F(SampleTextTest, OpaqueOverTheBackground) {
  // The green band is wider and higher than the text. Inside the ink's box no green may remain,
  // while (400, 125) near the band's upper edge must still be green: the fill covers the character
  // cells and not the whole line area.
  const plat::Rect band = {0, 120, 800, 360};
  plat::FillRect(render.canvas, &band, render.kit.GestureBrushes[plat::kGidScroll]);
  // Set after the background was drawn, so a 0xFAFAFA pixel can come from DrawSampleText alone.
  settings.BkColor = 0xFAFAFA;
  const plat::GestureRecord hold = Gesture(plat::kGidHold, 0, 0);
  DrawSampleText(render, &hold);
  const plat::Rect ink = ColorBox(render.canvas, kScreen, 0xFFFF00);
  ASSERT_LT(ink.left, ink.right);
  EXPECT_EQ(CountPixels(render.canvas, ink, 0x00FF00), 0);
  EXPECT_GT(CountPixels(render.canvas, ink, 0xFAFAFA), 100);
  EXPECT_EQ(CanvasPixel(render.canvas, 400, 125), 0x00FF00u);
}

TEST_F(SampleTextTest, FollowsThePinchSteps) {
  const plat::GestureRecord first = Gesture(plat::kGidPan, 0, 0);
  DrawSampleText(render, &first);
  const plat::Rect at10 = ColorBox(render.canvas, kScreen, 0x0000FF);
  // 200 starts the tracking, 216 is +16 and 233 is +17, so the index goes from 10 to 11 to 12.
  for (std::uint32_t span : {200u, 216u, 233u}) {
    const plat::GestureRecord step =
        Gesture(plat::kGidPan, 0, 0, span == 200 ? plat::kGfBegin : 0, Arguments(span, 0));
    TrackPinch(render.pinch, settings.DisplayMode, &step);
  }
  ASSERT_EQ(render.pinch.sampleFontIndex, 12u);
  // A select record draws in 0xFF00FF, which lets ColorBox measure the second text apart from the
  // 0x0000FF of the first. The Canvas is not redrawn between the two.
  const plat::GestureRecord select = Gesture(plat::kGidSelect, 0, 0);
  DrawSampleText(render, &select);
  const plat::Rect at12 = ColorBox(render.canvas, kScreen, 0xFF00FF);
  EXPECT_GT(at12.right - at12.left, at10.right - at10.left);
  EXPECT_GT(at12.bottom - at12.top, at10.bottom - at10.top);
  EXPECT_TRUE(MatchesReference(render.canvas, "sample_text_after_pinch", SampleTextAreas()));
}

}  // namespace
}  // namespace render_test
