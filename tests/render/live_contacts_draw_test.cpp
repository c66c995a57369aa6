// The live view's drawing: lines of filled runs, trails in the contact's colour with the
// down ring and lift cross, and the header strip's text and colour.
#include <gtest/gtest.h>

#include <string>

#include "canvas_pixels.h"
#include "render/fill_shapes.h"
#include "render/live_contacts_draw.h"
#include "render/live_palette.h"
#include "render_fixture.h"
#include "touch/live_contacts.h"

namespace render_test {
namespace {

// Feeds contact inputs with made-up microsecond times into viewer.live, then draws from that state
// and reads the Canvas back. LiveContactInput records steps, DrawLiveTrails draws and uses up the
// waiting ones, and the header strip is formatted from the same state for a given time. Since the
// times are passed in, speeds and rates come out the same in every run. The Canvas starts plain
// white, so any other colour is something a test drew.
constexpr plat::ColorRef kWhite = 0xFFFFFF;

// The live drawing objects are created after the base SetUp, which provides the render state, and
// destroyed before the base TearDown takes it away.
class LiveDrawTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    const plat::Rect all{0, 0, kScreenWidth, kScreenHeight};
    plat::FillRect(render.canvas, &all, plat::GetStockObject(plat::kStockWhiteBrush));
    ASSERT_TRUE(CreateLiveDrawing(render));
    ResetLiveContacts(viewer.live);
  }
  void TearDown() override {
    DestroyLiveDrawing(render);
    RenderTest::TearDown();
  }
  std::string Header(std::uint64_t nowUs) {
    char16_t text[256];
    FormatHeaderStrip(viewer.live, text, 256, nowUs);
    std::string out;
    // Narrowing to char keeps the text intact just for ASCII, which is what the expected headers
    // contain.
    for (const char16_t* c = text; *c; ++c) out += static_cast<char>(*c);
    return out;
  }
};

TEST_F(LiveDrawTest, LinesCoverExactlyTheirPixels) {
  // Both end points belong to the line: 10 to 40 is 31 pixels, and the box's right edge is 41
  // because it is exclusive. A second pixel of thickness goes below a flat line, and a point of
  // thickness 2 becomes a 2x2 square down and to the right.
  struct Case {
    std::int32_t x0, y0, x1, y1, thickness;
    plat::Rect box;
    int pixels;
  } cases[] = {
      {10, 10, 40, 10, 1, {10, 10, 41, 11}, 31},         // flat
      {40, 10, 10, 10, 2, {10, 10, 41, 12}, 62},         // flat, backwards, 2 across
      {20, 50, 20, 20, 1, {20, 20, 21, 51}, 31},         // upright
      {10, 10, 30, 30, 1, {10, 10, 31, 31}, 21},         // diagonal: one pixel per step
      {10, 10, 40, 20, 1, {10, 10, 41, 21}, 31},         // shallow
      {100, 100, 100, 100, 2, {100, 100, 102, 102}, 4},  // a point
  };
  const plat::Hgdiobj brush = plat::GetStockObject(plat::kStockBlackBrush);
  const plat::Rect area{0, 0, 200, 200};
  for (const Case& c : cases) {
    plat::FillRect(render.canvas, &area, plat::GetStockObject(plat::kStockWhiteBrush));
    FillLine(render.canvas, brush, c.x0, c.y0, c.x1, c.y1, c.thickness);
    const plat::Rect box = InkBox(render.canvas, area, kWhite);
    EXPECT_EQ(box.left, c.box.left) << c.x0 << "," << c.y0;
    EXPECT_EQ(box.top, c.box.top) << c.x0 << "," << c.y0;
    EXPECT_EQ(box.right, c.box.right) << c.x0 << "," << c.y0;
    EXPECT_EQ(box.bottom, c.box.bottom) << c.x0 << "," << c.y0;
    // The box shows that nothing lies outside the line, and the count shows gaps or extra pixels
    // within it.
    EXPECT_EQ(CountPixels(render.canvas, area, 0x000000), c.pixels) << c.x0 << "," << c.y0;
  }
}

TEST_F(LiveDrawTest, TrailsAreDrawnOnceInTheContactsColour) {
  LiveContactInput(viewer.live, LiveInput{3, 100, 200, kTouchFlagDown, false, 0, 0, 0, 0});
  LiveContactInput(viewer.live, LiveInput{3, 300, 200, kTouchFlagMove, false, 0, 0, 0, 1000});
  LiveContactInput(viewer.live, LiveInput{14, 500, 300, kTouchFlagDown, false, 0, 0, 0, 1000});
  DrawLiveTrails(render, viewer.live);
  const plat::ColorRef three = LiveContactColor(3);
  EXPECT_NE(three, LiveContactColor(14));
  // The ring where it went down, the line to where it is.
  const plat::Rect ring = ColorBox(render.canvas, {80, 180, 120, 220}, three);
  // The ring has radius 5 around (100, 200), and bottom is exclusive, hence 206. The right edge is
  // not checked because the trail leaves the ring there in the same colour.
  EXPECT_EQ(ring.left, 95);
  EXPECT_EQ(ring.top, 195);
  EXPECT_EQ(ring.bottom, 206);
  EXPECT_EQ(CanvasPixel(render.canvas, 200, 200), three);
  EXPECT_EQ(CanvasPixel(render.canvas, 200, 201), three);  // two pixels across
  EXPECT_EQ(CanvasPixel(render.canvas, 200, 199), kWhite);
  EXPECT_EQ(CanvasPixel(render.canvas, 200, 202), kWhite);
  // This contact has gone down but not moved, so its ring is all there is to find.
  EXPECT_GT(CountPixels(render.canvas, {480, 280, 520, 320}, LiveContactColor(14)), 10);

  // Drawn steps are used up: the next draw adds only what came since.
  const plat::Rect all{0, 0, 800, 480};
  // Wiping the Canvas makes a step that is drawn a second time visible.
  plat::FillRect(render.canvas, &all, plat::GetStockObject(plat::kStockWhiteBrush));
  // The lift is at a new position, so it adds both a line from (300, 200) to (300, 260) and the
  // cross at its end.
  LiveContactInput(viewer.live, LiveInput{3, 300, 260, kTouchFlagUp, false, 0, 0, 0, 2000});
  DrawLiveTrails(render, viewer.live);
  EXPECT_EQ(CountPixels(render.canvas, {0, 0, 800, 480}, LiveContactColor(14)), 0);
  EXPECT_EQ(CanvasPixel(render.canvas, 300, 230), three);  // from the last position down
  // On an arm of the cross, 4 pixels left of and above the lift.
  EXPECT_EQ(CanvasPixel(render.canvas, 296, 256), three);  // the lift's cross
  EXPECT_EQ(CanvasPixel(render.canvas, 200, 200), kWhite);
}

TEST_F(LiveDrawTest, TheHeaderNamesTheLatestContactAndTurnsRedAfterAFailedCheck) {
  EXPECT_EQ(Header(0), "down 0 (most 0)   no contact yet   0 Hz");
  LiveContactInput(viewer.live, LiveInput{9, 120, 340, kTouchFlagDown, true, 8, 6, 1000, 0});
  // The contact moves by (30, 40), which is 50 pixels, in 100000 microseconds: 500 px/s.
  LiveContactInput(viewer.live, LiveInput{9, 150, 380, kTouchFlagMove, true, 8, 6, 1100, 100000});
  // The reports come 10 ms apart, which as spacing would mean 100 Hz. The header says 30 because
  // it goes by the number of reports that came.
  for (int i = 0; i < 30; ++i) LiveReport(viewer.live, 100000 + i * 10000);
  EXPECT_EQ(Header(400000),
            "down 1 (most 1)   id 9 at (150, 380) px  500 px/s  size 8x6 px   30 Hz");

  DrawHeaderStrip(render, viewer.live, 400000);
  // Near the right edge, clear of the text, so this reads the strip's own fill.
  EXPECT_EQ(CanvasPixel(render.canvas, kScreenWidth - 2, 5), 0xE8E8E8);
  EXPECT_EQ(CountPixels(render.canvas, {0, 0, kScreenWidth, kHeaderStripHeight}, 0x0000FF), 0);
  // Set directly, so the header is tested without having to make a size check fail.
  viewer.live.sizeCheckFailed = true;
  EXPECT_NE(Header(400000).find("CHECK FAILED: contact size"), std::string::npos);
  DrawHeaderStrip(render, viewer.live, 400000);
  EXPECT_GT(CountPixels(render.canvas, {0, 0, kScreenWidth, kHeaderStripHeight}, 0x0000FF), 20);
  // Clearing the trails also drops the failed check, and the message leaves the header.
  ClearLiveTrails(viewer.live);
  EXPECT_EQ(Header(400000).find("CHECK FAILED"), std::string::npos);
}

}  // namespace
}  // namespace render_test
