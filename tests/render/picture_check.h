// Compares the Canvas with a reference PNG in tests/fixtures/render. Pixels must match
// exactly, except inside the given text areas, where antialiased glyph edges may differ a
// little between font library versions. On a mismatch the picture and a difference image
// (red: a difference outside the tolerance, yellow: one tolerated inside a text area) are
// written under the build tree and their paths reported.
// ORVALIS_UPDATE_REFERENCES=1 writes the Canvas as the new reference instead.
#pragma once
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/draw/surface.h"
#include "render/drawing_kit.h"
#include "support/test_env.h"
#include "tests/render/canvas_pixels.h"

namespace render_test {

// Per channel, inside text areas.
constexpr int kTextChannelTolerance = 32;
// Share of each text area's pixels that may differ by more than that.
constexpr double kTextOutlierShare = 0.005;

inline std::string ReferencePath(const std::string& name) {
  return std::string(ORVALIS_SOURCE_DIR) + "/tests/fixtures/render/" + name + ".png";
}

inline std::string OutputPath(const std::string& file) {
  const std::string dir = std::string(ORVALIS_BIN_DIR) + "/test-output/render";
  std::filesystem::create_directories(dir);
  return dir + "/" + file;
}

// The index of the first area holding (x, y), or -1.
inline int AreaOf(const std::vector<plat::Rect>& areas, int x, int y) {
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const plat::Rect& r = areas[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

inline int ChannelDistance(plat::ColorRef a, plat::ColorRef b) {
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d =
        std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    if (d > worst) worst = d;
  }
  return worst;
}

inline ::testing::AssertionResult MatchesReference(plat::Hdc canvas, const std::string& name,
                                                   const std::vector<plat::Rect>& textAreas) {
  cairo_surface_t* actual = plat::DCSurface(canvas);
  if (!actual) return ::testing::AssertionFailure() << "no Canvas surface";
  cairo_surface_flush(actual);
  const std::string reference = ReferencePath(name);
  const char* update = std::getenv("ORVALIS_UPDATE_REFERENCES");
  if (update && std::string(update) == "1") {
    if (cairo_surface_write_to_png(actual, reference.c_str()) != CAIRO_STATUS_SUCCESS) {
      return ::testing::AssertionFailure() << "cannot write " << reference;
    }
    return ::testing::AssertionSuccess() << "reference written: " << reference;
  }

  ::testing::AssertionResult present = testing_support::InputExists(reference);
  if (!present) return present << " (ORVALIS_UPDATE_REFERENCES=1 writes it)";
  cairo_surface_t* expected = cairo_image_surface_create_from_png(reference.c_str());
  if (cairo_surface_status(expected) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(expected);
    return ::testing::AssertionFailure() << "cannot read the reference " << reference;
  }
  const int width = cairo_image_surface_get_width(actual);
  const int height = cairo_image_surface_get_height(actual);
  if (cairo_image_surface_get_width(expected) != width ||
      cairo_image_surface_get_height(expected) != height) {
    cairo_surface_destroy(expected);
    return ::testing::AssertionFailure() << reference << " has another size than the Canvas";
  }

  cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  unsigned char* diffData = cairo_image_surface_get_data(diff);
  const int diffStride = cairo_image_surface_get_stride(diff);
  long strict = 0;
  std::vector<long> outliers(textAreas.size()), pixels(textAreas.size());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(diffData + y * diffStride);
    for (int x = 0; x < width; ++x) {
      const plat::ColorRef a = SurfacePixel(actual, x, y);
      const plat::ColorRef e = SurfacePixel(expected, x, y);
      const int d = ChannelDistance(a, e);
      const int area = AreaOf(textAreas, x, y);
      const bool text = area >= 0;
      if (text) ++pixels[area];
      // Unchanged pixels are shown dimmed, so that the differences stand out.
      std::uint32_t shown = (a >> 2) & 0x3F3F3F;
      if (d > 0 && !text) {
        ++strict;
        shown = 0xFF0000;
      } else if (d > 0) {
        if (d > kTextChannelTolerance) ++outliers[area];
        shown = d > kTextChannelTolerance ? 0xFF0000 : 0xFFFF00;
      }
      row[x] = shown;
    }
  }
  cairo_surface_mark_dirty(diff);
  cairo_surface_destroy(expected);
  bool ok = strict == 0;
  ::testing::Message areaReport;
  for (std::size_t i = 0; i < textAreas.size(); ++i) {
    const long allowed = static_cast<long>(pixels[i] * kTextOutlierShare);
    if (outliers[i] <= allowed) continue;
    ok = false;
    areaReport << "; text area " << i << ": " << outliers[i] << " pixels beyond tolerance ("
               << allowed << " allowed)";
  }
  if (!ok) {
    const std::string actualPath = OutputPath(name + ".actual.png");
    const std::string diffPath = OutputPath(name + ".diff.png");
    cairo_surface_write_to_png(actual, actualPath.c_str());
    cairo_surface_write_to_png(diff, diffPath.c_str());
    cairo_surface_destroy(diff);
    return ::testing::AssertionFailure()
           << name << ": " << strict << " pixels differ outside text" << areaReport << "; picture "
           << actualPath << ", difference " << diffPath;
  }
  cairo_surface_destroy(diff);
  return ::testing::AssertionSuccess();
}

}  // namespace render_test
