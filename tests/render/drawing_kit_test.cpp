// The DrawingKit's brushes and fonts, the Canvas, and the paint from the Canvas.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/window/window_system.h"
#include "tests/render/canvas_pixels.h"
#include "tests/render/picture_check.h"
#include "tests/render/render_fixture.h"

namespace render_test {
namespace {

using DrawingKitTest = RenderTest;

// Writes the window's client area to a PNG, reads it back and counts the pixels that differ from
// the Canvas at the same place. The loops run over the client's size, not the Canvas's. A failed
// ASSERT leaves just this helper, so the calling test goes on to its next step.
void ExpectClientShowsCanvas(const RenderState& render, plat::Hwnd window,
                             const std::string& name) {
  SCOPED_TRACE(name);
  const std::string path = OutputPath("client_" + name + ".png");
  std::string error;
  ASSERT_TRUE(plat::WriteClientPng(window, path, &error)) << error;
  cairo_surface_t* client = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(client), CAIRO_STATUS_SUCCESS);
  const int width = cairo_image_surface_get_width(client);
  const int height = cairo_image_surface_get_height(client);
  // These bounds keep a tiny client from passing with nothing compared. They also keep the paint
  // test's marker, which ends at (700, 380), inside the compared region.
  EXPECT_GT(width, 700);
  EXPECT_GT(height, 380);
  // Counting first gives one failure with a total instead of a message per pixel.
  long differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      differing += SurfacePixel(client, x, y) != CanvasPixel(render.canvas, x, y);
  }
  cairo_surface_destroy(client);
  EXPECT_EQ(differing, 0);
}

TEST_F(DrawingKitTest, DisplayFontsAreBoldWithTheirHeightsAt96Dpi) {
  // Indexed by font number: entry 0 is a filler, as the loop starts at 1. The kit stores the
  // heights negated, so font 1 must report -16 and font 24 must report -231.
  const std::int32_t heights[25] = {0,   16,  25,  35,  44,  53,  63,  72,  81,  91,  100, 109, 119,
                                    128, 137, 147, 156, 165, 175, 184, 193, 203, 212, 221, 231};
  plat::LogFont system{};
  ASSERT_EQ(plat::GetObject(plat::GetStockObject(plat::kStockSystemFont), sizeof(system), &system),
            static_cast<int>(sizeof(system)));
  for (int n = 1; n <= 24; ++n) {
    SCOPED_TRACE(n);
    plat::LogFont font{};
    ASSERT_EQ(plat::GetObject(render.kit.DisplayFonts[n], sizeof(font), &font),
              static_cast<int>(sizeof(font)));
    EXPECT_EQ(font.height, -heights[n]);
    EXPECT_EQ(font.weight, 700);
    EXPECT_EQ(font.quality, 5);
    // Everything else comes from the system font.
    EXPECT_EQ(std::u16string(font.faceName), std::u16string(system.faceName));
    EXPECT_EQ(font.italic, system.italic);
    EXPECT_EQ(font.charSet, system.charSet);
    EXPECT_EQ(font.pitchAndFamily, system.pitchAndFamily);
  }
}

TEST_F(DrawingKitTest, BrushesTakeTheGestureColoursAndLeaveTheOtherEntriesEmpty) {
  // Distinct colours, so that a brush in the wrong entry shows; PAN not red.
  DestroyDrawingKit(render.kit);
  // The settings change between destroy and create, so that the rebuilt kit picks up the new
  // colours.
  settings.PANColor = 0x102030;
  settings.SCROLLColor = 0x112233;
  settings.HOLDColor = 0x123456;
  settings.SELECTColor = 0x13579B;
  settings.DSELECTColor = 0x14285A;
  settings.DMColor = 0x155AA5;
  ASSERT_TRUE(CreateDrawingKit(render));

  // Entries 13 and 14 have no setting in this test: they must be black and red. A ColorRef holds
  // red in its low byte, so 0x0000FF is red.
  const struct {
    int entry;
    plat::ColorRef color;
  } filled[] = {{4, 0x102030},  {8, 0x112233},  {9, 0x123456},  {10, 0x13579B},
                {11, 0x14285A}, {12, 0x155AA5}, {13, 0x000000}, {14, 0x0000FF}};
  for (const auto& f : filled) {
    SCOPED_TRACE(f.entry);
    ASSERT_NE(render.kit.GestureBrushes[f.entry], plat::kNoHandle);
    // Each brush fills its own 5x5 square, sampled at the centre: entry 4 fills (40, 10) to (45,
    // 15) and is read at (42, 12). The squares lie at least 5 pixels apart, so no brush can paint
    // over another's sample.
    const plat::Rect spot = {f.entry * 10, 10, f.entry * 10 + 5, 15};
    plat::FillRect(render.canvas, &spot, render.kit.GestureBrushes[f.entry]);
    EXPECT_EQ(CanvasPixel(render.canvas, f.entry * 10 + 2, 12), f.color);
  }
  for (int entry : {1, 2, 3, 5, 6, 7}) EXPECT_EQ(render.kit.GestureBrushes[entry], plat::kNoHandle);
}

TEST_F(DrawingKitTest, DestroyDeletesEveryObject) {
  // The handles are copied first because destroying the kit resets its entries to kNoHandle. The
  // copies then show that the objects themselves are gone, not just the kit's record of them.
  const plat::Hgdiobj font = render.kit.DisplayFonts[24];
  const plat::Hgdiobj brush = render.kit.GestureBrushes[14];
  DestroyDrawingKit(render.kit);
  plat::LogFont description{};
  EXPECT_EQ(plat::GetObject(font, sizeof(description), &description), 0);
  const plat::Rect spot = {0, 0, 4, 4};
  EXPECT_EQ(plat::FillRect(render.canvas, &spot, brush), 0);
  EXPECT_EQ(render.kit.DisplayFonts[24], plat::kNoHandle);
  EXPECT_EQ(render.kit.GestureBrushes[14], plat::kNoHandle);
}

TEST_F(DrawingKitTest, CanvasIsScreenSized) {
  cairo_surface_t* surface = plat::DCSurface(render.canvas);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(surface), kScreenWidth);
  EXPECT_EQ(cairo_image_surface_get_height(surface), kScreenHeight);
}

// The client area shows the Canvas pixel for pixel, after a whole-window request and
// after one for a small part (the paint context is clipped to the requested part).
TEST_F(DrawingKitTest, PaintShowsTheCanvasInTheClientArea) {
  UseMainWindow();
  DrawBackground(render);
  // The marker goes onto the Canvas alone, so it can reach the window just through the paint that
  // follows.
  const plat::Rect marker = {600, 300, 700, 380};
  plat::FillRect(render.canvas, &marker, render.kit.GestureBrushes[plat::kGidScroll]);
  plat::InvalidateRect(viewer.windows.main, nullptr, true);
  // The paint has to be taken before the comparison, and one request must give exactly one paint.
  ASSERT_EQ(TakePaints(), 1);
  ExpectClientShowsCanvas(render, viewer.windows.main, "full");

  // Just these 4x4 pixels change and are requested. The whole client is compared again, so the
  // second paint must update this spot and leave the rest of the first paint intact.
  const plat::Rect small = {2, 2, 6, 6};
  plat::FillRect(render.canvas, &small, render.kit.GestureBrushes[plat::kGidPan]);
  plat::InvalidateRect(viewer.windows.main, &small, false);
  ASSERT_EQ(TakePaints(), 1);
  ExpectClientShowsCanvas(render, viewer.windows.main, "partial");
}

}  // namespace
}  // namespace render_test
