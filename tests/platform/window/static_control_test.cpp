// The built-in "static" control: border, text centred or not, line feeds, clipping, and
// repainting after its text changes.
#include "window_fixture.h"

namespace window_test {
namespace {

// Places a static control on a white parent, lets the queue run until it is idle, then judges the
// drawing by the dark pixels on the composed screen. Tests create the control through Static,
// which also pumps, and measure it with ClientInk or ScreenPixel. Text changed or a window shown
// later needs another Pump before its pixels are read. Counting dark pixels as text works only
// while the parent and the control's client area are both white.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

struct Ink {
  // The bounds start inverted so that the first ink pixel sets all four. Without ink they stay so,
  // hence check pixels before using them.
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive bounds
  int pixels = 0;
  // Index 0 is the top of the measured area, not of the screen.
  std::vector<bool> rows;  // rows that hold ink
};

// Dark pixels (text) inside a screen area.
Ink InkIn(int left, int top, int right, int bottom) {
  cairo_surface_t* s = plat::ComposeScreen();
  Ink ink;
  ink.rows.assign(static_cast<std::size_t>(bottom - top), false);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const std::uint32_t p = PixelAt(s, x, y);
      const int luminance = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
      // The channel sum decides: 0x808080 gives 384 and counts as ink, 0x818181 gives 387 and does
      // not, so faint antialiased edges are left out.
      if (luminance > 3 * 128) continue;
      ++ink.pixels;
      ink.rows[static_cast<std::size_t>(y - top)] = true;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

// Separate runs of rows with ink.
int InkBands(const Ink& ink) {
  int bands = 0;
  for (std::size_t i = 0; i < ink.rows.size(); ++i) {
    // A band starts at an ink row with none before it: rows 0,1,1,0,1 give 2. Testing i == 0 first
    // keeps i - 1 from wrapping.
    if (ink.rows[i] && (i == 0 || !ink.rows[i - 1])) ++bands;
  }
  return bands;
}

// A white borderless parent filling the screen, the static placed at (kX, kY).
class StaticControlTest : public WindowTest {
 protected:
  static constexpr int kX = 40, kY = 30, kWidth = 240, kHeight = 120;

  void SetUp() override {
    WindowTest::SetUp();
    // Set after the base SetUp, which clears the handler.
    handler = [](plat::Hwnd w, std::uint32_t m, plat::WParam,
                 plat::LParam) -> std::optional<plat::LResult> {
      if (m != plat::kWmPaint) return std::nullopt;
      plat::PaintStruct ps{};
      const plat::Hdc dc = plat::BeginPaint(w, &ps);
      plat::Rect client{};
      plat::GetClientRect(w, &client);
      // Covers the class brush's red, whose channel sum of 255 would count as ink.
      plat::FillRect(dc, &client, plat::GetStockObject(plat::kStockWhiteBrush));
      plat::EndPaint(w, &ps);
      return 0;
    };
    // With no frame, the parent's client origin is the screen's origin, so kX and kY serve as both
    // child and screen coordinates.
    parent_ = TopLevel(plat::kWsVisible, 0, 0, kScreenWidth, kScreenHeight);
    ASSERT_NE(parent_, plat::kNoHandle);
  }

  plat::Hwnd Static(const char16_t* text,
                    std::uint32_t style = plat::kWsVisible | plat::kWsBorder | plat::kSsCenter,
                    int width = kWidth, int height = kHeight) {
    const plat::Hwnd s = Child(parent_, u"static", style, kX, kY, width, height, 102, text);
    Pump();
    return s;
  }
  // The static's client area on the screen (inside its 1-pixel border).
  Ink ClientInk(int width = kWidth, int height = kHeight) {
    // InkIn excludes its right and bottom, so the default size covers x 41 to 278 and y 31 to 148;
    // the black border would otherwise count as ink.
    return InkIn(kX + 1, kY + 1, kX + width - 1, kY + height - 1);
  }

  plat::Hwnd parent_ = plat::kNoHandle;
};

TEST_F(StaticControlTest, DrawsABorderAroundAWhiteClientArea) {
  Static(u"");
  EXPECT_EQ(ScreenPixel(kX, kY + 10), kBlack);
  EXPECT_EQ(ScreenPixel(kX + kWidth - 1, kY + 10), kBlack);
  EXPECT_EQ(ScreenPixel(kX + 10, kY + kHeight - 1), kBlack);
  EXPECT_EQ(ScreenPixel(kX + 10, kY + 10), kWhite);
  EXPECT_EQ(ScreenPixel(kX - 1, kY + 10), kWhite);  // the parent
  EXPECT_EQ(ClientInk().pixels, 0);
}

TEST_F(StaticControlTest, CentredTextHasEqualMarginsAndPlainTextStartsAtTheLeft) {
  Static(u"Centre me");
  const Ink centred = ClientInk();
  ASSERT_GT(centred.pixels, 0);
  const int leftMargin = centred.left - (kX + 1);
  // Both margins count blank client columns: ink from 100 to 219 leaves 59 on each side.
  const int rightMargin = (kX + kWidth - 2) - centred.right;
  EXPECT_NEAR(leftMargin, rightMargin, 2);
  // Rules out text that fills the width, which would have equal margins too.
  EXPECT_GT(leftMargin, 20);

  // The next control takes the same place and id, so the first must go.
  plat::DestroyWindow(plat::GetDlgItem(parent_, 102));
  Static(u"Centre me", plat::kWsVisible | plat::kWsBorder);
  const Ink left = ClientInk();
  ASSERT_GT(left.pixels, 0);
  EXPECT_LT(left.left - (kX + 1), 5);
  EXPECT_EQ(left.right - left.left, centred.right - centred.left);  // the same text
}

TEST_F(StaticControlTest, ALineFeedStartsANewLine) {
  Static(u"Line one");
  // The tall "L" bridges the gap under the dot of the "i", which could otherwise split the line
  // into two bands.
  EXPECT_EQ(InkBands(ClientInk()), 1);
  plat::SetWindowText(plat::GetDlgItem(parent_, 102), u"Line one\nLine two");
  Pump();
  const Ink two = ClientInk();
  EXPECT_EQ(InkBands(two), 2);
}

TEST_F(StaticControlTest, TextIsClippedToTheControl) {
  constexpr int kNarrow = 60, kLow = 20;
  // The first line is too wide for 60 pixels and the second falls below the first, so both edges
  // are put to the test.
  Static(u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\nWWWWWWWWWWWWWWW", plat::kWsVisible | plat::kWsBorder,
         kNarrow, kLow);
  EXPECT_GT(ClientInk(kNarrow, kLow).pixels, 0);
  // Nothing beyond the control's right and bottom edges but the white parent.
  EXPECT_EQ(InkIn(kX + kNarrow, kY, kScreenWidth, kY + kLow + 40).pixels, 0);
  EXPECT_EQ(InkIn(kX, kY + kLow, kX + kNarrow, kY + kLow + 40).pixels, 0);
}

TEST_F(StaticControlTest, NewTextRepaintsTheControl) {
  const plat::Hwnd s = Static(u"Something");
  EXPECT_GT(ClientInk().pixels, 0);
  // Empty text leaves nothing to draw, so zero ink shows that the old text was erased.
  ASSERT_TRUE(plat::SetWindowText(s, u""));
  Pump();
  EXPECT_EQ(ClientInk().pixels, 0);
  ASSERT_TRUE(plat::SetWindowText(s, u"X"));
  Pump();
  EXPECT_GT(ClientInk().pixels, 0);
}

TEST_F(StaticControlTest, AHiddenControlIsNotShownButKeepsItsText) {
  const plat::Hwnd s = Static(u"Hidden text", plat::kWsBorder | plat::kSsCenter);
  EXPECT_EQ(ScreenPixel(kX, kY + 10), kWhite);  // no border either
  EXPECT_EQ(ClientInk().pixels, 0);
  char16_t text[32];
  // The length of "Hidden text", without the terminator.
  EXPECT_EQ(plat::GetWindowText(s, text, 32), 11);
  plat::ShowWindow(s, plat::kSwShow);
  Pump();
  EXPECT_GT(ClientInk().pixels, 0);
}

}  // namespace
}  // namespace window_test
