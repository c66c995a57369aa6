// The span bar of DisplayMode 5.
#include <gtest/gtest.h>

#include "render/visualisations.h"
#include "tests/render/canvas_pixels.h"
#include "tests/render/picture_check.h"
#include "tests/render/render_fixture.h"

namespace render_test {
namespace {

constexpr plat::ColorRef kWhite = 0xFFFFFF;
constexpr plat::ColorRef kBlack = 0x000000;

class SpanBarTest : public RenderTest {
 protected:
  // DisplayMode is set after the base set-up, which would otherwise overwrite it with the stored
  // or default value. The bars are mostly drawn at y 420, below the panel's labels, where the
  // background is plain white.
  void SetUp() override {
    RenderTest::SetUp();
    settings.DisplayMode = 5;
    DrawBackground(render);
  }
};

// The bar (x - h, y - 5)..(x + h, y + 5): a black one-pixel edge, filled inside.
void ExpectBar(plat::Hdc canvas, int left, int right, int y, plat::ColorRef fill) {
  // The right and lower sides are exclusive, as in a Rect: the last column is right - 1 and the
  // last row y + 4, so the bar is 10 rows high.
  SCOPED_TRACE(::testing::Message() << "bar " << left << ".." << right << " at " << y);
  const int mid = (left + right) / 2;
  EXPECT_EQ(CanvasPixel(canvas, left, y), kBlack);
  EXPECT_EQ(CanvasPixel(canvas, right - 1, y), kBlack);
  EXPECT_EQ(CanvasPixel(canvas, mid, y - 5), kBlack);
  EXPECT_EQ(CanvasPixel(canvas, mid, y + 4), kBlack);
  EXPECT_EQ(CanvasPixel(canvas, left + 1, y), fill);
  EXPECT_EQ(CanvasPixel(canvas, right - 2, y), fill);
  EXPECT_EQ(CanvasPixel(canvas, mid, y - 4), fill);
  EXPECT_EQ(CanvasPixel(canvas, mid, y + 3), fill);
  // At the edge of the screen there is no pixel beyond the bar to look at.
  if (left > 0) {
    EXPECT_EQ(CanvasPixel(canvas, left - 1, y), kWhite);
  }
  if (right < kScreenWidth) {
    EXPECT_EQ(CanvasPixel(canvas, right, y), kWhite);
  }
  EXPECT_EQ(CanvasPixel(canvas, mid, y - 6), kWhite);
  EXPECT_EQ(CanvasPixel(canvas, mid, y + 5), kWhite);
}

// The half width is the upper word halved as an unsigned number: 300 gives 150. A result of 0
// (words 0 and 1) becomes 200, and anything above 266 is cut to 266, so 532 is the first word to
// reach the limit and 0x80000000 does not turn negative.
TEST_F(SpanBarTest, HalfWidthFromTheUpperWord) {
  const struct {
    std::uint32_t upper;
    int h;
  } cases[] = {{300, 150},        {0, 200},         {1, 200},   {2, 1},
               {1000, 266},       {530, 265},       {532, 266}, {0x7FFFFFFF, 266},
               {0x80000000, 266}, {0xFFFFFFFF, 266}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.upper);
    DrawBackground(render);
    const plat::GestureRecord pan = Gesture(plat::kGidPan, 400, 420, 0, Arguments(c.upper, 7));
    DrawSpanBar(render, &pan);
    // With h = 1 the bar is columns 399 and 400, both edge, so there is no inside to check.
    if (c.h >= 2) {
      ExpectBar(render.canvas, 400 - c.h, 400 + c.h, 420, 0x0000FF);
    } else {
      EXPECT_EQ(CanvasPixel(render.canvas, 399, 420), kBlack);
    }
  }
}

TEST_F(SpanBarTest, PictureClippedAtTheLeftEdge) {
  const plat::GestureRecord scroll = Gesture(plat::kGidScroll, 50, 420, 0, Arguments(300, 0));
  DrawSpanBar(render, &scroll);
  // 50 - 150 = -100 is raised to 0 before drawing, so the black left edge shows in column 0
  // instead of being lost off the screen. The right side stays at 50 + 150 = 200.
  ExpectBar(render.canvas, 0, 200, 420, 0x00FF00);
  EXPECT_TRUE(MatchesReference(render.canvas, "span_bar_clipped_left", PanelTextAreas()));
}

// A kind without a brush still gets its black edge, but the inside stays white and no repaint is
// asked. With liftSeen set, rotate and hold are both filled with 0x0000FF and repainted.
TEST_F(SpanBarTest, NoBrushLeavesTheEdgeUnfilledWithoutRepaint) {
  UseMainWindow();
  const struct {
    const char* name;
    std::uint32_t id;
    std::uint32_t liftSeen;
    bool filled;
    plat::ColorRef fill;
  } cases[] = {
      {"rotate", plat::kGidRotate, 0, false, kWhite},
      {"unnamed 3", 3, 0, false, kWhite},
      {"13 is not the black brush", 13, 0, false, kWhite},
      {"rotate while lift seen", plat::kGidRotate, 1, true, 0x0000FF},
      {"hold while lift seen", plat::kGidHold, 1, true, 0x0000FF},
      {"hold", plat::kGidHold, 0, true, 0xFFFF00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawBackground(render);
    TakePaints();
    if (c.liftSeen) {
      viewer.liftSeen.Set();
    } else {
      viewer.liftSeen.Clear();
    }
    const plat::GestureRecord record = Gesture(c.id, 500, 420, 0, Arguments(200, 0));
    DrawSpanBar(render, &record);
    // 200 / 2 = 100 to each side of x 500.
    ExpectBar(render.canvas, 400, 600, 420, c.fill);
    EXPECT_EQ(TakePaints(), c.filled ? 1 : 0);
  }
}

TEST_F(SpanBarTest, OtherModesDrawNothing) {
  UseMainWindow();
  const plat::GestureRecord pan = Gesture(plat::kGidPan, 500, 420, 0, Arguments(200, 0));
  for (std::int32_t mode : {4, 2, 0}) {
    settings.DisplayMode = mode;
    DrawSpanBar(render, &pan);
    // Unlike DrawSampleText, which asks for a repaint in other modes too, DrawSpanBar does nothing
    // at all.
    EXPECT_EQ(TakePaints(), 0);
    EXPECT_EQ(CanvasPixel(render.canvas, 400, 420), kWhite);
  }
}

TEST_F(SpanBarTest, OffScreenLocationsAreClippedAway) {
  // These are the ends of the 16-bit range a record's x and y can hold, combined with the widest
  // bar.
  for (auto [x, y] : {std::pair{-32768, 420}, {32767, 420}, {400, -32768}, {-32768, 32767}}) {
    SCOPED_TRACE(::testing::Message() << x << "," << y);
    const plat::GestureRecord pan = Gesture(plat::kGidPan, x, y, 0, Arguments(0xFFFFFFFF, 0));
    DrawSpanBar(render, &pan);
  }
  // Rows 364 to 479 lie below the panel, 116 rows of 800 pixels, and none may have changed.
  EXPECT_EQ(CountPixels(render.canvas, {0, 364, 800, 480}, kWhite), 800 * 116);
}

}  // namespace
}  // namespace render_test
