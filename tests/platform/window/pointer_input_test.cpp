// Pointer input: the caption's close box, contacts for the gesture engine, closing every
// window at the backend's or a signal's request, and default processing.
#include <signal.h>

#include "platform/window/frame_metrics.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using plat::PointerPhase;

// Feeds raw pointer input to the window system and checks who gets it: the close box, which holds
// a contact that goes down on it, or the contact sink. The sinks append to namespace-level
// variables, which the fixture clears before each test because they outlive it. The fixture also
// opens a main window covering the whole screen; tests send input, run the queue with Pump where
// closing is involved, then look at the recorded contacts, messages and surviving windows. The
// last tests leave pointers aside for close requests and default processing.
struct Contact {
  std::int32_t id, x, y;
  PointerPhase phase;
};

std::vector<Contact> contacts;
int frames = 0;

void RecordContact(std::int32_t id, std::int32_t x, std::int32_t y, PointerPhase phase,
                   std::uint32_t, void*) {
  contacts.push_back(Contact{id, x, y, phase});
}
void RecordFrame(void*) {
  ++frames;
}

class PointerInputTest : public WindowTest {
 protected:
  // The base set-up comes first because it opens the display and registers the class that TopLevel
  // needs.
  void SetUp() override {
    WindowTest::SetUp();
    contacts.clear();
    frames = 0;
    plat::SetContactSink(&RecordContact, nullptr);
    plat::SetFrameSink(&RecordFrame, nullptr);
    main_ = TopLevel(kMainStyle, 0, 0, kScreenWidth, kScreenHeight, u"main", kMainExStyle);
    ASSERT_NE(main_, plat::kNoHandle);
  }
  void TearDown() override {
    plat::SetContactSink(nullptr, nullptr);
    plat::SetFrameSink(nullptr, nullptr);
    WindowTest::TearDown();
  }
  // The close box's centre, on the screen.
  static plat::Point CloseBox() {
    // Uses the same styles and size as main_, which sits at 0,0, so frame coordinates serve as
    // screen coordinates. Change one and the other must follow.
    const plat::FrameMetrics f =
        plat::ComputeFrameMetrics(kMainStyle, kMainExStyle, kScreenWidth, kScreenHeight);
    return plat::Point{(f.closeBoxRect.left + f.closeBoxRect.right) / 2,
                       (f.closeBoxRect.top + f.closeBoxRect.bottom) / 2};
  }
  // Ends a frame after each phase, so one tap adds two to `frames`.
  void Tap(std::int32_t id, plat::Point down, plat::Point up) {
    plat::PointerInput(id, down.x, down.y, PointerPhase::kDown, 0);
    plat::PointerFrameEnd();
    plat::PointerInput(id, up.x, up.y, PointerPhase::kUp, 0);
    plat::PointerFrameEnd();
  }

  plat::Hwnd main_ = plat::kNoHandle;
};

TEST_F(PointerInputTest, ATapOnTheCloseBoxClosesAndDestroysTheWindow) {
  const plat::Point box = CloseBox();
  EXPECT_GT(box.x, kScreenWidth - 24);
  EXPECT_LT(box.y, 27);
  Tap(0, box, box);
  Pump();
  EXPECT_FALSE(plat::IsWindow(main_));
  const std::vector<std::uint32_t> seen = MessagesFor(main_);
  // Must be fatal: with fewer than two messages, the unsigned `size() - 2` below would wrap round.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2], plat::kWmClose);
  EXPECT_EQ(seen.back(), plat::kWmDestroy);
  EXPECT_TRUE(contacts.empty());  // the close box keeps its contact
  // Frames are reported even though both contacts were withheld.
  EXPECT_EQ(frames, 2);
}

TEST_F(PointerInputTest, LiftingOutsideTheCloseBoxClosesNothing) {
  const plat::Point box = CloseBox();
  Tap(0, box, plat::Point{100, 100});
  Pump();
  EXPECT_TRUE(plat::IsWindow(main_));
  EXPECT_TRUE(contacts.empty());
}

// A contact held by a close box when the display closes (its windows go with it) is not
// held in the next display: a tap there reaches its close box.
TEST_F(PointerInputTest, AHoldDoesNotOutliveTheDisplay) {
  const plat::Point box = CloseBox();
  plat::PointerInput(7, box.x, box.y, PointerPhase::kDown, 0);  // held, never lifted
  // Calls the base versions only, so the sinks stay installed across the change of display.
  WindowTest::TearDown();
  WindowTest::SetUp();
  main_ = TopLevel(kMainStyle, 0, 0, kScreenWidth, kScreenHeight, u"main", kMainExStyle);
  ASSERT_NE(main_, plat::kNoHandle);
  Tap(0, box, box);
  Pump();
  EXPECT_FALSE(plat::IsWindow(main_));
  EXPECT_TRUE(contacts.empty());
}

TEST_F(PointerInputTest, OtherContactsGoToTheSinkInScreenPixels) {
  const plat::Point box = CloseBox();
  plat::PointerInput(3, 50, 60, PointerPhase::kDown, 0);
  plat::PointerInput(4, box.x, box.y, PointerPhase::kDown, 0);  // held by the close box
  plat::PointerInput(3, 55, 65, PointerPhase::kMove, 0);
  plat::PointerInput(3, 10, 12, PointerPhase::kUp, 0);  // on the caption: still a contact
  plat::PointerInput(4, 100, 100, PointerPhase::kCancel, 0);
  // Contact 3 gives down, move and up; contact 4's down and cancel are both withheld, so five
  // inputs leave three records.
  ASSERT_EQ(contacts.size(), 3u);
  EXPECT_EQ(contacts[0].id, 3);
  EXPECT_EQ(contacts[0].x, 50);
  EXPECT_EQ(contacts[0].y, 60);
  EXPECT_EQ(contacts[1].phase, PointerPhase::kMove);
  EXPECT_EQ(contacts[2].phase, PointerPhase::kUp);
  EXPECT_EQ(contacts[2].x, 10);
  Pump();
  EXPECT_TRUE(plat::IsWindow(main_));
}

TEST_F(PointerInputTest, CloseAllAndSignalsCloseEveryTopLevelWindow) {
  // Style 0 lacks the visible flag, so this also covers closing a window that isn't shown.
  const plat::Hwnd second = TopLevel(0, 0, 0, 50, 50, u"second");
  plat::RequestCloseAll();
  Pump();
  EXPECT_FALSE(plat::IsWindow(main_));
  EXPECT_FALSE(plat::IsWindow(second));

  plat::InstallCloseOnSignals();
  const plat::Hwnd third = TopLevel(0, 0, 0, 50, 50, u"third");
  ASSERT_EQ(raise(SIGTERM), 0);
  plat::Msg msg{};
  // Takes the message directly instead of calling Pump, so that its target and type can be checked
  // before it is dispatched.
  ASSERT_EQ(plat::GetMessage(&msg, plat::kNoHandle, 0, 0), 1);  // waits for the signal's turn
  EXPECT_EQ(msg.window, third);
  EXPECT_EQ(msg.message, plat::kWmClose);
  plat::DispatchMessage(&msg);
  EXPECT_FALSE(plat::IsWindow(third));
}

std::vector<std::uint32_t> released;
bool Release(std::uint32_t handle) {
  released.push_back(handle);
  return true;
}

TEST_F(PointerInputTest, DefaultProcessingReleasesGestureHandlesAndAnswersZero) {
  released.clear();
  plat::SetGestureReleaser(&Release);
  EXPECT_EQ(plat::DefWindowProc(main_, plat::kWmGesture, 0, 0x70000005), 0);
  EXPECT_EQ(plat::DefWindowProc(main_, plat::kWmCommand, 1, 2), 0);
  EXPECT_EQ(plat::DefWindowProc(main_, plat::kWmApp, 0, 0), 0);
  // Reset before the fixture ends, as TearDown doesn't clear the releaser.
  plat::SetGestureReleaser(nullptr);
  // Exactly one entry: the gesture's lParam was released, while the command's lParam of 2 was not
  // taken for a handle.
  EXPECT_EQ(released, std::vector<std::uint32_t>{0x70000005});
  EXPECT_TRUE(plat::IsWindow(main_));
}

}  // namespace
}  // namespace window_test
