/*
 * Checks how waits on kernel handles pick a winner, consume it, time out, fail and stop. Most
 * tests share the fixture's three manual-reset events, which start unsignalled for each test and
 * stay set until something resets them. A zero time-out turns a wait into a plain look at the
 * current state, so most expectations need no timing. Where a second thread waits, its wait result
 * travels back as the thread's exit code, read only after the thread handle itself is signalled.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/error.h"
#include "platform/base/stop_request.h"
#include "platform/kernel/kernel.h"
#include "support/test_env.h"

namespace {

using plat::Handle;

class KernelWait : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) manual_.push_back(plat::CreateEvent(nullptr, true, false));
  }
  void TearDown() override {
    for (Handle h : manual_) plat::CloseHandle(h);
  }
  testing_support::TestDirs dirs_;
  std::vector<Handle> manual_;
};

// The winner depends on the position in the handle array, not on the order of the SetEvent calls:
// the set {2, 0} signals index 2 first, yet the wait returns k0.
TEST_F(KernelWait, LowestSignalledHandleWins) {
  struct Case {
    std::vector<int> set;
    std::uint32_t expected;
  };
  constexpr std::uint32_t k0 = plat::kWaitObject0;
  const Case cases[] = {
      {{}, plat::kWaitTimeout}, {{0}, k0},        {{2}, k0 + 2}, {{1, 2}, k0 + 1}, {{2, 0}, k0},
      {{0, 1, 2}, k0},          {{2, 1}, k0 + 1},
  };
  for (const Case& c : cases) {
    // A successful wait leaves a manual-reset event signalled, so without this reset the events of
    // one case would win in the next.
    for (Handle h : manual_) plat::ResetEvent(h);
    for (int i : c.set) plat::SetEvent(manual_[i]);
    EXPECT_EQ(plat::WaitForMultipleObjects(3, manual_.data(), false, 0), c.expected)
        << "signalled count " << c.set.size();
  }
}

// Both events start signalled. The first wait takes and resets index 0 only, which leaves index 1
// for the second wait and nothing for the third.
TEST_F(KernelWait, OnlyTheChosenAutoResetEventIsConsumed) {
  Handle autos[2] = {plat::CreateEvent(nullptr, false, true),
                     plat::CreateEvent(nullptr, false, true)};
  EXPECT_EQ(plat::WaitForMultipleObjects(2, autos, false, 0), plat::kWaitObject0);
  EXPECT_EQ(plat::WaitForMultipleObjects(2, autos, false, 0), plat::kWaitObject0 + 1);
  EXPECT_EQ(plat::WaitForMultipleObjects(2, autos, false, 0), plat::kWaitTimeout);
  plat::CloseHandle(autos[0]);
  plat::CloseHandle(autos[1]);
}

TEST_F(KernelWait, TimesOutWhenNothingIsSignalled) {
  EXPECT_EQ(plat::WaitForSingleObject(manual_[0], 0), plat::kWaitTimeout);
  EXPECT_EQ(plat::WaitForMultipleObjects(3, manual_.data(), false, 15), plat::kWaitTimeout);
}

TEST_F(KernelWait, BadArgumentsFail) {
  Handle many[plat::kMaxWaitHandles + 1];
  // The same handle fills every slot, so duplicates are allowed and only the count differs between
  // the refused call and the accepted one with kMaxWaitHandles.
  for (Handle& h : many) h = manual_[0];
  plat::SetEvent(manual_[0]);
  EXPECT_EQ(plat::WaitForMultipleObjects(0, manual_.data(), false, 0), plat::kWaitFailed);
  EXPECT_EQ(plat::WaitForMultipleObjects(plat::kMaxWaitHandles + 1, many, false, 0),
            plat::kWaitFailed);
  EXPECT_EQ(plat::WaitForMultipleObjects(plat::kMaxWaitHandles, many, false, 0),
            plat::kWaitObject0);
  // Waiting for all handles is refused outright: the result is a failure, not a time-out, although
  // two of the three events are unsignalled.
  EXPECT_EQ(plat::WaitForMultipleObjects(3, manual_.data(), true, 0), plat::kWaitFailed);
  // The first handle is signalled and would win alone; one unknown handle still fails the whole
  // call.
  Handle unknown[2] = {manual_[0], 0x40FFFFFF};
  EXPECT_EQ(plat::WaitForMultipleObjects(2, unknown, false, 0), plat::kWaitFailed);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorInvalidHandle);
  EXPECT_EQ(plat::WaitForSingleObject(plat::kNoHandle, 0), plat::kWaitFailed);
}

// A waitable of another family: readable descriptor, but signalled only when it says so.
class FakeWaitable : public plat::Waitable {
 public:
  explicit FakeWaitable(int fd) : fd_(fd) {}
  int PollFd() const override { return fd_; }
  bool IsSignalled() override { return signalled; }
  void Consume() override { ++consumed; }
  bool signalled = false;
  int consumed = 0;

 private:
  // Borrowed, not closed here: in the test below it belongs to manual_[1], which stays open until
  // TearDown.
  int fd_;
};

TEST_F(KernelWait, RegisteredWaitablesTakePartAndAreAskedBeforeWinning) {
  plat::SetEvent(manual_[1]);
  auto object = std::make_shared<FakeWaitable>(
      plat::GetWaitable(manual_[1])->PollFd());  // readable, like a spurious wake-up
  Handle fake = plat::AddWaitable(object);
  ASSERT_NE(fake, plat::kNoHandle);
  Handle both[2] = {fake, manual_[2]};
  // The descriptor polls readable, but IsSignalled() says no, so the wait must go on to its
  // time-out without calling Consume().
  EXPECT_EQ(plat::WaitForMultipleObjects(2, both, false, 0), plat::kWaitTimeout);
  object->signalled = true;
  EXPECT_EQ(plat::WaitForMultipleObjects(2, both, false, 0), plat::kWaitObject0);
  // One call over both waits: the timed-out wait consumed nothing and the winning one consumed
  // exactly once.
  EXPECT_EQ(object->consumed, 1);
  EXPECT_TRUE(plat::CloseHandle(fake));
  EXPECT_EQ(plat::GetWaitable(fake), nullptr);
}

// The argument points at the caller's Handle variable, which must outlive the thread.
std::uint32_t WaitThenReport(void* arg) {
  return plat::WaitForSingleObject(*static_cast<Handle*>(arg), 30000);
}

TEST_F(KernelWait, WakesWhenAnotherThreadSets) {
  Handle ev = plat::CreateEvent(nullptr, false, false);
  Handle thread = plat::CreateThread(WaitThenReport, &ev);
  ASSERT_NE(thread, plat::kNoHandle);
  // The set may come before the thread begins to wait. An auto-reset event stays signalled until a
  // wait takes it, so the wake-up is not lost in either order.
  plat::SetEvent(ev);
  ASSERT_EQ(plat::WaitForSingleObject(thread, 30000), plat::kWaitObject0);
  std::uint32_t code = 1;
  EXPECT_TRUE(plat::GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, plat::kWaitObject0);
  plat::CloseHandle(thread);
  plat::CloseHandle(ev);
}

}  // namespace

namespace {

// The event passed in is never set and the wait has no time-out, so only a stop can end it.
std::uint32_t WaitForeground(void* arg) {
  return plat::WaitForSingleObjectOrStop(*static_cast<Handle*>(arg), plat::kInfinite);
}

// A stop request (SIGINT, SIGTERM) ends the foreground waits, also on another thread,
// and only those; a handle signalled already still wins.
TEST_F(KernelWait, AStopEndsTheForegroundWaitsOnly) {
  plat::StopOnSignals();
  Handle event = manual_[0];
  Handle waiter = plat::CreateThread(WaitForeground, &event);
  ASSERT_NE(waiter, plat::kNoHandle);
  plat::RequestStop();
  // A plain wait made while the stop is pending: it must report the thread's end, not the stop.
  ASSERT_EQ(plat::WaitForSingleObject(waiter, 30000), plat::kWaitObject0);
  std::uint32_t code = 0;
  plat::GetExitCodeThread(waiter, &code);
  EXPECT_EQ(code, plat::kWaitStopped);
  plat::CloseHandle(waiter);

  // The request stays pending until cleared, so a wait that begins after it returns at once in
  // spite of kInfinite.
  EXPECT_EQ(plat::WaitForMultipleObjectsOrStop(3, manual_.data(), plat::kInfinite),
            plat::kWaitStopped);
  EXPECT_EQ(plat::WaitForSingleObject(manual_[1], 0), plat::kWaitTimeout) << "not a stop";
  plat::SetEvent(manual_[2]);
  EXPECT_EQ(plat::WaitForMultipleObjectsOrStop(3, manual_.data(), plat::kInfinite),
            plat::kWaitObject0 + 2);
  // The stop request outlives a single wait, so it is cleared before later foreground waits. With
  // event 2 reset as well, the time-out below shows that neither is left.
  plat::ClearStopRequest();
  plat::ResetEvent(manual_[2]);
  EXPECT_EQ(plat::WaitForSingleObjectOrStop(manual_[2], 0), plat::kWaitTimeout);
}

}  // namespace
