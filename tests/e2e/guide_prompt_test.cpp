// Guide prompts sent to the running program: drawn where their screen fractions fall,
// over the live contacts and never on the Canvas, and refused with a reason when bad.
#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "platform/base/error.h"
#include "platform/port/port_guide_prompt.h"
#include "protocol/orvalis_protocol.h"

namespace {

using e2e::Ctl;
using e2e::Viewer;
using testing_support::TestDirs;

// Pixels of the exact colour 0x00BBGGRR within `reach` of (cx, cy) in a PNG.
int CountNear(const std::string& png, int cx, int cy, int reach, plat::ColorRef color) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  int n = 0;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = std::max(0, cy - reach); y <= cy + reach && y < cairo_image_surface_get_height(s);
         ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      for (int x = std::max(0, cx - reach); x <= cx + reach && x < cairo_image_surface_get_width(s);
           ++x) {
        const std::uint32_t p = row[x];
        n += (((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16)) == color;
      }
    }
  }
  cairo_surface_destroy(s);
  return n;
}

plat::GuidePrompt Tap(double x, double y, plat::GuideVerdict verdict) {
  plat::GuidePrompt p;
  p.step = 1;
  p.count = 3;
  p.kind = plat::GuideStepKind::kTap;
  p.verdict = verdict;
  p.pointCount = 1;
  p.points[0] = {x, y};
  return p;
}

constexpr plat::ColorRef kPending = plat::Rgb(0xC0, 0x00, 0xC0);
constexpr plat::ColorRef kPass = plat::Rgb(0x00, 0xA0, 0x00);

TEST(GuidePromptE2E, APromptIsDrawnAtItsTargetOverTheViewAndGoesAwayWithTheGuide) {
  TestDirs dirs;
  Viewer viewer(dirs, {"--screen", "1280x800"});
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  const std::string cls = kWindowClassName;
  const std::string before = viewer.dir() + "/before.png", shown = viewer.dir() + "/shown.png",
                    passed = viewer.dir() + "/passed.png", after = viewer.dir() + "/after.png";
  // The target of a tap at (0.25, 0.75) of 1280x800, and a point of the screen far from it.
  const int tx = 320, ty = 599;
  ASSERT_EQ(Ctl({"snapshot", before}).exitCode, 0);
  EXPECT_EQ(CountNear(before, tx, ty, 30, kPending), 0);

  plat::PortReply reply =
      plat::PortShowGuidePrompt(cls, Tap(0.25, 0.75, plat::GuideVerdict::kPending), "Tap here");
  ASSERT_EQ(reply.status, 0) << reply.text;
  ASSERT_EQ(Ctl({"snapshot", shown}).exitCode, 0);
  EXPECT_GT(CountNear(shown, tx, ty, 30, kPending), 100) << "the target's rings and cross";
  EXPECT_GT(CountNear(shown, tx, ty, 2, kPending), 4) << "centred on the target";
  EXPECT_EQ(CountNear(shown, 960, 200, 30, kPending), 0);

  // The verdict recolours it.
  reply = plat::PortShowGuidePrompt(cls, Tap(0.25, 0.75, plat::GuideVerdict::kPass), "Tap here");
  ASSERT_EQ(reply.status, 0) << reply.text;
  ASSERT_EQ(Ctl({"snapshot", passed}).exitCode, 0);
  EXPECT_GT(CountNear(passed, tx, ty, 30, kPass), 100);
  EXPECT_EQ(CountNear(passed, tx, ty, 30, kPending), 0);

  // A bad request is answered with its reason and changes nothing.
  plat::GuidePrompt bad = Tap(0.25, 0.75, plat::GuideVerdict::kPending);
  std::vector<std::uint8_t> payload;
  std::string error;
  ASSERT_TRUE(plat::EncodeGuidePrompt(bad, "x", &payload, &error));
  payload[4] = 9;  // no such kind
  reply = plat::PortCall(cls, plat::PortRequest::kGuidePrompt, payload);
  EXPECT_EQ(reply.status, static_cast<std::int32_t>(plat::kErrorInvalidData));
  EXPECT_THAT(reply.text, ::testing::HasSubstr("unknown step kind 9"));

  // The end of the guide takes the prompt away: it was never on the Canvas.
  reply = plat::PortShowGuidePrompt(cls, plat::GuidePrompt{}, "");
  ASSERT_EQ(reply.status, 0) << reply.text;
  ASSERT_EQ(Ctl({"snapshot", after}).exitCode, 0);
  EXPECT_EQ(CountNear(after, tx, ty, 30, kPass), 0);
  EXPECT_EQ(viewer.Close(), 0);
}

}  // namespace
