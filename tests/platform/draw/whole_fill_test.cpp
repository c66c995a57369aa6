// A fill of a whole large surface in the colour it was last wholly filled with touches only
// what was written since: whatever any writer drew in between is gone after it, and a
// fill in another colour still covers everything.
#include <gtest/gtest.h>

#include <functional>

#include "platform/draw/draw.h"
#include "platform/draw/surface.h"
#include "tests/platform/draw/draw_fixture.h"

namespace {

using draw_test::MemCanvas;
constexpr plat::ColorRef kPaper = 0xFFFFFF;
constexpr plat::ColorRef kRed = 0x0000FF;
constexpr int kWidth = 800, kHeight = 480;  // large enough for the surface to keep a record

TEST(WholeFill, WhatEveryWriterDrewIsCoveredByTheNextWholeFill) {
  MemCanvas source(kWidth, kHeight, kRed);
  struct Case {
    const char* writer;
    std::function<void(plat::Hdc)> draw;
  };
  const Case cases[] = {
      {"ellipse", [](plat::Hdc dc) { plat::Ellipse(dc, 700, 400, 790, 470); }},
      {"rectangle outside the earlier writes",
       [](plat::Hdc dc) { plat::Rectangle(dc, 3, 3, 9, 9); }},
      {"text, first by Pango then from its glyph mask",
       [](plat::Hdc dc) {
         plat::Rect box{300, 200, 500, 260};
         plat::DrawText(dc, u"Ag 0123", -1, &box, 0);
         plat::Rect again{100, 300, 300, 360};
         plat::DrawText(dc, u"Ag 0123", -1, &again, 0);
       }},
      {"block copy",
       [&source](plat::Hdc dc) { plat::BitBlt(dc, 50, 60, 20, 10, source.dc(), 0, 0, 0xCC0020); }},
  };
  MemCanvas canvas(kWidth, kHeight, kPaper);
  for (const Case& c : cases) {
    c.draw(canvas.dc());
    ASSERT_NE(canvas.Extent(kPaper).right, 0) << c.writer << " drew nothing";
    canvas.Clear(kPaper);
    EXPECT_EQ(canvas.Extent(kPaper).right, 0) << c.writer;
  }
  // Drawn twice between fills, in far corners: the box between is filled as well.
  plat::Ellipse(canvas.dc(), 0, 0, 10, 10);
  plat::Ellipse(canvas.dc(), 780, 460, 800, 480);
  canvas.Clear(kRed);
  EXPECT_EQ(canvas.Count(kRed), kWidth * kHeight);
  canvas.Clear(kPaper);
  EXPECT_EQ(canvas.Count(kPaper), kWidth * kHeight);
}

}  // namespace
