// BitBlt and StretchBlt: exact copies, clipping on both sides, overlapping copies within
// one surface, scaling and mirroring, and window-system surface contexts.
#include <cairo.h>
#include <gtest/gtest.h>

#include <climits>

#include "platform/draw/draw.h"
#include "platform/draw/surface.h"
#include "tests/platform/draw/draw_fixture.h"

namespace {

using draw_test::MemCanvas;

// Pixel (x, y) of the pattern source: every pixel different.
plat::ColorRef Pattern(int x, int y) {
  return plat::Rgb(x * 7 + 1, y * 11 + 1, (x + y) & 0xFF);
}

// Writes the pattern into a canvas through FillRect, one pixel at a time.
void PaintPattern(MemCanvas& canvas) {
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      plat::Hgdiobj brush = plat::CreateSolidBrush(Pattern(x, y));
      plat::Rect r{x, y, x + 1, y + 1};
      plat::FillRect(canvas.dc(), &r, brush);
      plat::DeleteObject(brush);
    }
}

class BlitTest : public ::testing::Test {
 protected:
  BlitTest() : src_(16, 12), dst_(20, 16, kPaper) { PaintPattern(src_); }
  static constexpr plat::ColorRef kPaper = 0xFFFFFF;
  MemCanvas src_, dst_;
};

// Each case copies (w, h) from (sx, sy) to (x, y); every destination pixel is checked
// against the pattern pixel it must hold, or paper where the copy does not reach.
TEST_F(BlitTest, CopiesExactlyTheOverlapOfBothSides) {
  struct Case {
    const char* name;
    std::int32_t x, y, w, h, sx, sy;
  };
  const Case cases[] = {
      {"whole source", 0, 0, 16, 12, 0, 0},
      {"part to an offset", 5, 3, 6, 4, 2, 1},
      {"beyond the destination", 15, 10, 16, 12, 0, 0},
      {"negative destination", -4, -3, 16, 12, 0, 0},
      {"negative source", 2, 2, 10, 10, -5, -5},
      {"source past its right edge", 0, 0, 20, 16, 10, 8},
      {"huge extent", 0, 0, INT32_MAX, INT32_MAX, 0, 0},
      {"huge negative origin", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
      {"far away", 1000000000, 0, 50, 50, 0, 0},
      {"zero size", 0, 0, 0, 10, 0, 0},
      {"negative size", 5, 5, -3, -3, 0, 0},
  };
  for (const Case& c : cases) {
    dst_.Clear(kPaper);
    ASSERT_TRUE(plat::BitBlt(dst_.dc(), c.x, c.y, c.w, c.h, src_.dc(), c.sx, c.sy, plat::kSrcCopy))
        << c.name;
    for (int y = 0; y < dst_.height(); ++y)
      for (int x = 0; x < dst_.width(); ++x) {
        std::int64_t i = std::int64_t{x} - c.x, j = std::int64_t{y} - c.y;
        std::int64_t sx = c.sx + i, sy = c.sy + j;
        bool copied = c.w > 0 && c.h > 0 && i >= 0 && i < c.w && j >= 0 && j < c.h && sx >= 0 &&
                      sx < 16 && sy >= 0 && sy < 12;
        plat::ColorRef want = copied ? Pattern(static_cast<int>(sx), static_cast<int>(sy)) : kPaper;
        ASSERT_EQ(dst_.At(x, y), want) << c.name << " at " << x << "," << y;
      }
  }
}

TEST_F(BlitTest, OverlappingCopiesWithinOneContextKeepTheSource) {
  for (auto [dx, dy] : {std::pair{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {3, 2}, {-2, -3}}) {
    PaintPattern(src_);
    ASSERT_TRUE(plat::BitBlt(src_.dc(), dx, dy, 16, 12, src_.dc(), 0, 0, plat::kSrcCopy));
    for (int y = std::max(0, dy); y < std::min(12, 12 + dy); ++y)
      for (int x = std::max(0, dx); x < std::min(16, 16 + dx); ++x)
        ASSERT_EQ(src_.At(x, y), Pattern(x - dx, y - dy)) << dx << "," << dy;
  }
}

TEST_F(BlitTest, OnlyThePlainSourceCopyIsSupported) {
  EXPECT_FALSE(plat::BitBlt(dst_.dc(), 0, 0, 16, 12, src_.dc(), 0, 0, 0x00EE0086));
  EXPECT_FALSE(plat::StretchBlt(dst_.dc(), 0, 0, 16, 12, src_.dc(), 0, 0, 8, 6, 0x00EE0086));
  EXPECT_FALSE(plat::BitBlt(dst_.dc(), 0, 0, 16, 12, 0x20FFFFFFu, 0, 0, plat::kSrcCopy));
  EXPECT_EQ(dst_.Count(kPaper), 20 * 16);
}

TEST_F(BlitTest, StretchOfTheSameSizeCopiesAndLeavesTheRestAlone) {
  // As a wallpaper smaller than the screen: copied unscaled to the top left.
  ASSERT_TRUE(plat::StretchBlt(dst_.dc(), 0, 0, 16, 12, src_.dc(), 0, 0, 16, 12, plat::kSrcCopy));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(dst_.At(x, y), x < 16 && y < 12 ? Pattern(x, y) : kPaper) << x << "," << y;
}

TEST_F(BlitTest, StretchScalesAndMirrors) {
  // Double size: each source pixel becomes a 2x2 block.
  ASSERT_TRUE(plat::StretchBlt(dst_.dc(), 0, 0, 20, 16, src_.dc(), 0, 0, 10, 8, plat::kSrcCopy));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(dst_.At(x, y), Pattern(x / 2, y / 2)) << x << "," << y;
  // Half size: every other pixel.
  dst_.Clear(kPaper);
  ASSERT_TRUE(plat::StretchBlt(dst_.dc(), 0, 0, 8, 6, src_.dc(), 0, 0, 16, 12, plat::kSrcCopy));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(dst_.At(x, y), Pattern(2 * x + 1, 2 * y + 1));
  EXPECT_EQ(dst_.At(8, 0), kPaper);
  // A negative destination width mirrors left to right.
  dst_.Clear(kPaper);
  ASSERT_TRUE(plat::StretchBlt(dst_.dc(), 16, 0, -16, 12, src_.dc(), 0, 0, 16, 12, plat::kSrcCopy));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(dst_.At(x, y), Pattern(15 - x, y));
}

TEST_F(BlitTest, StretchWithExtremeArgumentsIsSafe) {
  struct Case {
    std::int32_t x, y, w, h, sx, sy, sw, sh;
  };
  const Case cases[] = {
      {0, 0, INT32_MAX, INT32_MAX, 0, 0, 3, 3},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, INT32_MAX, INT32_MAX},
      {0, 0, 20, 16, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
      {0, 0, INT32_MIN, INT32_MIN, 0, 0, INT32_MIN, INT32_MIN},
      {10, 10, 5, 5, 0, 0, 0, 4},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(plat::StretchBlt(dst_.dc(), c.x, c.y, c.w, c.h, src_.dc(), c.sx, c.sy, c.sw, c.sh,
                                 plat::kSrcCopy));
  }
  // A source pixel blown up to cover the whole destination.
  dst_.Clear(kPaper);
  ASSERT_TRUE(plat::StretchBlt(dst_.dc(), -1000000, -1000000, 2000000, 2000000, src_.dc(), 3, 4, 1,
                               1, plat::kSrcCopy));
  EXPECT_EQ(dst_.Count(Pattern(3, 4)), 20 * 16);
}

// A window-system context: drawing lands at its origin on the surface, inside its clip.
TEST(SurfaceContext, DrawsAtItsOriginInsideItsClip) {
  cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
  plat::Hdc dc = plat::CreateSurfaceDC(screen, 10, 5, plat::Rect{10, 5, 30, 25});
  ASSERT_NE(dc, plat::kNoHandle);
  EXPECT_EQ(plat::DCSurface(dc), screen);
  plat::Rect all{-100, -100, 100, 100};
  plat::FillRect(dc, &all, plat::GetStockObject(plat::kStockWhiteBrush));
  cairo_surface_flush(screen);
  auto alpha = [screen](int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(screen);
    return reinterpret_cast<const std::uint32_t*>(data +
                                                  y * cairo_image_surface_get_stride(screen))[x] >>
           24;
  };
  EXPECT_EQ(draw_test::SurfacePixel(screen, 10, 5), 0xFFFFFFu);
  EXPECT_EQ(draw_test::SurfacePixel(screen, 29, 24), 0xFFFFFFu);
  EXPECT_EQ(alpha(29, 24), 0xFFu);
  EXPECT_EQ(draw_test::SurfacePixel(screen, 9, 5), 0x000000u);
  EXPECT_EQ(draw_test::SurfacePixel(screen, 30, 24), 0x000000u);
  EXPECT_EQ(alpha(30, 24), 0u);

  // A block copy from a memory context (RGB24) lands opaque at the origin.
  MemCanvas source(4, 4, 0x0000FF);
  plat::BitBlt(dc, 0, 0, 4, 4, source.dc(), 0, 0, plat::kSrcCopy);
  EXPECT_EQ(draw_test::SurfacePixel(screen, 10, 5), 0x0000FFu);
  EXPECT_EQ(alpha(13, 8), 0xFFu);

  // Moved to another place of another surface.
  cairo_surface_t* other = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
  ASSERT_TRUE(plat::SetSurfaceDCTarget(dc, other, 2, 2, plat::Rect{0, 0, 8, 8}));
  plat::Rect one{0, 0, 1, 1};
  plat::FillRect(dc, &one, plat::GetStockObject(plat::kStockWhiteBrush));
  EXPECT_EQ(draw_test::SurfacePixel(other, 2, 2), 0xFFFFFFu);
  EXPECT_EQ(draw_test::SurfacePixel(other, 1, 1), 0x000000u);
  EXPECT_FALSE(plat::SetSurfaceDCTarget(source.dc(), other, 0, 0, plat::Rect{0, 0, 8, 8}));

  // The context holds its own reference: the surfaces outlive the caller's.
  cairo_surface_destroy(other);
  cairo_surface_destroy(screen);
  plat::FillRect(dc, &one, plat::GetStockObject(plat::kStockBlackBrush));
  EXPECT_TRUE(plat::DeleteDC(dc));
}

}  // namespace

// A fill left for later (the erase before a paint) shows exactly as an immediate one
// wherever the next drawing does not cover it: the surface is 24x16, the context draws
// at (2, 2) clipped to (2, 2)-(22, 14); the source is the 16x12 pattern.
TEST(FillLater, ShowsWhereverTheNextDrawingLeavesItUncovered) {
  constexpr plat::ColorRef kErase = plat::Rgb(10, 20, 30), kOld = plat::Rgb(1, 1, 1);
  struct Case {
    const char* name;
    int x, y, w, h;  // a block copy of the pattern from (0, 0), or none when w == 0
    bool rectangle;  // a small Rectangle at (0, 0)-(3, 3) instead
  };
  const Case cases[] = {
      {"a copy over the whole clip", -2, -2, 24, 16, false},
      {"a copy over the left part", 0, 0, 8, 12, false},
      {"a copy larger than its source reaches", 0, 0, 20, 12, false},
      {"a shape", 0, 0, 0, 0, true},
      {"nothing but the end of the paint", 0, 0, 0, 0, false},
  };
  MemCanvas src(16, 12);
  PaintPattern(src);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 24, 16);
    plat::Hdc dc = plat::CreateSurfaceDC(surface, 0, 0, plat::Rect{0, 0, 24, 16});
    plat::Rect all{0, 0, 24, 16};
    plat::Hgdiobj old = plat::CreateSolidBrush(kOld), erase = plat::CreateSolidBrush(kErase);
    plat::FillRect(dc, &all, old);
    ASSERT_TRUE(plat::SetSurfaceDCTarget(dc, surface, 2, 2, plat::Rect{2, 2, 22, 14}));
    plat::Rect client{0, 0, 20, 12};
    ASSERT_EQ(plat::FillRectLater(dc, &client, erase), 1);
    if (c.w > 0) {
      ASSERT_TRUE(plat::BitBlt(dc, c.x, c.y, c.w, c.h, src.dc(), 0, 0, plat::kSrcCopy));
    }
    if (c.rectangle) plat::Rectangle(dc, 0, 0, 3, 3);
    plat::FlushDC(dc);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 24; ++x) {
        const int lx = x - 2, ly = y - 2;  // logical
        const bool inClip = x >= 2 && x < 22 && y >= 2 && y < 14;
        plat::ColorRef want = inClip ? kErase : kOld;
        if (inClip && c.w > 0 && lx >= c.x && lx < c.x + c.w && ly >= c.y && ly < c.y + c.h &&
            lx - c.x < 16 && ly - c.y < 12)
          want = Pattern(lx - c.x, ly - c.y);
        if (c.rectangle && lx < 3 && ly < 3) continue;  // the shape's own pixels
        ASSERT_EQ(draw_test::SurfacePixel(surface, x, y), want) << x << "," << y;
      }
    }
    plat::DeleteObject(old);
    plat::DeleteObject(erase);
    plat::DeleteDC(dc);
    cairo_surface_destroy(surface);
  }
}
