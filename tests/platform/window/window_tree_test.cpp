// Windows and their geometry: the client area inside the frame the styles ask for,
// children placed in their parent's client area, lookups, classes and destruction.
#include <climits>

#include "platform/base/error.h"
#include "platform/window/static_control.h"
#include "window_fixture.h"

namespace window_test {
namespace {

// Checks creation, geometry, lookups, destruction, class registration and window text through
// return values and the recorded messages, with no pixels read. Nothing here pumps the queue, so
// the messages seen are those delivered during the calls themselves. Each test starts with a fresh
// display, an empty record and the test class registered by the fixture. Armed faults make a
// chosen call fail, and the fixture's TearDown resets them.
class WindowTreeTest : public WindowTest {};

TEST_F(WindowTreeTest, ClientAreaLiesInsideTheFrameOfTheStyles) {
  struct Case {
    const char* what;
    std::uint32_t style, exStyle;
    std::int32_t width, height;
    plat::Rect client;  // screen position of the client area, the window being at (0, 0)
  };
  // The frame is taken from the window's own size: the main window loses 3 pixels at the left,
  // right and bottom and 27 at the top, so 320x240 leaves 314x210. In the last case the width
  // still leaves 10 - 3 - 3 = 4, but the top stops at the window's height of 10 instead of 27,
  // giving an empty client area rather than a negative height.
  const Case cases[] = {
      {"no frame", plat::kWsVisible, 0, 200, 100, {0, 0, 200, 100}},
      {"border line", plat::kWsVisible | plat::kWsBorder, 0, 200, 100, {1, 1, 199, 99}},
      {"caption", plat::kWsVisible | plat::kWsCaption, 0, 200, 100, {2, 26, 198, 98}},
      {"main window", kMainStyle, kMainExStyle, 320, 240, {3, 27, 317, 237}},
      {"too small for its caption", kMainStyle, kMainExStyle, 10, 10, {3, 10, 7, 10}},
  };
  for (const Case& c : cases) {
    const plat::Hwnd w = TopLevel(c.style, 0, 0, c.width, c.height, u"t", c.exStyle);
    ASSERT_NE(w, plat::kNoHandle) << c.what;
    plat::Rect client{};
    ASSERT_TRUE(plat::GetClientRect(w, &client));
    plat::Point origin{0, 0};
    ASSERT_TRUE(plat::ClientToScreen(w, &origin));
    EXPECT_EQ(origin.x, c.client.left) << c.what;
    EXPECT_EQ(origin.y, c.client.top) << c.what;
    // Client rectangles start at (0, 0), so right and bottom are the width and height; the screen
    // position comes from ClientToScreen alone.
    EXPECT_EQ(client.right, c.client.right - c.client.left) << c.what;
    EXPECT_EQ(client.bottom, c.client.bottom - c.client.top) << c.what;
    plat::Rect outer{};
    ASSERT_TRUE(plat::GetWindowRect(w, &outer));
    // The window is at x = 0, so its right edge equals the requested width: the frame does not
    // enlarge it.
    EXPECT_EQ(outer.right, c.width) << c.what;
    plat::DestroyWindow(w);
  }
}

TEST_F(WindowTreeTest, ChildrenSitInTheParentsClientArea) {
  const plat::Hwnd main =
      TopLevel(kMainStyle, 0, 0, kScreenWidth, kScreenHeight, u"main", kMainExStyle);
  const plat::Hwnd text = Child(
      main, u"static", plat::kWsVisible | plat::kWsBorder | plat::kSsCenter, 10, 30, 984, 20, 102);
  ASSERT_NE(text, plat::kNoHandle);
  plat::Rect r{};
  ASSERT_TRUE(plat::GetWindowRect(text, &r));
  // The main window's client area starts at (3, 27), so a child at (10, 30) lands on (13, 57). Its
  // right edge of 997 is reported uncut, though it lies beyond both parent and screen.
  EXPECT_EQ(r.left, 13);
  EXPECT_EQ(r.top, 57);
  EXPECT_EQ(r.right, 13 + 984);
  EXPECT_EQ(r.bottom, 57 + 20);
  ASSERT_TRUE(plat::GetClientRect(text, &r));
  // The one-pixel border takes 2 from each dimension: 984x20 becomes 982x18.
  EXPECT_EQ(r.right, 982);
  EXPECT_EQ(r.bottom, 18);
  EXPECT_EQ(plat::GetParent(text), main);
  EXPECT_EQ(plat::GetDlgItem(main, 102), text);
  EXPECT_EQ(plat::GetDlgItem(main, 103), plat::kNoHandle);

  plat::Point p{100, 100};
  ASSERT_TRUE(plat::ScreenToClient(main, &p));
  EXPECT_EQ(p.x, 97);
  EXPECT_EQ(p.y, 73);
  // Far-off points wrap around instead of overflowing.
  p = plat::Point{INT32_MIN, INT32_MIN};
  // Subtracting 3 from INT32_MIN wraps to 2147483645, and adding 3 brings it back. Only the round
  // trip is checked, not the value in between.
  ASSERT_TRUE(plat::ScreenToClient(main, &p));
  ASSERT_TRUE(plat::ClientToScreen(main, &p));
  EXPECT_EQ(p.x, INT32_MIN);
  EXPECT_EQ(p.y, INT32_MIN);
}

TEST_F(WindowTreeTest, LookupsFindTopLevelWindowsByClassTitleAndPoint) {
  const plat::Hwnd below = TopLevel(plat::kWsVisible, 0, 0, 100, 100, u"below");
  const plat::Hwnd above = TopLevel(plat::kWsVisible, 50, 50, 100, 100, u"above");
  // Created last and covering both others, so it would win the point lookups below if hidden
  // windows were not passed over.
  const plat::Hwnd hidden = TopLevel(0, 0, 0, 300, 300, u"hidden");
  EXPECT_EQ(plat::FindWindow(u"windowtestclass", u"below"), below);  // letter case ignored
  // A null class or title leaves that part of the search open; titles of hidden windows are found
  // too.
  EXPECT_EQ(plat::FindWindow(nullptr, u"hidden"), hidden);
  EXPECT_EQ(plat::FindWindow(u"NoSuchClass", nullptr), plat::kNoHandle);
  EXPECT_EQ(plat::WindowFromPoint({10, 10}), below);
  EXPECT_EQ(plat::WindowFromPoint({60, 60}), above);              // the one on top
  EXPECT_EQ(plat::WindowFromPoint({200, 200}), plat::kNoHandle);  // only the hidden one
  plat::SetWindowText(below, u"renamed");
  EXPECT_EQ(plat::FindWindow(kClass, u"renamed"), below);
  EXPECT_EQ(plat::FindWindow(kClass, u"below"), plat::kNoHandle);
}

TEST_F(WindowTreeTest, DestroyingAParentDestroysItsChildrenAfterIt) {
  const plat::Hwnd parent = TopLevel();
  // Uses the test class so that the child's messages are recorded as well.
  const plat::Hwnd child = Child(parent, kClass, plat::kWsVisible, 0, 0, 10, 10, 7);
  ASSERT_NE(child, plat::kNoHandle);
  // Drops whatever creation recorded, so that the count below covers destruction alone.
  received.clear();
  ASSERT_TRUE(plat::DestroyWindow(parent));
  EXPECT_FALSE(plat::IsWindow(parent));
  EXPECT_FALSE(plat::IsWindow(child));
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].window, parent);
  EXPECT_EQ(received[0].message, plat::kWmDestroy);
  EXPECT_EQ(received[1].window, child);
  EXPECT_EQ(received[1].message, plat::kWmDestroy);
  EXPECT_FALSE(plat::DestroyWindow(parent));
}

TEST_F(WindowTreeTest, CreationFailuresGiveNoHandle) {
  EXPECT_EQ(plat::CreateWindow(0, u"NoSuchClass", u"", plat::kWsVisible, 0, 0, 10, 10,
                               plat::kNoHandle, 0, 0, nullptr),
            plat::kNoHandle);
  // Child adds the child style, and a child without a parent is refused.
  EXPECT_EQ(Child(plat::kNoHandle, kClass, plat::kWsVisible, 0, 0, 10, 10), plat::kNoHandle);
  EXPECT_EQ(TopLevel(plat::kWsVisible, 0, 0, 100000, 10), plat::kNoHandle);
  // The fault hits the next creation only; the last line of the test shows that the one after it
  // succeeds.
  plat::FaultArm(plat::FaultOp::kWindowCreate, 1);
  EXPECT_EQ(TopLevel(), plat::kNoHandle);
  EXPECT_TRUE(received.empty());  // no creation message for a failed create
  EXPECT_NE(TopLevel(), plat::kNoHandle);
}

TEST_F(WindowTreeTest, ClassRegistrationRefusesTakenNamesAndFaults) {
  plat::WindowClass windowClass{};
  windowClass.windowProc = RecordingProc;
  // Differs from the fixture's class name in letter case alone, which is enough to be taken.
  windowClass.className = u"WINDOWTESTCLASS";
  EXPECT_FALSE(plat::RegisterClass(&windowClass));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorAlreadyExists);
  // Taken by the built-in control, again whatever the letter case.
  windowClass.className = u"Static";
  EXPECT_FALSE(plat::RegisterClass(&windowClass));
  windowClass.className = u"Other";
  plat::FaultArm(plat::FaultOp::kClassRegister, 1);
  EXPECT_FALSE(plat::RegisterClass(&windowClass));
  // The same name now succeeds, so the failed attempt did not leave it registered.
  EXPECT_TRUE(plat::RegisterClass(&windowClass));
  windowClass.windowProc = nullptr;
  // A new name, so that the missing procedure is the only cause for refusal.
  windowClass.className = u"NoProcedure";
  EXPECT_FALSE(plat::RegisterClass(&windowClass));
}

TEST_F(WindowTreeTest, WindowTextIsCopiedBoundedAndTerminated) {
  const plat::Hwnd w = TopLevel(0, 0, 0, 10, 10, u"abcdef");
  char16_t buffer[3] = {u'x', u'x', u'x'};
  // The size includes the terminator: room for 3 holds "ab" and the zero, and the result counts 2.
  EXPECT_EQ(plat::GetWindowText(w, buffer, 3), 2);
  EXPECT_EQ(std::u16string(buffer), u"ab");
  char16_t whole[16];
  EXPECT_EQ(plat::GetWindowText(w, whole, 16), 6);
  EXPECT_EQ(std::u16string(whole), u"abcdef");
  EXPECT_EQ(plat::GetWindowText(w, whole, 0), 0);
  // Null text is accepted and empties the title.
  EXPECT_TRUE(plat::SetWindowText(w, nullptr));
  EXPECT_EQ(plat::GetWindowText(w, whole, 16), 0);
  // The buffer still held "abcdef", so this shows that a terminator is written even for empty
  // text.
  EXPECT_EQ(whole[0], u'\0');
}

}  // namespace
}  // namespace window_test
