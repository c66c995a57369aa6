// DrawRawTouches: the debug dump, the duplicate scan, the size check and the marks.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gesture/data_readout.h"
#include "platform/base/debug.h"
#include "platform/base/fault.h"
#include "platform/draw/draw.h"
#include "platform/draw/surface.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"
#include "render/drawing_kit.h"
#include "settings/settings.h"
#include "support/packet_feed.h"
#include "support/touch_point_builder.h"
#include "tests/touch/touch_window_fixture.h"
#include "touch/packet_queue.h"
#include "touch/raw_touch.h"

namespace {

// Queues touch packets on a fresh viewer, drains them through DrawRawTouches and checks what comes
// out: debug text, returned findings, posted messages and shapes on the canvas. The fixture
// whitens the canvas and handles the first paint before each test, so black pixels and pending
// messages come from the drain. Contact coordinates and sizes are in quarter pixels of the screen,
// while the raw offsets are whole pixels. Expected boxes are therefore worked out on the screen
// and then moved by origin_ into client coordinates.
constexpr std::uint32_t WM_APP_CONTACTS_WARNING = 0x8002;

// The BeginPaint and EndPaint pair draws nothing but marks the window as painted. Without it the
// paint message would keep coming back and NextPosted could not leave a settled queue for the next
// case.
plat::LResult TestWindowProc(plat::Hwnd w, std::uint32_t msg, plat::WParam wp, plat::LParam lp) {
  if (msg == plat::kWmPaint) {
    plat::PaintStruct ps;
    plat::BeginPaint(w, &ps);
    plat::EndPaint(w, &ps);
    return 0;
  }
  return plat::DefWindowProc(w, msg, wp, lp);
}

// Leaves the size and its mask bit unset, which makes this the "no size" contact in the size-check
// and mark tests.
TouchPoint Contact(std::uint32_t id, std::int32_t x = 400, std::int32_t y = 800) {
  return testing_support::Touch(id).At(x, y);
}

// Setting a contact size also sets mask bit 4, as the expected dump shows; that bit tells a sized
// contact from one made by Contact().
TouchPoint Sized(std::uint32_t cx, std::uint32_t cy) {
  return testing_support::Touch(1).At(400, 800).Contact(cx, cy);
}

class RawTouchTest : public touch_test::TouchWindowTest {
 protected:
  static void SetUpTestSuite() {
    OpenWindowSystem(TestWindowProc, u"RawTouchTest", plat::GetStockObject(plat::kStockWhiteBrush));
  }
  void SetUp() override {
    TouchWindowTest::SetUp();
    // Both limits are inclusive: the size-check cases let 12 and 80 pass and expect a warning for
    // 11 and 81.
    settings.ContactsMin = 12;
    settings.ContactsMax = 80;
    const plat::Rect all{0, 0, 800, 480};
    // BlackBox looks for pure black, so the canvas must start out white.
    plat::FillRect(render.canvas, &all, plat::GetStockObject(plat::kStockWhiteBrush));
    Pump();
    plat::Point origin{0, 0};
    plat::ClientToScreen(viewer.windows.main, &origin);
    origin_ = origin;
  }
  // The trace is ended before the base class destroys the window, whatever point the test reached.
  void TearDown() override {
    plat::TraceEnd();
    TouchWindowTest::TearDown();
  }

  // Drains the queue onto the Canvas, the packets going to the DataReadout as in the
  // program; returns what the drain found.
  DrainFindings Drain() {
    return DrawRawTouches(Scope(), {render.canvas, ShowPacketInReadout, &viewer.readout});
  }
  // Queues a packet of `points` on the viewer's queue.
  void QueuePoints(const std::vector<TouchPoint>& points) {
    testing_support::QueuePoints(viewer.packets, points);
  }
  // Handles the paint that is due, so that the next one comes from DrawRawTouches.
  void Pump() { plat::UpdateWindow(viewer.windows.main); }
  // The posted message that DrawRawTouches left, or 0 when it posted none (the window's
  // repaint comes next in that case).
  static bool NextPosted(plat::Msg* msg) {
    if (plat::GetMessage(msg, 0, 0, 0) <= 0) return false;
    // A paint message is handed out only when no posted message is waiting, so meeting one proves
    // that nothing was posted. Dispatching it also clears the repaint for the next case.
    if (msg->message == plat::kWmPaint) {
      plat::DispatchMessage(msg);
      return false;
    }
    return true;
  }
  std::uint32_t Pixel(int x, int y) {
    cairo_surface_t* s = plat::DCSurface(render.canvas);
    // Cairo may still hold back drawing; the flush must come before the pixel memory is read
    // directly.
    cairo_surface_flush(s);
    const unsigned char* row = cairo_image_surface_get_data(s) +
                               static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
    // The stride is in bytes, so the row is found through a byte pointer before it is read as
    // 32-bit pixels. The mask drops the top byte, leaving black as 0.
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  }
  // The smallest box holding every black pixel, (l, t, r, b) with r, b excluded.
  plat::Rect BlackBox() {
    // Starts inside out so that the first black pixel sets all four edges. With no black pixel it
    // is returned as it is, with right less than left.
    plat::Rect box{800, 480, -1, -1};
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 800; ++x) {
        if (Pixel(x, y) != 0) continue;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
    }
    return box;
  }
  // Keeps the trace lines for ellipses and filled rectangles, in drawing order, so other traced
  // calls do not disturb the counts.
  static std::vector<std::string> Shapes(const std::vector<std::string>& trace) {
    std::vector<std::string> shapes;
    for (const std::string& t : trace) {
      if (t.rfind("Ellipse", 0) == 0 || t.rfind("FillRect", 0) == 0) shapes.push_back(t);
    }
    return shapes;
  }

  // The screen position of the main window's client corner, in pixels.
  plat::Point origin_{};
};

TEST_F(RawTouchTest, DumpsEveryContactInTheExactFormat) {
  // The values pin down the format: coordinates are signed decimals, the other fields eight
  // upper-case hex digits, and 0xFFFFFFFF must not print as -1. Time and property are set without
  // touching the mask, which stays 4.
  const TouchPoint a = testing_support::Touch(5)
                           .At(400, -8)
                           .Source(0x1B960001)
                           .Flags(kTouchFlagDown)
                           .Time(0xDEADBEEF)
                           .Contact(40, 0xFFFFFFFF)
                           .Property(1, 0xABCDEF);
  QueuePoints({a, Contact(7), Contact(9)});
  QueuePoints({});  // an empty packet: no line, still handed to the readout and freed
  QueuePoints({Contact(11, -4, 3)});
  settings.ShowData = 1;
  plat::DebugCaptureBegin();
  Drain();
  const std::string out = plat::DebugCaptureEnd();
  EXPECT_EQ(out,
            "TP[1 of 3]: (400,-8) hSource:1B960001 dwID:00000005 dwFlags:00000002 "
            "dwMask:00000004 dwTime:DEADBEEF cxContact:00000028 cyContact:FFFFFFFF "
            "dwPropertyOffset:00000001 cbProperty:00ABCDEF\n"
            "TP[2 of 3]: (400,800) hSource:00000000 dwID:00000007 dwFlags:00000000 "
            "dwMask:00000000 dwTime:00000000 cxContact:00000000 cyContact:00000000 "
            "dwPropertyOffset:00000000 cbProperty:00000000\n"
            "TP[3 of 3]: (400,800) hSource:00000000 dwID:00000009 dwFlags:00000000 "
            "dwMask:00000000 dwTime:00000000 cxContact:00000000 cyContact:00000000 "
            "dwPropertyOffset:00000000 cbProperty:00000000\n"
            "TP[1 of 1]: (-4,3) hSource:00000000 dwID:0000000B dwFlags:00000000 "
            "dwMask:00000000 dwTime:00000000 cxContact:00000000 cyContact:00000000 "
            "dwPropertyOffset:00000000 cbProperty:00000000\n");
  EXPECT_EQ(viewer.packets.Count(), 0u);
  EXPECT_EQ(viewer.packets.Front(), nullptr);
  // The readout got the last packet.
  EXPECT_EQ(viewer.readout.state.lastPacket.count, 1u);
  EXPECT_EQ(viewer.readout.state.lastPacket.records[0].dwID, 11u);
}

TEST_F(RawTouchTest, EmptyQueueDoesNothingAndFindsNothing) {
  // Both warnings are on, so the empty findings come from the empty queue and not from a check
  // being switched off.
  settings.ShowIDWarning = 1;
  settings.ShowContactsWarning = 1;
  plat::DebugCaptureBegin();
  plat::TraceBegin();
  const DrainFindings found = Drain();
  EXPECT_TRUE(Shapes(plat::TraceEnd()).empty());
  EXPECT_EQ(plat::DebugCaptureEnd(), "");
  EXPECT_FALSE(found.duplicateId);
  EXPECT_FALSE(found.sizeWarning);
  EXPECT_EQ(found.packets, 0u);
}

// A repeat counts whether or not the equal ids are neighbours, but ids are not carried from one
// packet to the next: {5} followed by {5} finds nothing. Empty packets still count, so {1,2}, {},
// {3,4,4} gives packets == 3.
TEST_F(RawTouchTest, DuplicateScanComparesWithinOnePacketOnly) {
  struct Case {
    const char* name;
    std::int32_t showIdWarning;
    std::vector<std::vector<std::uint32_t>> packets;
    bool found;
  } cases[] = {
      {"5 7 5", 1, {{5, 7, 5}}, true},
      {"last two equal", 1, {{1, 2, 3, 3}}, true},
      {"no repeat", 1, {{1, 2, 3, 4}}, false},
      {"one in each of two packets", 1, {{5}, {5}}, false},
      {"repeat in a later packet", 1, {{1, 2}, {}, {3, 4, 4}}, true},
      {"warning off", 0, {{5, 7, 5}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.ShowIDWarning = c.showIdWarning;
    for (const auto& ids : c.packets) {
      std::vector<TouchPoint> points;
      for (std::uint32_t id : ids) points.push_back(Contact(id));
      QueuePoints(points);
    }
    plat::DebugCaptureBegin();
    const DrainFindings found = Drain();
    plat::DebugCaptureEnd();
    EXPECT_EQ(found.duplicateId, c.found);
    EXPECT_EQ(found.packets, c.packets.size());
    plat::Msg msg;
    // A duplicate is reported through the findings alone, with no message posted. The call also
    // uses up the pending repaint before the next case.
    EXPECT_FALSE(NextPosted(&msg));
  }
}

// At most one warning is posted per drain. Its first parameter is 0 for a size out of range and 1
// for a contact without a size, and 1 wins whichever contact comes first.
TEST_F(RawTouchTest, SizeCheckPostsTheContactsWarning) {
  struct Case {
    const char* name;
    std::int32_t show;
    std::uint32_t contactsMin;
    std::vector<TouchPoint> points;
    int posted;  // -1: nothing posted, else the first parameter
  } cases[] = {
      {"bounds pass", 1, 12, {Sized(12, 80), Sized(80, 12)}, -1},
      {"too small", 1, 12, {Sized(11, 40)}, 0},
      {"too large", 1, 12, {Sized(40, 81)}, 0},
      {"no size", 1, 12, {Contact(1)}, 1},
      {"no size after out of range", 1, 12, {Sized(11, 40), Contact(2)}, 1},
      {"no size before out of range", 1, 12, {Contact(2), Sized(11, 40)}, 1},
      {"minimum stored as -1", 1, 0xFFFFFFFF, {Sized(40, 40)}, 0},
      {"huge size", 1, 12, {Sized(0xFFFFFFFF, 0xFFFFFFFF)}, 0},
      {"warning off", 0, 12, {Sized(11, 40), Contact(2)}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.ShowContactsWarning = c.show;
    settings.ShowContact = 1;
    // The limit is compared as unsigned: a stored -1 acts as 0xFFFFFFFF, so a size of 40 is too
    // small and posts 0. A signed comparison would let it pass.
    settings.ContactsMin = c.contactsMin;
    QueuePoints(c.points);
    plat::DebugCaptureBegin();
    Drain();
    plat::DebugCaptureEnd();
    plat::Msg msg;
    const bool posted = NextPosted(&msg);
    if (c.posted < 0) {
      EXPECT_FALSE(posted);
      continue;
    }
    ASSERT_TRUE(posted);
    EXPECT_EQ(msg.window, viewer.windows.main);
    EXPECT_EQ(msg.message, WM_APP_CONTACTS_WARNING);
    EXPECT_EQ(msg.wParam, static_cast<plat::WParam>(c.posted));
    EXPECT_EQ(msg.lParam, 0);
    EXPECT_FALSE(NextPosted(&msg));  // then the repaint, nothing else
  }
}

// The centre is (400 / 4, 800 / 4 - 15) = (100, 185), and the mark reaches 5 pixels to each side.
TEST_F(RawTouchTest, MarkIsAnEllipseAroundTheContact) {
  settings.RawOffsetY = -15;
  settings.ShowContact = 1;
  QueuePoints({Contact(1)});  // no size: the plain 10-pixel mark even with ShowContact on
  plat::DebugCaptureBegin();
  plat::TraceBegin();
  Drain();
  const std::vector<std::string> shapes = Shapes(plat::TraceEnd());
  plat::DebugCaptureEnd();
  // (95, 180)-(105, 190) on the screen, in the window's client coordinates.
  const plat::Rect box{95 - origin_.x, 180 - origin_.y, 105 - origin_.x, 190 - origin_.y};
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0], "Ellipse " + std::to_string(box.left) + "," + std::to_string(box.top) + "," +
                           std::to_string(box.right) + "," + std::to_string(box.bottom));
  const plat::Rect black = BlackBox();
  EXPECT_EQ(black.left, box.left);
  EXPECT_EQ(black.top, box.top);
  EXPECT_EQ(black.right, box.right);
  EXPECT_EQ(black.bottom, box.bottom);
  // The bounding box alone would also match an outline; a black centre shows that the ellipse is
  // filled.
  EXPECT_EQ(Pixel(box.left + 5, box.top + 5), 0u);
}

// Half the size is added to the plain mark's 20 units on each side. Horizontally that gives (400 -
// 20 - 20) / 4 = 90 and (400 + 20 + 20) / 4 = 110; vertically the offset of -15 pixels counts as
// -60 units, giving (800 - 60 - 40) / 4 = 175 and 195.
TEST_F(RawTouchTest, SizedContactIsAFilledRectangleOfItsSize) {
  settings.RawOffsetY = -15;
  settings.ShowContact = 1;
  QueuePoints({Sized(40, 40)});
  plat::DebugCaptureBegin();
  plat::TraceBegin();
  Drain();
  const std::vector<std::string> shapes = Shapes(plat::TraceEnd());
  plat::DebugCaptureEnd();
  const plat::Rect box{90 - origin_.x, 175 - origin_.y, 110 - origin_.x, 195 - origin_.y};
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0], "FillRect " + std::to_string(box.left) + "," + std::to_string(box.top) +
                           "," + std::to_string(box.right) + "," + std::to_string(box.bottom));
  const plat::Rect black = BlackBox();
  EXPECT_EQ(black.left, box.left);
  EXPECT_EQ(black.top, box.top);
  EXPECT_EQ(black.right, box.right);
  EXPECT_EQ(black.bottom, box.bottom);
}

// Sums are taken modulo 2^32, read back as signed and only then divided by 4. For the first case
// the right edge is 420 + 0x7FFFFFFF, which wraps to -2147483229 and gives -536870807.
TEST_F(RawTouchTest, MarkArithmeticWrapsIn32Bits) {
  struct Case {
    TouchPoint point;
    std::int32_t rawOffsetX;
    plat::Rect screen;  // before the conversion to client coordinates
  } cases[] = {
      // Halves of 0xFFFFFFFF are 0x7FFFFFFF: the edges wrap around.
      {Sized(0xFFFFFFFF, 0xFFFFFFFF),
       0,
       {static_cast<std::int32_t>(400u - 20u - 0x7FFFFFFFu) / 4,
        static_cast<std::int32_t>(800u - 20u - 0x7FFFFFFFu) / 4,
        static_cast<std::int32_t>(400u + 20u + 0x7FFFFFFFu) / 4,
        static_cast<std::int32_t>(800u + 20u + 0x7FFFFFFFu) / 4}},
      // Truncation toward zero: -50 / 4 is -12.
      {Contact(1, -30, 30), 0, {-12, 2, -2, 12}},
      {Contact(1, 0x7FFFFFF0, 0),
       0x20000000,
       {static_cast<std::int32_t>(0x7FFFFFF0u + 0x80000000u - 20u) / 4, -5,
        static_cast<std::int32_t>(0x7FFFFFF0u + 0x80000000u + 20u) / 4, 5}},
  };
  settings.ShowContact = 1;
  for (const Case& c : cases) {
    // The offset is scaled to quarter pixels before it is added, so 0x20000000 becomes 0x80000000.
    // Added to 0x7FFFFFF0 it wraps to -16, and the edges are (-16 - 20) / 4 = -9 and (-16 + 20) /
    // 4 = 1.
    settings.RawOffsetX = c.rawOffsetX;
    QueuePoints({c.point});
    plat::DebugCaptureBegin();
    plat::TraceBegin();
    Drain();
    const std::vector<std::string> shapes = Shapes(plat::TraceEnd());
    plat::DebugCaptureEnd();
    ASSERT_EQ(shapes.size(), 1u);
    const std::string detail = std::to_string(c.screen.left - origin_.x) + "," +
                               std::to_string(c.screen.top - origin_.y) + "," +
                               std::to_string(c.screen.right - origin_.x) + "," +
                               std::to_string(c.screen.bottom - origin_.y);
    // The shape's name is cut off because the cases mix a sized contact, drawn as a rectangle,
    // with unsized ones drawn as ellipses.
    EXPECT_EQ(shapes[0].substr(shapes[0].find(' ') + 1), detail) << shapes[0];
  }
}

}  // namespace
