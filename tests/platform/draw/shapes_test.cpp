// Rectangle, Ellipse, FillRect and DrawEdge, checked pixel by pixel: right and bottom
// edges excluded, outline from the black pen, fill from the brush, any coordinates safe.
#include <gtest/gtest.h>

#include <climits>

#include "platform/draw/draw.h"
#include "tests/platform/draw/draw_fixture.h"

namespace {

using draw_test::MemCanvas;
constexpr plat::ColorRef kPaper = 0xFFFFFF;
constexpr plat::ColorRef kInk = 0x000000;
constexpr plat::ColorRef kFill = 0x0000FF;

// A canvas with a red brush selected.
class ShapeTest : public ::testing::Test {
 protected:
  ShapeTest() : canvas_(40, 30, kPaper) {
    brush_ = plat::CreateSolidBrush(kFill);
    previous_ = plat::SelectObject(canvas_.dc(), brush_);
  }
  ~ShapeTest() override {
    plat::SelectObject(canvas_.dc(), previous_);
    plat::DeleteObject(brush_);
  }
  MemCanvas canvas_;
  plat::Hgdiobj brush_, previous_;
};

TEST_F(ShapeTest, RectangleOutlinesAndFillsItsBoxWithoutRightAndBottomEdges) {
  struct Case {
    plat::Rect given;
    plat::Rect drawn;  // the box in order
  };
  const Case cases[] = {
      {{5, 4, 15, 12}, {5, 4, 15, 12}},
      {{15, 12, 5, 4}, {5, 4, 15, 12}},  // inverted corners are put in order
      {{0, 0, 40, 30}, {0, 0, 40, 30}},
      {{3, 3, 5, 5}, {3, 3, 5, 5}},  // 2x2: outline only
      {{7, 2, 8, 9}, {7, 2, 8, 9}},  // one column
  };
  for (const Case& c : cases) {
    canvas_.Clear(kPaper);
    ASSERT_TRUE(
        plat::Rectangle(canvas_.dc(), c.given.left, c.given.top, c.given.right, c.given.bottom));
    const plat::Rect& d = c.drawn;
    for (int y = 0; y < canvas_.height(); ++y)
      for (int x = 0; x < canvas_.width(); ++x) {
        bool inside = x >= d.left && x < d.right && y >= d.top && y < d.bottom;
        bool edge = x == d.left || x == d.right - 1 || y == d.top || y == d.bottom - 1;
        plat::ColorRef want = !inside ? kPaper : edge ? kInk : kFill;
        ASSERT_EQ(canvas_.At(x, y), want) << "box " << d.left << "," << d.top << "," << d.right
                                          << "," << d.bottom << " at " << x << "," << y;
      }
  }
}

TEST_F(ShapeTest, EmptyBoxesDrawNothing) {
  const plat::Rect boxes[] = {{5, 5, 5, 20}, {5, 5, 20, 5}, {9, 9, 9, 9}};
  for (const plat::Rect& b : boxes) {
    EXPECT_TRUE(plat::Rectangle(canvas_.dc(), b.left, b.top, b.right, b.bottom));
    EXPECT_TRUE(plat::Ellipse(canvas_.dc(), b.left, b.top, b.right, b.bottom));
    EXPECT_NE(plat::FillRect(canvas_.dc(), &b, brush_), 0);
  }
  EXPECT_EQ(canvas_.Count(kPaper), 40 * 30);
}

TEST_F(ShapeTest, EllipseFillsItsBoxSymmetricallyWithAClosedOutline) {
  const plat::Rect boxes[] = {{5, 5, 15, 15}, {2, 3, 33, 14}, {10, 2, 13, 27}, {20, 20, 21, 21}};
  for (const plat::Rect& b : boxes) {
    canvas_.Clear(kPaper);
    ASSERT_TRUE(plat::Ellipse(canvas_.dc(), b.left, b.top, b.right, b.bottom));
    std::string picture = canvas_.Picture(kFill, 0, 0, 40, 30);
    plat::Rect e = canvas_.Extent(kPaper);
    EXPECT_EQ(e.left, b.left) << picture;
    EXPECT_EQ(e.top, b.top) << picture;
    EXPECT_EQ(e.right, b.right) << picture;
    EXPECT_EQ(e.bottom, b.bottom) << picture;
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x) {
        plat::ColorRef c = canvas_.At(x, y);
        ASSERT_EQ(c, canvas_.At(b.left + b.right - 1 - x, y)) << picture;
        ASSERT_EQ(c, canvas_.At(x, b.top + b.bottom - 1 - y)) << picture;
        // The fill never touches the paper: the outline closes around it.
        if (c == kFill) {
          for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            ASSERT_NE(canvas_.At(x + dx, y + dy), kPaper) << picture;
        }
      }
    int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    if (b.right - b.left > 2 && b.bottom - b.top > 2) {
      EXPECT_EQ(canvas_.At(cx, cy), kFill);
    }
    // The middle row and column reach the box's edges in the pen's colour.
    EXPECT_EQ(canvas_.At(b.left, cy), kInk) << picture;
    EXPECT_EQ(canvas_.At(b.right - 1, cy), kInk) << picture;
    EXPECT_EQ(canvas_.At(cx, b.top), kInk) << picture;
    EXPECT_EQ(canvas_.At(cx, b.bottom - 1), kInk) << picture;
    // The corners of the box stay paper for anything wider than a pixel or two.
    if (b.right - b.left > 3) {
      EXPECT_EQ(canvas_.At(b.left, b.top), kPaper) << picture;
    }
  }
}

TEST_F(ShapeTest, MarkOfTenPixelsIsRoundWithAOnePixelOutline) {
  ASSERT_TRUE(plat::Ellipse(canvas_.dc(), 15, 10, 25, 20));
  std::string picture = canvas_.Picture(kFill, 14, 9, 26, 21);
  // Along the middle row: one pen pixel, eight fill pixels, one pen pixel.
  for (int x = 15; x < 25; ++x)
    EXPECT_EQ(canvas_.At(x, 14), x == 15 || x == 24 ? kInk : kFill) << picture;
  EXPECT_GT(canvas_.Count(kFill), 40) << picture;
  EXPECT_LT(canvas_.Count(kFill), 64) << picture;
}

TEST_F(ShapeTest, FillRectFillsExactlyItsRectangleAndNothingWhenInverted) {
  plat::Rect r{3, 4, 9, 7};
  ASSERT_NE(plat::FillRect(canvas_.dc(), &r, brush_), 0);
  EXPECT_EQ(canvas_.Count(kFill), 6 * 3);
  plat::Rect e = canvas_.Extent(kPaper);
  EXPECT_EQ(e.left, 3);
  EXPECT_EQ(e.top, 4);
  EXPECT_EQ(e.right, 9);
  EXPECT_EQ(e.bottom, 7);
  canvas_.Clear(kPaper);
  plat::Rect inverted{30, 20, 10, 5};  // e.g. a bar clipped away entirely
  ASSERT_NE(plat::FillRect(canvas_.dc(), &inverted, brush_), 0);
  EXPECT_EQ(canvas_.Count(kPaper), 40 * 30);
}

// Fills run as short loops, as row fills and, for whole rows, as one block; a colour of
// four equal bytes (white) takes a different path from any other. Each must cover its box
// exactly.
TEST_F(ShapeTest, FillRectCoversItsBoxAtEveryWidthAndColour) {
  const plat::Rect boxes[] = {{7, 3, 8, 9},  {2, 5, 17, 6},  {2, 5, 18, 9}, {1, 0, 39, 30},
                              {0, 8, 40, 9}, {0, 8, 40, 20}, {0, 0, 40, 30}};
  const struct {
    plat::ColorRef fill, paper;
  } colours[] = {{0xFFFFFF, 0x808080}, {0x123456, kPaper}};
  for (const auto& c : colours) {
    const plat::Hgdiobj brush = plat::CreateSolidBrush(c.fill);
    for (const plat::Rect& b : boxes) {
      canvas_.Clear(c.paper);
      ASSERT_NE(plat::FillRect(canvas_.dc(), &b, brush), 0);
      for (int y = 0; y < canvas_.height(); ++y)
        for (int x = 0; x < canvas_.width(); ++x) {
          const bool inside = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
          ASSERT_EQ(canvas_.At(x, y), inside ? c.fill : c.paper)
              << "box " << b.left << "," << b.top << "," << b.right << "," << b.bottom << " at "
              << x << "," << y;
        }
    }
    plat::DeleteObject(brush);
  }
}

// Any 32-bit box is safe and is clipped to the canvas before anything is drawn.
TEST_F(ShapeTest, HugeAndNegativeCoordinatesAreClipped) {
  struct Case {
    const char* name;
    plat::Rect box;
    int paper;  // pixels left as paper, -1: not checked
    int fill;
  };
  const int all = 40 * 30;
  const Case cases[] = {
      {"whole range", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0, all},
      {"inverted whole range", {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, 0, all},
      {"far left", {INT32_MIN, 0, -100, 30}, all, 0},
      {"far right", {1000000, 0, INT32_MAX, 30}, all, 0},
      {"around a point",
       {20 - 0x3FFFFFFF, 15 - 0x3FFFFFFF, 20 + 0x3FFFFFFF, 15 + 0x3FFFFFFF},
       0,
       all},
      {"crossing the left edge", {-32768 - 5, 10, -32768 + 5, 20}, all, 0},
  };
  for (const Case& c : cases) {
    for (int shape = 0; shape < 3; ++shape) {
      canvas_.Clear(kPaper);
      const plat::Rect& b = c.box;
      if (shape == 0) {
        ASSERT_TRUE(plat::Rectangle(canvas_.dc(), b.left, b.top, b.right, b.bottom));
      } else if (shape == 1) {
        ASSERT_TRUE(plat::Ellipse(canvas_.dc(), b.left, b.top, b.right, b.bottom));
      } else {
        if (b.left > b.right) continue;  // FillRect takes inverted rectangles as empty
        ASSERT_NE(plat::FillRect(canvas_.dc(), &b, brush_), 0);
      }
      EXPECT_EQ(canvas_.Count(kPaper), c.paper) << c.name << " shape " << shape;
      EXPECT_EQ(canvas_.Count(kFill), c.fill) << c.name << " shape " << shape;
    }
  }
}

TEST_F(ShapeTest, DiscAroundAPointReachesTheCanvasEdgesOnlyWhereItsOutlineRuns) {
  // A disc of radius 30 about (20, 15): its outline crosses the 40x30 canvas nowhere,
  // so the canvas is all fill; one of radius 18 leaves the corners as paper.
  ASSERT_TRUE(plat::Ellipse(canvas_.dc(), 20 - 30, 15 - 30, 20 + 30, 15 + 30));
  EXPECT_EQ(canvas_.Count(kFill), 40 * 30);
  canvas_.Clear(kPaper);
  ASSERT_TRUE(plat::Ellipse(canvas_.dc(), 20 - 18, 15 - 18, 20 + 18, 15 + 18));
  EXPECT_EQ(canvas_.At(0, 0), kPaper);
  EXPECT_EQ(canvas_.At(39, 29), kPaper);
  EXPECT_EQ(canvas_.At(20, 15), kFill);
  EXPECT_EQ(canvas_.At(2, 15), kInk);
}

TEST_F(ShapeTest, FlatMonoEdgeIsAOnePixelFrameInTheTextColour) {
  plat::Rect r{4, 3, 30, 13};
  plat::SetTextColor(canvas_.dc(), 0);
  plat::SetBkColor(canvas_.dc(), 0x00FF00);
  ASSERT_TRUE(plat::DrawEdge(canvas_.dc(), &r, plat::kEdgeEtched,
                             plat::kBfRect | plat::kBfFlat | plat::kBfMono));
  for (int y = 0; y < canvas_.height(); ++y)
    for (int x = 0; x < canvas_.width(); ++x) {
      bool inside = x >= 4 && x < 30 && y >= 3 && y < 13;
      bool ring = inside && (x == 4 || x == 29 || y == 3 || y == 12);
      ASSERT_EQ(canvas_.At(x, y), ring ? kInk : kPaper) << x << "," << y;
    }
  EXPECT_EQ(r.left, 4);  // the rectangle is left as it was
  EXPECT_EQ(r.bottom, 13);

  canvas_.Clear(kPaper);
  plat::SetTextColor(canvas_.dc(), 0x00FF00);
  plat::Rect sides{4, 3, 30, 13};
  ASSERT_TRUE(plat::DrawEdge(canvas_.dc(), &sides, plat::kEdgeEtched,
                             plat::kBfLeft | plat::kBfTop | plat::kBfFlat | plat::kBfMono));
  EXPECT_EQ(canvas_.At(4, 8), 0x00FF00u);
  EXPECT_EQ(canvas_.At(15, 3), 0x00FF00u);
  EXPECT_EQ(canvas_.At(29, 8), kPaper);
  EXPECT_EQ(canvas_.At(15, 12), kPaper);
}

TEST_F(ShapeTest, ThreeDimensionalEdgesShadeTopLeftAndBottomRightApart) {
  constexpr plat::ColorRef kBlue = 0xFF0000;
  canvas_.Clear(kBlue);
  plat::Rect r{2, 2, 20, 20};
  constexpr std::uint32_t kAdjust = 0x2000;
  ASSERT_TRUE(plat::DrawEdge(canvas_.dc(), &r, plat::kEdgeEtched, plat::kBfRect | kAdjust));
  // Sunken outer ring: dark above and left, light below and right; a second ring inside.
  EXPECT_NE(canvas_.At(2, 10), canvas_.At(19, 10));
  EXPECT_NE(canvas_.At(3, 10), kBlue);
  EXPECT_EQ(canvas_.At(4, 10), kBlue);
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.top, 4);
  EXPECT_EQ(r.right, 18);
  EXPECT_EQ(r.bottom, 18);
}

TEST_F(ShapeTest, EdgesOfEmptyOrHugeRectanglesAreSafe) {
  plat::Rect empty{10, 10, 5, 5};
  EXPECT_TRUE(plat::DrawEdge(canvas_.dc(), &empty, plat::kEdgeEtched, 0xC00F));
  EXPECT_EQ(canvas_.Count(kPaper), 40 * 30);
  plat::Rect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  EXPECT_TRUE(plat::DrawEdge(canvas_.dc(), &huge, plat::kEdgeEtched, 0xC00F));
  EXPECT_EQ(canvas_.Count(kPaper), 40 * 30);  // the frame runs far outside the canvas
  EXPECT_FALSE(plat::DrawEdge(canvas_.dc(), nullptr, plat::kEdgeEtched, 0xC00F));
}

}  // namespace
