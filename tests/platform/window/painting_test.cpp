// Invalidation, erasing with the class brush, paint messages and what the composed screen
// and the snapshots show.
#include <unistd.h>

#include "platform/window/frame_painter.h"
#include "platform/window/refresh.h"
#include "window_fixture.h"

namespace window_test {
namespace {

constexpr plat::ColorRef kBlue = plat::Rgb(0, 0, 255);
constexpr plat::ColorRef kGreen = plat::Rgb(0, 255, 0);

// A procedure answer that paints the whole client area in `color` (when set) and records
// what the paint structure said.
struct Painter {
  // When empty, the paint still runs through BeginPaint and EndPaint and so counts as answered,
  // but the pixels stay as they were.
  std::optional<plat::ColorRef> color;
  std::vector<plat::PaintStruct> paints;

  std::optional<plat::LResult> operator()(plat::Hwnd w, std::uint32_t m, plat::WParam,
                                          plat::LParam) {
    // Other messages get no answer here and are left to the default processing, which includes
    // erasing.
    if (m != plat::kWmPaint) return std::nullopt;
    plat::PaintStruct ps{};
    const plat::Hdc dc = plat::BeginPaint(w, &ps);
    // Copied before EndPaint, so that tests see the area and the erase flag as BeginPaint reported
    // them.
    paints.push_back(ps);
    if (dc != plat::kNoHandle && color) {
      const plat::Hgdiobj brush = plat::CreateSolidBrush(*color);
      plat::Rect client{};
      plat::GetClientRect(w, &client);
      // Fills the whole client area whatever was invalidated; PaintIsClippedToTheInvalidatedArea
      // relies on this to show that the clip does the cutting.
      plat::FillRect(dc, &client, brush);
      plat::DeleteObject(brush);
    }
    plat::EndPaint(w, &ps);
    return 0;
  }
};

class PaintingTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Goes through painter_ at each message, so a test can change its color or clear its records
    // between pumps. A test may also put its own handler in place before pumping.
    handler = [this](plat::Hwnd w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
      return painter_(w, m, wp, lp);
    };
  }
  Painter painter_;
};

TEST_F(PaintingTest, EraseUsesTheClassBrushAndPlainInvalidationKeepsThePicture) {
  painter_.color = kBlue;
  const plat::Hwnd w = TopLevel(plat::kWsVisible, 10, 10, 100, 50);
  Pump();
  ASSERT_EQ(painter_.paints.size(), 1u);
  EXPECT_EQ(ScreenPixel(50, 30), Pixel(kBlue));

  // With nothing drawn by the procedure, whatever the screen shows next comes from the erase or
  // from the earlier picture.
  painter_.color.reset();  // paints draw nothing from now on
  ASSERT_TRUE(plat::InvalidateRect(w, nullptr, false));
  Pump();
  ASSERT_EQ(painter_.paints.size(), 2u);
  EXPECT_FALSE(painter_.paints[1].erase);
  EXPECT_EQ(ScreenPixel(50, 30), Pixel(kBlue));

  ASSERT_TRUE(plat::InvalidateRect(w, nullptr, true));
  Pump();
  ASSERT_EQ(painter_.paints.size(), 3u);
  EXPECT_FALSE(painter_.paints[2].erase);  // default processing erased it already
  EXPECT_EQ(ScreenPixel(50, 30), Pixel(kClassColor));
}

TEST_F(PaintingTest, InvalidationsGatherIntoOnePaintOfTheirUnion) {
  const plat::Hwnd w = TopLevel(plat::kWsVisible, 0, 0, 100, 50);
  Pump();
  // Drops the paint that showing the window caused, so that the count below covers just the
  // invalidations.
  painter_.paints.clear();
  const plat::Rect a{10, 10, 20, 20}, b{30, 5, 40, 15}, outside{500, 500, 600, 600};
  plat::InvalidateRect(w, &a, false);
  plat::InvalidateRect(w, &b, false);
  // Lies wholly outside the 100 by 50 window, so it must neither widen the area nor pass on its
  // erase request.
  plat::InvalidateRect(w, &outside, true);  // nothing of it is in the window
  Pump();
  ASSERT_EQ(painter_.paints.size(), 1u);
  // The smallest rectangle around a and b: left 10 and bottom 20 come from a, top 5 and right 40
  // from b.
  const plat::Rect& p = painter_.paints[0].paint;
  EXPECT_EQ(p.left, 10);
  EXPECT_EQ(p.top, 5);
  EXPECT_EQ(p.right, 40);
  EXPECT_EQ(p.bottom, 20);
  EXPECT_FALSE(painter_.paints[0].erase);
}

TEST_F(PaintingTest, PaintIsClippedToTheInvalidatedArea) {
  painter_.color = kBlue;
  const plat::Hwnd w = TopLevel(plat::kWsVisible, 0, 0, 100, 50);
  Pump();
  painter_.color = kGreen;
  const plat::Rect part{0, 0, 10, 10};
  plat::InvalidateRect(w, &part, false);
  Pump();
  EXPECT_EQ(ScreenPixel(5, 5), Pixel(kGreen));
  EXPECT_EQ(ScreenPixel(50, 30), Pixel(kBlue));
}

TEST_F(PaintingTest, HiddenWindowsWaitForTheirPaintUntilShown) {
  painter_.color = kBlue;
  const plat::Hwnd w = TopLevel(0, 0, 0, 100, 50);
  Pump();
  // The request is kept, not dropped: the same window paints once after ShowWindow.
  EXPECT_TRUE(painter_.paints.empty());
  EXPECT_EQ(ScreenPixel(50, 30), 0u);                // not drawn at all
  EXPECT_FALSE(plat::ShowWindow(w, plat::kSwShow));  // was hidden
  Pump();
  EXPECT_EQ(painter_.paints.size(), 1u);
  EXPECT_EQ(ScreenPixel(50, 30), Pixel(kBlue));
  // ShowWindow returns whether the window was visible before, hence false at the first call and
  // true here.
  EXPECT_TRUE(plat::ShowWindow(w, plat::kSwHide));
  EXPECT_EQ(ScreenPixel(50, 30), 0u);
}

TEST_F(PaintingTest, UpdateWindowPaintsAtOnce) {
  painter_.color = kBlue;
  const plat::Hwnd w = TopLevel(plat::kWsVisible, 0, 0, 100, 50);
  ASSERT_TRUE(plat::UpdateWindow(w));
  EXPECT_EQ(painter_.paints.size(), 1u);
  // The paint was dispatched inside UpdateWindow, without a pump, and left no second one waiting.
  EXPECT_FALSE(plat::HasPaintMessage(plat::CurrentQueue()));
  EXPECT_TRUE(plat::UpdateWindow(w));  // nothing to paint: no paint message
  EXPECT_EQ(painter_.paints.size(), 1u);
}

TEST_F(PaintingTest, ScreenShowsFramesChildrenAboveParentsAndNotHiddenOnes) {
  painter_.color = kBlue;
  const plat::Hwnd main =
      TopLevel(kMainStyle, 0, 0, kScreenWidth, kScreenHeight, u"", kMainExStyle);
  const plat::Hwnd child = Child(main, kClass, plat::kWsVisible, 20, 20, 40, 40);
  const plat::Hwnd spill =
      Child(main, kClass, plat::kWsVisible, 300, 100, 100, 20);  // past the right edge
  const plat::Hwnd hidden = Child(main, kClass, 0, 100, 100, 40, 40);
  ASSERT_NE(hidden, plat::kNoHandle);
  // Set before the first Pump, so that the first paints already tell the windows apart: blue for
  // main, green for its children.
  handler = [&](plat::Hwnd w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
    painter_.color = (w == main) ? kBlue : kGreen;
    return painter_(w, m, wp, lp);
  };
  Pump();
  EXPECT_EQ(ScreenPixel(10, 10), Pixel(plat::kCaptionColor));  // caption
  // The client area starts at (3, 27) inside the frame. The child covers 20 to 59 in client
  // coordinates, so client point (25, 25), screen (28, 52), lies in it.
  EXPECT_EQ(ScreenPixel(3 + 25, 27 + 25), Pixel(kGreen));      // child over its parent
  EXPECT_EQ(ScreenPixel(3 + 110, 27 + 110), Pixel(kBlue));     // hidden child: parent shows
  EXPECT_EQ(ScreenPixel(316, 27 + 105), Pixel(kGreen));        // spill, inside the client
  // The right edge of the client area falls between x 316 and 318. The child reaches past it and
  // must be cut there and not drawn over the frame.
  EXPECT_NE(ScreenPixel(318, 27 + 105), Pixel(kGreen));        // spill, on the frame: cut
  plat::DestroyWindow(child);
  EXPECT_EQ(ScreenPixel(3 + 25, 27 + 25), Pixel(kBlue));
  plat::DestroyWindow(main);
  EXPECT_EQ(ScreenPixel(100, 100), 0u);  // nothing left
  // Destroying the parent takes its children with it, even though spill was not destroyed by name.
  EXPECT_FALSE(plat::IsWindow(spill));
}

TEST_F(PaintingTest, ComposingAnUnchangedScreenChangesNothing) {
  painter_.color = kBlue;
  TopLevel(plat::kWsVisible, 0, 0, 100, 50);
  Pump();
  cairo_surface_t* first = plat::ComposeScreen();
  const std::uint64_t generation = plat::ScreenGeneration();
  // The same surface comes back, and the generation does not move, so a caller can compare
  // generations to see whether anything was drawn.
  EXPECT_EQ(plat::ComposeScreen(), first);
  Pump();  // nothing to do
  EXPECT_EQ(plat::ScreenGeneration(), generation);
}

class SnapshotTest : public PaintingTest {
 protected:
  std::string Path(const char* name) const { return dirs_.root() + "/" + name; }
  static std::pair<int, int> PngSize(const std::string& path, std::uint32_t* pixel = nullptr,
                                     int x = 0, int y = 0) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // Stays (-1, -1) for a file that cannot be read, which no real picture can match; pixel is
    // then left untouched.
    std::pair<int, int> size{-1, -1};
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      size = {cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
      if (pixel) *pixel = PixelAt(s, x, y);
    }
    // Cairo returns an error surface and not null when loading fails, so the destroy is right in
    // both cases.
    cairo_surface_destroy(s);
    return size;
  }
};

TEST_F(SnapshotTest, ScreenAndClientPicturesHaveTheirSizesAndPixels) {
  painter_.color = kBlue;
  const plat::Hwnd main =
      TopLevel(kMainStyle, 0, 0, kScreenWidth, kScreenHeight, u"m", kMainExStyle);
  Pump();
  std::string error;
  ASSERT_TRUE(plat::WriteScreenPng(Path("screen.png"), &error)) << error;
  std::uint32_t pixel = 0;
  EXPECT_EQ(PngSize(Path("screen.png"), &pixel, 10, 10),
            std::make_pair(kScreenWidth, kScreenHeight));
  EXPECT_EQ(pixel, Pixel(plat::kCaptionColor));
  ASSERT_TRUE(plat::WriteClientPng(main, Path("client.png"), &error)) << error;
  // The client picture leaves out the frame: 3 pixels at each side make 6, and 27 above with 3
  // below make 30.
  EXPECT_EQ(PngSize(Path("client.png"), &pixel, 0, 0),
            std::make_pair(kScreenWidth - 6, kScreenHeight - 30));
  EXPECT_EQ(pixel, Pixel(kBlue));
}

TEST_F(SnapshotTest, FailuresNameTheFile) {
  std::string error;
  const std::string bad = Path("no/such/dir/screen.png");
  EXPECT_FALSE(plat::WriteScreenPng(bad, &error));
  EXPECT_NE(error.find(bad), std::string::npos) << error;
  EXPECT_FALSE(plat::WriteClientPng(0x10FFFFFF, Path("c.png"), &error));
  EXPECT_NE(error.find("no such window"), std::string::npos) << error;
  // The window is checked before the file is made, so a refused snapshot leaves no empty file
  // behind.
  EXPECT_NE(access(Path("c.png").c_str(), F_OK), 0);
}

// Paints on a display clock the test moves: refresh N spans [N, N+1) x 16667 us.
std::uint64_t g_clockUs = 0;
// Time stands still between a test's own changes to g_clockUs, so the results do not depend on how
// fast the test runs.
std::uint64_t TestClock() {
  return g_clockUs;
}
// About 60 refreshes a second.
constexpr std::uint64_t kPeriodUs = 16667;

class PacedPaintingTest : public SnapshotTest {
 protected:
  void SetUp() override {
    SnapshotTest::SetUp();
    g_clockUs = 10 * kPeriodUs + 1000;  // 1 ms into refresh 10
    plat::SetDisplayClockSource(&TestClock);
  }
  void TearDown() override {
    // Takes the test clock out first, so that the base teardown does not run on a stopped clock.
    plat::SetDisplayClockSource(nullptr);
    SnapshotTest::TearDown();
  }
  // The paint message due now, dispatched; its window, or kNoHandle when none is due.
  static plat::Hwnd PaintDue() {
    plat::Msg msg{};
    // Takes at most one message and does not wait. False can also mean that a paint is pending but
    // its refresh has not come, a state in which HasPaintMessage still says true.
    if (!plat::TakePaintMessage(plat::CurrentQueue(), &msg)) return plat::kNoHandle;
    plat::DispatchMessage(&msg);
    return msg.window;
  }
};

TEST_F(PacedPaintingTest, OnePassPerRefreshPaintsParentsAndChildrenAndWaitsForTheNext) {
  painter_.color = kBlue;
  const plat::Hwnd w = TopLevel(plat::kWsVisible, 10, 10, 100, 50);
  const plat::Hwnd child = Child(w, kClass, plat::kWsVisible, 5, 5, 20, 10);
  plat::ThreadQueue& queue = plat::CurrentQueue();
  // Nothing has been painted in refresh 10 yet, so the first paint need not wait.
  EXPECT_EQ(plat::PaintDueInMs(queue), 0u);
  EXPECT_EQ(PaintDue(), w);
  EXPECT_EQ(PaintDue(), child) << "the children belong to the same pass";
  EXPECT_EQ(PaintDue(), plat::kNoHandle);

  // Drawn again within refresh 10: the paint waits for refresh 11, 15.667 ms on.
  plat::InvalidateRect(w, nullptr, false);
  plat::InvalidateRect(w, nullptr, false);
  EXPECT_TRUE(plat::HasPaintMessage(queue));
  EXPECT_EQ(PaintDue(), plat::kNoHandle);
  // Refresh 11 starts at 183337 us and the clock stands at 167670, which leaves 15667 us. The wait
  // is rounded up to 16 ms; rounded down, it would end before the paint is due.
  EXPECT_EQ(plat::PaintDueInMs(queue), 16u);
  // The last microsecond of refresh 10: one less than the start of the next is still too early.
  g_clockUs = 11 * kPeriodUs - 1;
  EXPECT_EQ(PaintDue(), plat::kNoHandle);
  g_clockUs = 11 * kPeriodUs;
  EXPECT_EQ(plat::PaintDueInMs(queue), 0u);
  EXPECT_EQ(PaintDue(), w);
  // Invalidating the parent did not bring the child back for another paint.
  EXPECT_EQ(PaintDue(), plat::kNoHandle);
  EXPECT_EQ(painter_.paints.size(), 3u) << "two requests, one paint";

  // An explicit paint counts as the refresh's own.
  g_clockUs = 13 * kPeriodUs;
  plat::InvalidateRect(w, nullptr, false);
  // Paints at once and uses up refresh 13, so the invalidation after it has to wait for refresh
  // 14. The clock is exactly at the start of a period, so the wait is a full 16667 us, 17 ms when
  // rounded up.
  ASSERT_TRUE(plat::UpdateWindow(w));
  plat::InvalidateRect(w, nullptr, false);
  EXPECT_EQ(PaintDue(), plat::kNoHandle);
  EXPECT_EQ(plat::PaintDueInMs(queue), 17u);
}

TEST_F(PacedPaintingTest, PicturesShowWhatWaitsForTheRefresh) {
  painter_.color = kBlue;
  const plat::Hwnd main =
      TopLevel(kMainStyle, 0, 0, kScreenWidth, kScreenHeight, u"m", kMainExStyle);
  EXPECT_EQ(PaintDue(), main);
  painter_.color = kGreen;
  plat::InvalidateRect(main, nullptr, false);
  // The paint at the top of the test used up refresh 10, so the green one is held back. The clock
  // does not move from here on.
  ASSERT_EQ(PaintDue(), plat::kNoHandle);

  std::string error;
  std::uint32_t pixel = 0;
  // Writing the picture carries out the waiting paint first; otherwise the file would still show
  // blue.
  ASSERT_TRUE(plat::WriteClientPng(main, Path("client.png"), &error)) << error;
  EXPECT_EQ(PngSize(Path("client.png"), &pixel, 0, 0).first, kScreenWidth - 6);
  EXPECT_EQ(pixel, Pixel(kGreen));

  painter_.color = kBlue;
  plat::InvalidateRect(main, nullptr, false);
  ASSERT_TRUE(plat::WriteScreenPng(Path("screen.png"), &error)) << error;
  EXPECT_EQ(PngSize(Path("screen.png"), &pixel, 100, 100).first, kScreenWidth);
  EXPECT_EQ(pixel, Pixel(kBlue));
  // The paint done for the picture answered the request, so it is not painted again at the next
  // refresh.
  EXPECT_FALSE(plat::HasPaintMessage(plat::CurrentQueue()));
}

}  // namespace
}  // namespace window_test
