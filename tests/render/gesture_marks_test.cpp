// The marks of DisplayModes 2 and 3: a disc per gesture, the PAN background disc and the
// second DIRECT MANIPULATION mark.
#include <gtest/gtest.h>

#include <climits>

#include "render/visualisations.h"
#include "tests/render/canvas_pixels.h"
#include "tests/render/picture_check.h"
#include "tests/render/render_fixture.h"

namespace render_test {
namespace {

// Passes made-up gesture records to DrawGestureMarks and probes single Canvas pixels around the
// places where marks should be. A mark's centre is the gesture's position plus GestureOffsetX and
// GestureOffsetY, and the expected places rely on the fixture's offset of (0, -10): a gesture at
// (400, 300) gives a mark at (400, 290). The Canvas keeps what was drawn before, so cases within a
// test either use separate places or repaint the ground first. Where repaints matter,
// UseMainWindow comes first and TakePaints tells how many were requested.
constexpr plat::ColorRef kWhite = 0xFFFFFF;
constexpr plat::ColorRef kBlack = 0x000000;

// The mode is set after the base SetUp and before the background is drawn, so that the background
// and the marks see the same DisplayMode.
class GestureMarksTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    settings.DisplayMode = 2;
    DrawBackground(render);
  }
};

// A mark of radius 5 centred on (x, y): filled, black-outlined, nothing beyond it.
void ExpectMark(plat::Hdc canvas, int x, int y, plat::ColorRef fill,
                plat::ColorRef around = kWhite) {
  // For a mark at (400, 290) the outline is read at (395, 290) and (400, 285), and the
  // surroundings at (393, 290), (407, 290), (400, 283) and (400, 297).
  SCOPED_TRACE(::testing::Message() << "mark at " << x << "," << y);
  EXPECT_EQ(CanvasPixel(canvas, x, y), fill);
  EXPECT_EQ(CanvasPixel(canvas, x - 5, y), kBlack);
  EXPECT_EQ(CanvasPixel(canvas, x, y - 5), kBlack);
  // Two pixels beyond the radius, so a mark that is too large shows up. The expected colour is a
  // parameter because a mark may lie on a PAN disc or on a coloured ground.
  for (auto [dx, dy] : {std::pair{-7, 0}, {7, 0}, {0, -7}, {0, 7}}) {
    EXPECT_EQ(CanvasPixel(canvas, x + dx, y + dy), around) << dx << "," << dy;
  }
}

TEST_F(GestureMarksTest, EachKindInItsColourTenPixelsAbove) {
  UseMainWindow();
  settings.ShowDM = 1;
  // The member pointer lets each row switch off its own Show setting. A gate stays 0 afterwards,
  // which does not disturb later rows because each has a different gate.
  const struct {
    std::uint32_t id;
    plat::ColorRef color;
    std::int32_t SettingsRecord::*gate;
  } kinds[] = {{plat::kGidPan, 0x0000FF, &SettingsRecord::ShowPAN},
               {plat::kGidScroll, 0x00FF00, &SettingsRecord::ShowSCROLL},
               {plat::kGidHold, 0xFFFF00, &SettingsRecord::ShowHOLD},
               {plat::kGidSelect, 0xFF00FF, &SettingsRecord::ShowSELECT},
               {plat::kGidDoubleSelect, 0x00FFFF, &SettingsRecord::ShowDSELECT},
               {plat::kGidDirectManipulation, 0x999999, &SettingsRecord::ShowDM}};
  // The kinds go at x = 300, 340, up to 500, far enough apart that a neighbour's mark cannot reach
  // the probed pixels.
  int x = 300;
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.id);
    const plat::GestureRecord record = Gesture(k.id, x, 200);
    DrawGestureMarks(render, &record);
    ExpectMark(render.canvas, x, 190, k.color);
    // The gesture's own position stays white: the mark around (x, 190) ends about 5 pixels above
    // it.
    EXPECT_EQ(CanvasPixel(render.canvas, x, 200), kWhite);
    EXPECT_EQ(TakePaints(), 1);

    // With its gate at 0 the same kind must leave the Canvas alone and request no repaint. It is
    // tried 100 pixels lower, away from the mark just drawn.
    settings.*k.gate = 0;
    const plat::GestureRecord gated = Gesture(k.id, x, 300);
    DrawGestureMarks(render, &gated);
    EXPECT_EQ(CanvasPixel(render.canvas, x, 290), kWhite);
    EXPECT_EQ(TakePaints(), 0);
    x += 40;
  }
}

TEST_F(GestureMarksTest, OtherKindsDrawNothingAndRequestNoRepaint) {
  UseMainWindow();
  // Ids 13 and 14 are included although the kit has brushes in those entries: having a brush does
  // not make an id drawable.
  for (std::uint32_t id : {plat::kGidBegin, plat::kGidEnd, plat::kGidRotate, 3u, 7u, 13u, 14u}) {
    SCOPED_TRACE(id);
    const plat::GestureRecord record = Gesture(id, 400, 300);
    DrawGestureMarks(render, &record);
    EXPECT_EQ(CanvasPixel(render.canvas, 400, 290), kWhite);
    EXPECT_EQ(TakePaints(), 0);
  }
  // A null record is accepted and has no effect.
  DrawGestureMarks(render, nullptr);
  EXPECT_EQ(TakePaints(), 0);
  // The handle is kept and put back, because the last check and the fixture still need the real
  // Canvas. Without a Canvas a drawable gesture must not request a repaint either.
  const plat::Hdc canvas = render.canvas;
  render.canvas = plat::kNoHandle;
  const plat::GestureRecord pan = Gesture(plat::kGidPan, 400, 300);
  DrawGestureMarks(render, &pan);
  render.canvas = canvas;
  EXPECT_EQ(TakePaints(), 0);
  EXPECT_EQ(CanvasPixel(render.canvas, 400, 290), kWhite);
}

TEST_F(GestureMarksTest, NeverRedAndFallsBackToBlack) {
  // The lift flag turns a label highlight red, but a mark keeps the colour of its kind.
  viewer.liftSeen.Set();
  const plat::GestureRecord scroll = Gesture(plat::kGidScroll, 400, 300);
  DrawGestureMarks(render, &scroll);
  ExpectMark(render.canvas, 400, 290, 0x00FF00);

  // The brush is taken out for one draw and then put back, so the kit still holds its handle at
  // teardown. The mark turns black but keeps its size: (500, 298) is 8 pixels below the centre and
  // stays white.
  const plat::Hgdiobj hold = render.kit.GestureBrushes[plat::kGidHold];
  render.kit.GestureBrushes[plat::kGidHold] = plat::kNoHandle;
  const plat::GestureRecord record = Gesture(plat::kGidHold, 500, 300);
  DrawGestureMarks(render, &record);
  render.kit.GestureBrushes[plat::kGidHold] = hold;
  EXPECT_EQ(CanvasPixel(render.canvas, 500, 290), kBlack);
  EXPECT_EQ(CanvasPixel(render.canvas, 500, 298), kWhite);
}

TEST_F(GestureMarksTest, PanDiscInBkColorUnlessInertia) {
  // A green ground larger than the disc makes the disc visible against it, and BkColor differs
  // from white so that the two cannot be confused.
  const plat::Rect under = {420, 200, 580, 380};
  const plat::Hgdiobj green = render.kit.GestureBrushes[plat::kGidScroll];
  settings.BkColor = 0xF0E0D0;
  // The upper argument is the disc's diameter, halved as an integer: 120 and 121 both give radius
  // 60. Rounding up to 61 would move the left outline from 440 to 439. The inertia flag or a zero
  // argument means no disc, and the green stays.
  const struct {
    const char* name;
    std::uint32_t upper, flags;
    bool disc;
  } cases[] = {{"120", 120, 0, true},
               {"121 rounds down", 121, 0, true},
               {"inertia", 120, plat::kGfInertia, false},
               {"zero", 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Filling the ground again removes the previous case's disc.
    plat::FillRect(render.canvas, &under, green);
    const plat::GestureRecord pan =
        Gesture(plat::kGidPan, 500, 300, c.flags, Arguments(c.upper, 0));
    DrawGestureMarks(render, &pan);
    ExpectMark(render.canvas, 500, 290, 0x0000FF, c.disc ? 0xF0E0D0 : 0x00FF00);
    // The disc's box is (440, 230)..(560, 350): black outline, BkColor inside.
    EXPECT_EQ(CanvasPixel(render.canvas, 440, 290), c.disc ? kBlack : 0x00FF00u);
    // These two points are 30 and 50 pixels from the centre, inside the radius of 60. The two
    // after them lie 4 pixels outside the disc's box.
    EXPECT_EQ(CanvasPixel(render.canvas, 470, 290), c.disc ? 0xF0E0D0u : 0x00FF00u);
    EXPECT_EQ(CanvasPixel(render.canvas, 500, 240), c.disc ? 0xF0E0D0u : 0x00FF00u);
    EXPECT_EQ(CanvasPixel(render.canvas, 436, 290), 0x00FF00u);
    EXPECT_EQ(CanvasPixel(render.canvas, 500, 226), 0x00FF00u);
  }
}

TEST_F(GestureMarksTest, DirectManipulationSecondMark) {
  settings.ShowDM = 1;
  // The lower argument packs two signed 16-bit offsets, x in the low half and y in the high half:
  // -20 and 30 give 0x001EFFEC. The cast to 16 bits keeps the sign bits of -20 out of the y half.
  const std::uint32_t lower = static_cast<std::uint16_t>(-20) | (30u << 16);
  const plat::GestureRecord dm =
      Gesture(plat::kGidDirectManipulation, 400, 300, 0, Arguments(0, lower));
  DrawGestureMarks(render, &dm);
  ExpectMark(render.canvas, 400, 290, 0x999999);
  // The offsets count from the first mark's centre, not from the gesture: (400 - 20, 290 + 30) is
  // (380, 320).
  ExpectMark(render.canvas, 380, 320, 0x999999);

  const plat::GestureRecord plain = Gesture(plat::kGidDirectManipulation, 600, 300);
  DrawGestureMarks(render, &plain);
  ExpectMark(render.canvas, 600, 290, 0x999999);
  // Where the second mark would be if the offsets of the previous record had been kept.
  EXPECT_EQ(CanvasPixel(render.canvas, 580, 320), kWhite);
  EXPECT_TRUE(MatchesReference(render.canvas, "dm_two_marks", PanelTextAreas()));
}

TEST_F(GestureMarksTest, PictureOfPanDiscUnderItsMark) {
  const plat::GestureRecord pan = Gesture(plat::kGidPan, 240, 160, 0, Arguments(120, 0));
  DrawGestureMarks(render, &pan);
  EXPECT_TRUE(MatchesReference(render.canvas, "pan_disc_under_mark", PanelTextAreas()));
}

// Extreme arguments and settings wrap around in 32 bits and are clipped by the drawing.
TEST_F(GestureMarksTest, ExtremeArgumentsNeitherCrashNorStall) {
  settings.ShowDM = 1;
  // In the first wrapping case 32767 + 2147483647 becomes -2147450882. The last row's lower
  // argument 0x80007FFF holds the offsets x = 32767 and y = -32768.
  const struct {
    const char* name;
    std::uint32_t id;
    std::int32_t x, y;
    std::uint64_t arguments;
    std::int32_t offsetX, offsetY;
  } cases[] = {
      {"pan 0x7FFFFFFF", plat::kGidPan, 400, 300, Arguments(0x7FFFFFFF, 0), 0, -10},
      {"pan 0x80000000", plat::kGidPan, 400, 300, Arguments(0x80000000, 0), 0, -10},
      {"pan 0xFFFFFFFF", plat::kGidPan, 400, 300, Arguments(0xFFFFFFFF, 0), 0, -10},
      {"pan at -32768", plat::kGidPan, -32768, -32768, Arguments(0x7FFFFFFF, 0), 0, -10},
      {"offsets wrap", plat::kGidPan, 32767, 32767, Arguments(0x7FFFFFFF, 0), INT_MAX, INT_MAX},
      {"offsets wrap down", plat::kGidHold, -32768, -32768, 0, INT_MIN, INT_MIN},
      {"dm at the edge", plat::kGidDirectManipulation, -32768, 32767, Arguments(0, 0x80007FFF),
       INT_MIN, INT_MAX},
  };
  // Nothing is compared here: a case passes when the draw returns.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings.GestureOffsetX = c.offsetX;
    settings.GestureOffsetY = c.offsetY;
    DrawBackground(render);
    const plat::GestureRecord record = Gesture(c.id, c.x, c.y, 0, c.arguments);
    DrawGestureMarks(render, &record);
  }
  // A disc of radius 0x3FFFFFFF around (400, 290) covers the whole Canvas.
  settings.GestureOffsetX = 0;
  // The last case left extreme offsets behind, so they are put back before a mark is expected at
  // (400, 290).
  settings.GestureOffsetY = -10;
  DrawBackground(render);
  const plat::GestureRecord huge = Gesture(plat::kGidPan, 400, 300, 0, Arguments(0x7FFFFFFF, 0));
  DrawGestureMarks(render, &huge);
  EXPECT_EQ(CanvasPixel(render.canvas, 100, 100), kWhite);
  // The last pixel of the 800x480 Canvas.
  EXPECT_EQ(CanvasPixel(render.canvas, 799, 479), kWhite);
  ExpectMark(render.canvas, 400, 290, 0x0000FF);
}

TEST_F(GestureMarksTest, RestoresTheCanvasBrush) {
  const plat::Hgdiobj mine = plat::CreateSolidBrush(0x445566);
  const plat::Hgdiobj earlier = plat::SelectObject(render.canvas, mine);
  // A nonzero argument makes this draw both the disc and the mark, so both have to leave the
  // caller's brush selected.
  const plat::GestureRecord pan = Gesture(plat::kGidPan, 400, 300, 0, Arguments(100, 0));
  DrawGestureMarks(render, &pan);
  // SelectObject returns the brush that was selected until now, so this call checks the restore
  // and also takes the test's brush out of the Canvas. That must come before the delete, since a
  // selected object should not be deleted.
  EXPECT_EQ(plat::SelectObject(render.canvas, earlier), mine);
  EXPECT_TRUE(plat::DeleteObject(mine));
}

}  // namespace
}  // namespace render_test
