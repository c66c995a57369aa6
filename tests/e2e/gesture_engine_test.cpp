// Touches into the running program's gesture engine (orvalis-ctl touch): what comes out is
// handled like any other gesture.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"

namespace {

using e2e::Ctl;
using e2e::Viewer;
using testing_support::TestDirs;

// Pixels of one colour (0xRRGGBB) in a PNG.
int CountColour(const std::string& png, std::uint32_t rgb) {
  // A failed load gives a surface in an error state, not null, so the count stays 0 and the
  // destroy below is still valid.
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  int n = 0;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < cairo_image_surface_get_height(s); ++y) {
      // The stride counts bytes, so the row offset is added before the cast to 32-bit pixels.
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      // The mask drops the top byte (alpha or unused), which `rgb` does not carry.
      for (int x = 0; x < cairo_image_surface_get_width(s); ++x) n += (row[x] & 0xFFFFFF) == rgb;
    }
  }
  cairo_surface_destroy(s);
  return n;
}

// One contact as orvalis-ctl touch takes it: Point(1, 300, 200, "DN") gives
// "x=300,y=200,id=1,flags=DN".
std::string Point(int id, int x, int y, const char* flags) {
  return "x=" + std::to_string(x) + ",y=" + std::to_string(y) + ",id=" + std::to_string(id) +
         ",flags=" + flags;
}

// Down and up at the same place count as one gesture, the select; the begin and end around it are
// not in the count.
TEST(GestureEngineE2E, TapIsBeginSelectEnd) {
  TestDirs dirs;
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  ASSERT_EQ(Ctl({"touch", Point(1, 300, 200, "DN")}).exitCode, 0);
  ASSERT_EQ(Ctl({"touch", Point(1, 300, 200, "UP")}).exitCode, 0);
  ASSERT_EQ(viewer.Close(), 0);
  EXPECT_NE(viewer.DebugLog().find("Count: 1 in"), std::string::npos) << viewer.DebugLog();
  EXPECT_NE(viewer.DebugLog().find("Select: 1   Double Select: 0"), std::string::npos);
}

TEST(GestureEngineE2E, FingersMovingApartGrowTheSampleText) {
  TestDirs dirs;
  e2e::SetRegistryValues(dirs, {{"DisplayMode", "dword:00000004"}});
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  std::string early = dirs.root() + "/../early.png", late = dirs.root() + "/../late.png";
  ASSERT_EQ(Ctl({"touch", Point(1, 380, 240, "DN"), Point(2, 420, 240, "DN")}).exitCode, 0);
  // Each step moves both fingers 15 pixels outwards: the gap of 40 is 70 after the first step and
  // 400 after the twelfth, with the contacts at 200 and 600, where they are lifted below.
  for (int i = 1; i <= 12; ++i) {
    ASSERT_EQ(Ctl({"touch", Point(1, 380 - 15 * i, 240, "MV"), Point(2, 420 + 15 * i, 240, "MV")})
                  .exitCode,
              0);
    // The early picture waits for the first move, so both pictures show the text with the gesture
    // under way.
    if (i == 1) {
      ASSERT_EQ(Ctl({"snapshot", "--client", early}).exitCode, 0);
    }
  }
  ASSERT_EQ(Ctl({"snapshot", "--client", late}).exitCode, 0);
  ASSERT_EQ(Ctl({"touch", Point(1, 200, 240, "UP"), Point(2, 600, 240, "UP")}).exitCode, 0);
  ASSERT_EQ(viewer.Close(), 0);
  // "Sample Text" in PANColor (red): far more of it once the fingers spread.
  const int before = CountColour(early, 0xFF0000), after = CountColour(late, 0xFF0000);
  EXPECT_GT(before, 1000);
  // Integer arithmetic: 1001 red pixels at first ask for more than 1501 at the end.
  EXPECT_GT(after, before * 3 / 2) << before << " red pixels at first, " << after << " at the end";
}

}  // namespace
