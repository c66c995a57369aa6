// The TouchReader thread moving "TouchInput" messages into the PacketQueue, with a real
// named queue and a real thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/app_state.h"
#include "core/lift_seen.h"
#include "platform/base/debug.h"
#include "platform/base/fault.h"
#include "platform/base/memory.h"
#include "platform/kernel/kernel.h"
#include "platform/queue/message_queue.h"
#include "support/test_env.h"
#include "support/touch_point_builder.h"
#include "touch/packet_queue.h"

namespace {

constexpr plat::QueueOptions kReaderOptions = {20, 0, 20, 704, 1};
constexpr plat::QueueOptions kWriterOptions = {20, 0, 20, 704, 0};
constexpr std::uint32_t kJoinMs = 30000;

// Waits until `done` holds; the time-out is only a safety net.
template <typename F>
bool WaitFor(F done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

std::vector<TouchPoint> Points(std::size_t n, std::uint32_t firstId, std::uint32_t flags = 0) {
  std::vector<TouchPoint> points;
  for (std::size_t i = 0; i < n; ++i) {
    points.push_back(testing_support::Touch(firstId + static_cast<std::uint32_t>(i))
                         .At(static_cast<std::int32_t>(10 * i), 0)
                         .Flags(flags));
  }
  return points;
}

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DiscardPackets();
    PacketQueue.dropped.store(0);
    LiftSeenFlag.store(0);
    RawTouchQueue = plat::CreateMsgQueue(u"TouchInput", &kReaderOptions);
    ASSERT_NE(RawTouchQueue, plat::kNoHandle);
    writer_ = plat::CreateMsgQueue(u"TouchInput", &kWriterOptions);
    ASSERT_NE(writer_, plat::kNoHandle);
    StopEvent = plat::CreateEvent(nullptr, false, false);
    ASSERT_NE(StopEvent, plat::kNoHandle);
  }
  void TearDown() override {
    Stop();
    DiscardPackets();
    plat::CloseHandle(StopEvent);
    plat::CloseHandle(writer_);
    plat::CloseHandle(RawTouchQueue);
    RawTouchQueue = StopEvent = plat::kNoHandle;
    plat::FaultReset();
  }
  void Start() {
    thread_ = plat::CreateThread(TouchReader, nullptr);
    ASSERT_NE(thread_, plat::kNoHandle);
  }
  // Starts the reader and returns once its initial drain is over: probes are sent until
  // one comes out as a packet; every later probe does too, and all are then discarded.
  // The first packet must be a probe: the queue keeps its order, so a message sent before
  // the start that became a packet would come out ahead of every probe.
  void StartPastDrain() {
    Start();
    constexpr std::uint32_t kProbe = 0xF0000000;
    for (std::uint32_t probe = 0;; ++probe) {
      Send(Points(1, kProbe + probe));
      if (!WaitFor([&] { return PacketQueue.count.load() >= 1; }, std::chrono::milliseconds(20)))
        continue;
      plat::EnterCriticalSection(&PacketQueue.lock);
      const std::uint32_t id = PacketQueue.sentinel.next->packet->records[0].dwID;
      plat::LeaveCriticalSection(&PacketQueue.lock);
      ASSERT_GE(id, kProbe) << "a message sent before the start became a packet";
      ASSERT_TRUE(WaitForPackets(probe - (id - kProbe) + 1));
      DiscardPackets();
      return;
    }
  }
  void Stop() {
    if (thread_ == plat::kNoHandle) return;
    plat::SetEvent(StopEvent);
    EXPECT_EQ(plat::WaitForSingleObject(thread_, kJoinMs), plat::kWaitObject0);
    plat::CloseHandle(thread_);
    thread_ = plat::kNoHandle;
  }
  void Send(const void* data, std::uint32_t size) {
    ASSERT_TRUE(plat::WriteMsgQueue(writer_, data, size, kJoinMs, 0));
  }
  void Send(const std::vector<TouchPoint>& points) {
    Send(points.data(), static_cast<std::uint32_t>(points.size() * sizeof(TouchPoint)));
  }
  static std::uint32_t Dropped() { return PacketQueue.dropped.load(); }
  bool WaitForPackets(std::uint32_t n) {
    return WaitFor([&] { return PacketQueue.count.load() >= n; });
  }
  // The front packet, taken out under the lock.
  std::vector<TouchPoint> TakeFront(std::uint32_t* count) {
    plat::EnterCriticalSection(&PacketQueue.lock);
    TouchPacket* p = PopFrontPacket();
    plat::LeaveCriticalSection(&PacketQueue.lock);
    std::vector<TouchPoint> points;
    *count = 0xFFFFFFFF;
    if (p) {
      *count = p->count;
      points.assign(p->records, p->records + kMaxTouchPoints);
      plat::LocalFree(p);
    }
    return points;
  }

  plat::Handle writer_ = plat::kNoHandle;
  plat::Handle thread_ = plat::kNoHandle;
};

TEST_F(ReaderTest, MessagesWaitingAtStartAreDropped) {
  for (std::uint32_t i = 0; i < 3; ++i) Send(Points(1, 100 + i));
  StartPastDrain();  // fails if any of the three came out as a packet
  Send(Points(2, 7));
  ASSERT_TRUE(WaitForPackets(1));
  Stop();
  EXPECT_EQ(PacketQueue.count.load(), 1u);
  std::uint32_t count;
  const std::vector<TouchPoint> p = TakeFront(&count);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(p[0].dwID, 7u);
}

TEST_F(ReaderTest, MessageLengthGivesTheCount) {
  struct Case {
    std::uint32_t bytes;
    std::uint32_t count;
  } cases[] = {{44, 1}, {704, 16}, {88, 2}, {0, 0}, {45, 0}, {703, 0}};
  StartPastDrain();
  std::vector<TouchPoint> all = Points(16, 1);
  for (const Case& c : cases) Send(all.data(), c.bytes);
  ASSERT_TRUE(WaitForPackets(std::size(cases)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::uint32_t count;
    const std::vector<TouchPoint> p = TakeFront(&count);
    EXPECT_EQ(count, c.count);
    for (std::uint32_t i = 0; i < kMaxTouchPoints; ++i) {
      // The records behind the message stay zero.
      EXPECT_EQ(p[i].dwID, i < c.count ? i + 1 : 0u) << i;
    }
  }
}

TEST_F(ReaderTest, LiftSeenOnlyForTheUpFlag) {
  StartPastDrain();
  Send(Points(3, 1, kTouchFlagDown | kTouchFlagMove));
  ASSERT_TRUE(WaitForPackets(1));
  EXPECT_EQ(LiftSeenFlag.load(), 0u);
  std::vector<TouchPoint> lift = Points(3, 1, kTouchFlagMove);
  lift[2].dwFlags = kTouchFlagUp;
  Send(lift);
  ASSERT_TRUE(WaitForPackets(2));
  DiscardPackets();
  EXPECT_EQ(LiftSeenFlag.load(), 1u);  // stays set after the packet is gone
  EXPECT_EQ(PacketQueue.count.load(), 0u);
}

TEST_F(ReaderTest, StopMovesEveryWaitingMessageFirst) {
  StartPastDrain();
  // While the test holds the lock the reader cannot append: messages pile up.
  plat::EnterCriticalSection(&PacketQueue.lock);
  for (std::uint32_t i = 0; i < 20; ++i) Send(Points(1, i));
  plat::SetEvent(StopEvent);
  plat::LeaveCriticalSection(&PacketQueue.lock);
  ASSERT_EQ(plat::WaitForSingleObject(thread_, kJoinMs), plat::kWaitObject0);
  plat::CloseHandle(thread_);
  thread_ = plat::kNoHandle;
  EXPECT_EQ(PacketQueue.count.load(), 20u);
  EXPECT_EQ(plat::MsgQueueCount(RawTouchQueue), 0u);
  for (std::uint32_t i = 0; i < 20; ++i) {
    std::uint32_t count;
    EXPECT_EQ(TakeFront(&count)[0].dwID, i);
  }
}

using PacketQueueTest = ReaderTest;

TEST_F(PacketQueueTest, FullQueueDropsTheOldestAndReportsTheWholeCountAtTheEnd) {
  StartPastDrain();
  plat::DebugCaptureBegin();
  const std::uint32_t total = kPacketQueueBound + 1000 + 5;
  for (std::uint32_t i = 0; i < total; ++i) Send(Points(1, i, i == 0 ? kTouchFlagUp : 0));
  ASSERT_TRUE(WaitFor([&] { return Dropped() == total - kPacketQueueBound; }));
  Stop();
  const std::string debug = plat::DebugCaptureEnd();
  EXPECT_EQ(PacketQueue.count.load(), kPacketQueueBound);
  // Each thousandth, then the whole count when the reader ends.
  EXPECT_EQ(debug,
            "TouchReader: 1000 raw touch packets dropped so far\n"
            "TouchReader: 1005 raw touch packets dropped so far\n");
  EXPECT_EQ(LiftSeenFlag.load(), 1u);  // set by the first packet, which was dropped
  std::uint32_t count;
  EXPECT_EQ(TakeFront(&count)[0].dwID, total - kPacketQueueBound);
}

TEST_F(PacketQueueTest, PacketThatCannotBeAllocatedIsDroppedAndTheLockReleased) {
  StartPastDrain();
  Send(Points(1, 1));
  ASSERT_TRUE(WaitForPackets(1));
  plat::FaultArm(plat::FaultOp::kAlloc);
  Send(Points(1, 2));
  ASSERT_TRUE(WaitFor([&] { return Dropped() == 1; }));
  plat::FaultDisarm(plat::FaultOp::kAlloc);
  Send(Points(1, 3));
  ASSERT_TRUE(WaitForPackets(2));
  Stop();
  std::uint32_t count;
  EXPECT_EQ(TakeFront(&count)[0].dwID, 1u);
  EXPECT_EQ(TakeFront(&count)[0].dwID, 3u);
  EXPECT_EQ(PacketQueue.count.load(), 0u);
}

TEST_F(PacketQueueTest, DiscardEmptiesTheQueueInOrderAndCopesWithEmpty) {
  DiscardPackets();  // empty: only the lock
  EXPECT_EQ(PacketQueue.count.load(), 0u);
  StartPastDrain();
  for (std::uint32_t i = 0; i < 5; ++i) Send(Points(1, i));
  ASSERT_TRUE(WaitForPackets(5));
  DiscardPackets();
  EXPECT_EQ(PacketQueue.count.load(), 0u);
  EXPECT_EQ(PacketQueue.sentinel.next, &PacketQueue.sentinel);
  EXPECT_EQ(PacketQueue.sentinel.previous, &PacketQueue.sentinel);
  std::uint32_t count;
  TakeFront(&count);
  EXPECT_EQ(count, 0xFFFFFFFFu);  // nothing left to take
}

TEST_F(ReaderTest, FailedWaitEndsTheThread) {
  plat::CloseHandle(StopEvent);
  StopEvent = plat::kNoHandle;  // an invalid handle makes the wait fail
  Start();
  ASSERT_EQ(plat::WaitForSingleObject(thread_, kJoinMs), plat::kWaitObject0);
  std::uint32_t code = 1;
  EXPECT_TRUE(plat::GetExitCodeThread(thread_, &code));
  EXPECT_EQ(code, 0u);
  plat::CloseHandle(thread_);
  thread_ = plat::kNoHandle;
}

}  // namespace
