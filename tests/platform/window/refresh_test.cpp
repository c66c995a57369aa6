// The display refresh clock, refresh-paced wake-ups, and the program's pointer observer.
#include "platform/window/refresh.h"

#include "platform/window/loop_sources.h"
#include "platform/window/pointer_contacts.h"
#include "window_fixture.h"

namespace window_test {
namespace {

// Replaces the display clock with a number the tests set by hand, so refresh timing is checked
// without real waiting. A test requests a message for a refresh index, moves the clock, and lets
// FramesAfterTurn run one loop turn and count what arrived. One request is pending at a time, and
// TearDown cancels it and restores the clock. The last test uses the same fixture to check what a
// pointer observer sees.
constexpr std::uint32_t kFrame = plat::kWmApp + 0x44;
std::uint64_t fakeNowUs = 0;
std::uint64_t FakeClock() {
  return fakeNowUs;
}

class RefreshTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    plat::SetDisplayClockSource(FakeClock);
    window_ = TopLevel();
    ASSERT_NE(window_, plat::kNoHandle);
    Pump();
    // Forgets creation and the first paint, so counting starts from an idle window.
    received.clear();
  }
  void TearDown() override {
    // A request left waiting would otherwise outlive the test and its window.
    plat::CancelRefreshPost();
    plat::SetDisplayClockSource(nullptr);
    WindowTest::TearDown();
  }
  // One loop turn that runs the hooks without waiting, then what it posted.
  int FramesAfterTurn() {
    plat::RunLoopTurn(plat::CurrentQueue(), false);
    Pump();
    int frames = 0;
    for (const Received& r : received) frames += r.window == window_ && r.message == kFrame;
    received.clear();
    return frames;
  }
  plat::Hwnd window_ = plat::kNoHandle;
};

TEST_F(RefreshTest, HeadlessRefreshesAtSixtyHertz) {
  // One second divided by 60 is 16666.7 microseconds, rounded up. A full second therefore falls
  // just short of refresh 60: 60 * 16667 is 1000020, so 1000000 is still in refresh 59.
  EXPECT_EQ(plat::DisplayRefreshPeriodUs(), 16667u);
  EXPECT_EQ(plat::RefreshIndexAt(16666), 0u);
  EXPECT_EQ(plat::RefreshIndexAt(16667), 1u);
  EXPECT_EQ(plat::RefreshIndexAt(1'000'000), 59u);
}

TEST_F(RefreshTest, TheWakeUpComesOnceItsRefreshHasBegun) {
  fakeNowUs = 10 * 16667 + 100;  // in refresh 10
  plat::PostAtRefresh(window_, kFrame, 10);
  EXPECT_EQ(FramesAfterTurn(), 1);  // already begun: at once
  EXPECT_EQ(FramesAfterTurn(), 0);  // and only once

  plat::PostAtRefresh(window_, kFrame, 11);
  EXPECT_EQ(FramesAfterTurn(), 0);
  // Refresh 11 begins at 183337; one microsecond earlier nothing may be posted.
  fakeNowUs = 11 * 16667 - 1;
  EXPECT_EQ(FramesAfterTurn(), 0);
  fakeNowUs = 11 * 16667;
  EXPECT_EQ(FramesAfterTurn(), 1);
}

TEST_F(RefreshTest, ANewRequestReplacesTheWaitingOneAndACancelDropsIt) {
  // Set explicitly because the clock variable keeps its value from the test before.
  fakeNowUs = 0;
  plat::PostAtRefresh(window_, kFrame, 5);
  plat::PostAtRefresh(window_, kFrame, 3);
  fakeNowUs = 3 * 16667;
  EXPECT_EQ(FramesAfterTurn(), 1);
  // Now in refresh 6, past the 5 first asked for. A request that had been kept instead of replaced
  // would fire here.
  fakeNowUs = 6 * 16667;
  EXPECT_EQ(FramesAfterTurn(), 0);

  plat::PostAtRefresh(window_, kFrame, 7);
  plat::CancelRefreshPost();
  fakeNowUs = 8 * 16667;
  EXPECT_EQ(FramesAfterTurn(), 0);
}

// One observed event, kept so the order, position and phase can be checked after the observer is
// removed.
struct Observed {
  std::int32_t id, x, y;
  plat::PointerPhase phase;
};
// At file level because the observer callbacks are lambdas without captures.
std::vector<Observed> observed;
int observedFrames = 0;

TEST_F(RefreshTest, ThePointerObserverSeesTheGestureEnginesContactsButNotTheCloseBox) {
  observed.clear();
  observedFrames = 0;
  plat::SetPointerObserver(
      [](std::int32_t id, std::int32_t x, std::int32_t y, plat::PointerPhase phase, std::uint32_t,
         void*) {
        observed.push_back(Observed{id, x, y, phase});
      },
      [](void*) { ++observedFrames; }, nullptr);
  const plat::Hwnd main =
      TopLevel(kMainStyle, 0, 0, kScreenWidth, kScreenHeight, u"main", kMainExStyle);
  ASSERT_NE(main, plat::kNoHandle);
  plat::Rect frame{};
  plat::GetWindowRect(main, &frame);
  plat::PointerInput(3, 50, 60, plat::PointerPhase::kDown, 0);
  plat::PointerInput(4, frame.right - 8, 8, plat::PointerPhase::kDown, 0);  // the close box
  plat::PointerInput(3, 55, 65, plat::PointerPhase::kMove, 0);
  plat::PointerFrameEnd();
  // Removed before the release and the second frame end, so the checks below expect two events and
  // one frame.
  plat::SetPointerObserver(nullptr, nullptr, nullptr);
  plat::PointerInput(3, 56, 66, plat::PointerPhase::kUp, 0);
  plat::PointerFrameEnd();

  ASSERT_EQ(observed.size(), 2u);
  EXPECT_EQ(observed[0].id, 3);
  EXPECT_EQ(observed[0].phase, plat::PointerPhase::kDown);
  EXPECT_EQ(observed[1].x, 55);
  EXPECT_EQ(observed[1].phase, plat::PointerPhase::kMove);
  EXPECT_EQ(observedFrames, 1);
}

}  // namespace
}  // namespace window_test
