// DrawText: font sizes from logical font heights, placement by the format flags,
// opaque character cells, line feeds and clipping.
#include <gtest/gtest.h>

#include <climits>

#include "platform/draw/draw.h"
#include "tests/platform/draw/draw_fixture.h"

namespace {

using draw_test::MemCanvas;
constexpr plat::ColorRef kPaper = 0xFFFFFF;
constexpr plat::ColorRef kCell = 0x00FF00;
constexpr plat::ColorRef kText = 0x0000FF;

// The stock system font supplies every field of the description, so a test sets just the height,
// weight or quality it is about.
plat::LogFont SystemTemplate() {
  plat::LogFont lf{};
  plat::GetObject(plat::GetStockObject(plat::kStockSystemFont), sizeof(lf), &lf);
  return lf;
}

// A canvas with a font selected and distinct text and cell colours.
class TextTest : public ::testing::Test {
 protected:
  TextTest() : canvas_(300, 120, kPaper) {
    plat::SetTextColor(canvas_.dc(), kText);
    plat::SetBkColor(canvas_.dc(), kCell);
  }
  // The destructor body runs before the members go, so the font is deselected and deleted while
  // canvas_ still has its context.
  ~TextTest() override { UseFont(0); }
  // Swaps the fixture's font. The old one is taken out of the context, by selecting previous_
  // again, before it is deleted; a font must not be deleted while selected. Height 0 serves as
  // "release only", so no test can ask for it as a real height.
  void UseFont(std::int32_t height, std::int32_t weight = 400) {
    if (font_) {
      plat::SelectObject(canvas_.dc(), previous_);
      plat::DeleteObject(font_);
      font_ = 0;
    }
    if (height == 0) return;
    plat::LogFont lf = SystemTemplate();
    lf.height = height;
    lf.weight = weight;
    font_ = plat::CreateFontIndirect(&lf);
    previous_ = plat::SelectObject(canvas_.dc(), font_);
  }
  // The rectangle is taken by value, so a test can use the same box for several draws whatever
  // DrawText does to its copy. The length -1 means the text ends at its terminating zero, and the
  // result is the height of the drawn text.
  int Draw(const char16_t* text, plat::Rect r, std::uint32_t format) {
    return plat::DrawText(canvas_.dc(), text, -1, &r, format);
  }
  MemCanvas canvas_;
  plat::Hgdiobj font_ = 0, previous_ = 0;
};

// Display font n has p = 12 + 7(n-1) points: a character height of p·96/72 pixels.
TEST_F(TextTest, DisplayFontHeightsAtNinetySixDpi) {
  // MulDiv rounds to the nearest pixel, and these values depend on it: font 3 has 26 points, 26 *
  // 96 / 72 = 34.67, so 35, where plain integer division would give 34.
  const int heights[24] = {16,  25,  35,  44,  53,  63,  72,  81,  91,  100, 109, 119,
                           128, 137, 147, 156, 165, 175, 184, 193, 203, 212, 221, 231};
  MemCanvas big(400, 300, kPaper);
  plat::LogFont lf = SystemTemplate();
  lf.weight = 700;
  lf.quality = 5;
  for (int n = 1; n <= 24; ++n) {
    int h = plat::MulDiv(12 + 7 * (n - 1), 96, 72);
    ASSERT_EQ(h, heights[n - 1]) << "font " << n;
    // A negative height asks for the character height, without internal leading; a positive one
    // would be taken as the whole cell.
    lf.height = -h;
    plat::Hgdiobj font = plat::CreateFontIndirect(&lf);
    ASSERT_NE(font, plat::kNoHandle);
    plat::Hgdiobj previous = plat::SelectObject(big.dc(), font);
    big.Clear(kPaper);
    // Cells in the paper's colour do not show up in Extent, which then measures the ink of the H
    // alone.
    plat::SetBkColor(big.dc(), kPaper);
    plat::Rect r{0, 0, 400, 300};
    // The line (cell) height holds the internal leading on top of the character height;
    // a capital H stands about 0.73 of the character height.
    int cell = plat::DrawText(big.dc(), u"H", -1, &r, 0);
    // For font 1, h is 16, so the cell has to be from 17.6 to 20 pixels high.
    EXPECT_GE(cell, h * 1.1) << "font " << n;
    EXPECT_LE(cell, h * 1.25) << "font " << n;
    plat::Rect ink = big.Extent(kPaper);
    // The margin is one pixel for rounding plus 3% of the height: 11.68 give or take 1.48 for h =
    // 16, and 168.63 give or take 7.93 for h = 231.
    EXPECT_NEAR(ink.bottom - ink.top, h * 0.73, 1 + h * 0.03) << "font " << n;
    plat::SelectObject(big.dc(), previous);
    plat::DeleteObject(font);
  }
}

TEST_F(TextTest, PositiveHeightIsTheCellHeight) {
  for (int cell : {16, 30, 60}) {
    UseFont(cell);
    EXPECT_NEAR(Draw(u"Hg", {0, 0, 300, 120}, 0), cell, 1) << cell;
  }
}

TEST_F(TextTest, BoldIsHeavierThanNormal) {
  UseFont(-30, 400);
  Draw(u"HHHH", {0, 0, 300, 120}, 0);
  int normal = canvas_.Count(kText);
  canvas_.Clear(kPaper);
  // UseFont deletes the normal font and selects the bold one; the colours belong to the context
  // and need no second setting.
  UseFont(-30, 700);
  Draw(u"HHHH", {0, 0, 300, 120}, 0);
  EXPECT_GT(canvas_.Count(kText), normal * 1.2);
}

TEST_F(TextTest, FormatFlagsPlaceTheCells) {
  UseFont(-20);
  const plat::Rect box{40, 20, 260, 100};
  struct Case {
    std::uint32_t format;
    bool centreX, centreY;
  };
  // Without a flag the cells start at the box's left or top edge. Each axis has its own flag, so
  // the cases cover both alone and together.
  const Case cases[] = {{0, false, false},
                        {plat::kDtCenter, true, false},
                        {plat::kDtVCenter, false, true},
                        {plat::kDtCenter | plat::kDtVCenter, true, true}};
  for (const Case& c : cases) {
    canvas_.Clear(kPaper);
    int height = Draw(u"PAN", box, c.format);
    // The cell colour differs from the paper, so this extent is the whole cell rectangle and not
    // just the ink of the letters.
    plat::Rect cell = canvas_.Extent(kPaper);
    EXPECT_EQ(cell.bottom - cell.top, height);
    if (c.centreX) {
      // An odd remainder cannot be halved: cells 61 pixels wide in this 220 pixel box would leave
      // 159, split as 79 and 80.
      EXPECT_NEAR(cell.left - box.left, box.right - cell.right, 1) << c.format;
    } else {
      EXPECT_EQ(cell.left, box.left) << c.format;
    }
    if (c.centreY) {
      EXPECT_NEAR(cell.top - box.top, box.bottom - cell.bottom, 1) << c.format;
    } else {
      EXPECT_EQ(cell.top, box.top) << c.format;
    }
  }
}

TEST_F(TextTest, CellsAreOpaqueOverWhateverWasThere) {
  UseFont(-24);
  canvas_.Clear(0xFF0000);
  plat::Rect box{0, 0, 300, 120};
  Draw(u"SCROLL ^", box, plat::kDtCenter | plat::kDtVCenter);
  plat::Rect cell = canvas_.Extent(0xFF0000);
  // With nothing drawn the extent would be empty and the count of zero below would hold without
  // proving anything.
  ASSERT_LT(cell.left, cell.right);
  // Inside the cells only the two text colours (and their blends) remain.
  EXPECT_EQ(canvas_.Count(0xFF0000, cell.left, cell.top, cell.right, cell.bottom), 0);
  EXPECT_GT(canvas_.Count(kCell, cell.left, cell.top, cell.right, cell.bottom), 0);
  EXPECT_GT(canvas_.Count(kText, cell.left, cell.top, cell.right, cell.bottom), 0);
  // Outside them nothing changed.
  int outside = 300 * 120 - (cell.right - cell.left) * (cell.bottom - cell.top);
  EXPECT_EQ(canvas_.Count(0xFF0000), outside);
}

TEST_F(TextTest, NarrowerTextCoversOnlyItsOwnCells) {
  UseFont(-24);
  plat::Rect box{0, 0, 300, 120};
  Draw(u"SCROLL ^", box, plat::kDtCenter | plat::kDtVCenter);
  plat::Rect wide = canvas_.Extent(kPaper);
  // The canvas is not cleared here: the second text goes over the first in another cell colour, so
  // each pixel tells which drawing it came from.
  plat::SetBkColor(canvas_.dc(), 0xFF0000);
  Draw(u"SCROLL -", box, plat::kDtCenter | plat::kDtVCenter);
  plat::Rect narrow = canvas_.Extent(kPaper);
  EXPECT_EQ(narrow.left, wide.left);  // nothing beyond the first cells
  EXPECT_EQ(narrow.right, wide.right);
  // The second cells sit inside the first; the first's edges stay visible beside them.
  int left = 300, right = 0;
  for (int y = wide.top; y < wide.bottom; ++y)
    for (int x = wide.left; x < wide.right; ++x)
      if (canvas_.At(x, y) == 0xFF0000) {
        // left starts at the canvas width and right at 0, so the first matching pixel sets both.
        // right is one past the last column, as in a Rect.
        left = std::min(left, x);
        right = std::max(right, x + 1);
      }
  EXPECT_GT(left, wide.left);
  EXPECT_LT(right, wide.right);
  EXPECT_GT(canvas_.Count(kCell, wide.left, wide.top, left, wide.bottom), 0);
  EXPECT_GT(canvas_.Count(kCell, right, wide.top, wide.right, wide.bottom), 0);
}

TEST_F(TextTest, LineFeedsStartNewLinesEachCentred) {
  UseFont(-16);
  plat::Rect box{0, 0, 300, 120};
  // The height of one line in this font is the unit for the checks below.
  int one = Draw(u"HOLD", box, 0);
  canvas_.Clear(kPaper);
  int two = Draw(u"A\nDOUBLESELECT", box, plat::kDtCenter);
  EXPECT_NEAR(two, 2 * one, 2);
  // The first line's cells are narrower than the second's and centred over them.
  plat::Rect first = canvas_.Extent(kPaper);
  int firstRowLeft = 300, firstRowRight = 0;
  // Row one / 2 runs through the middle of the first line, so the scan meets only that line's
  // cells, while the extent above spans both lines.
  for (int x = 0; x < 300; ++x)
    if (canvas_.At(x, one / 2) != kPaper) {
      firstRowLeft = std::min(firstRowLeft, x);
      firstRowRight = std::max(firstRowRight, x + 1);
    }
  EXPECT_LT(firstRowRight - firstRowLeft, first.right - first.left);
  // left + right is twice the centre, so a difference of 2 allows the centres to be one pixel
  // apart.
  EXPECT_NEAR(firstRowLeft + firstRowRight, first.left + first.right, 2);

  canvas_.Clear(kPaper);
  // With the single-line flag the line feed starts no new line, so the height stays that of one.
  EXPECT_EQ(Draw(u"A\nB", box, plat::kDtSingleLine), one);
}

TEST_F(TextTest, TextIsClippedToItsRectangle) {
  UseFont(-60);
  // Four letters W at 60 pixels are far larger than this 30x15 box. Their cells fill it
  // completely, and the extent equals the box only if nothing leaks past any side.
  plat::Rect box{100, 50, 130, 65};
  Draw(u"WWWW", box, plat::kDtCenter | plat::kDtVCenter);
  plat::Rect e = canvas_.Extent(kPaper);
  EXPECT_EQ(e.left, 100);
  EXPECT_EQ(e.top, 50);
  EXPECT_EQ(e.right, 130);
  EXPECT_EQ(e.bottom, 65);
}

TEST_F(TextTest, ExtremeRectanglesAreSafe) {
  UseFont(-20);
  // The first box is 2^32 - 1 wide, which overflows a 32-bit subtraction; the second is the same
  // box inverted. Then come boxes far right and far left of the canvas, and an empty one.
  const plat::Rect boxes[] = {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                              {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
                              {1000000, 5, 2000000, 50},
                              {-2000000, 5, -1000000, 50},
                              {50, 50, 50, 50}};
  for (const plat::Rect& b : boxes) {
    canvas_.Clear(kPaper);
    // The result is the height of the text and not of its visible part, so it is positive even
    // where the clip leaves nothing.
    EXPECT_GT(Draw(u"Sample Text", b, plat::kDtCenter | plat::kDtVCenter), 0);
  }
  // Empty, inverted and far-away rectangles show nothing.
  EXPECT_EQ(canvas_.Count(kPaper), 300 * 120);
}

TEST_F(TextTest, ColourSettersReturnThePreviousColour) {
  EXPECT_EQ(plat::SetTextColor(canvas_.dc(), 0x123456), kText);
  // The second call shows that the first one really stored its colour, besides returning the older
  // one.
  EXPECT_EQ(plat::SetTextColor(canvas_.dc(), 0), 0x123456u);
  EXPECT_EQ(plat::SetBkColor(canvas_.dc(), 0xABCDEF), kCell);
  EXPECT_EQ(plat::SetBkColor(canvas_.dc(), 0), 0xABCDEFu);
  // A fresh context draws black on white.
  MemCanvas fresh(80, 30, 0x0000FF);
  plat::Rect r{0, 0, 80, 30};
  plat::DrawText(fresh.dc(), u"HH", -1, &r, 0);
  // The canvas itself is red, so both the black and the white pixels must come from the text and
  // its cells.
  EXPECT_GT(fresh.Count(0x000000), 0);
  EXPECT_GT(fresh.Count(0xFFFFFF), 0);
}

TEST_F(TextTest, LengthLimitsTheText) {
  UseFont(-20);
  plat::Rect r{0, 0, 300, 120};
  // The length stops the text after "HOLD", so its right edge must match that of the four letters
  // drawn alone.
  plat::DrawText(canvas_.dc(), u"HOLD and more", 4, &r, 0);
  int four = canvas_.Extent(kPaper).right;
  canvas_.Clear(kPaper);
  Draw(u"HOLD", {0, 0, 300, 120}, 0);
  EXPECT_EQ(canvas_.Extent(kPaper).right, four);
  EXPECT_EQ(plat::DrawText(canvas_.dc(), nullptr, 3, &r, 0), 0);
}

}  // namespace
