// The TouchReader thread moving "TouchInput" messages into the PacketQueue, with a real
// named queue and a real thread.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/lift_seen.h"
#include "platform/base/debug.h"
#include "platform/base/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/queue/message_queue.h"
#include "support/test_env.h"
#include "support/touch_point_builder.h"
#include "touch/packet_queue.h"

namespace {

constexpr plat::QueueOptions kReaderOptions = {20, 0, kTouchQueueCapacity, kTouchMessageMax,
                                               kTouchQueueReadAccess};
constexpr plat::QueueOptions kWriterOptions = {20, 0, kTouchQueueCapacity, kTouchMessageMax,
                                               kTouchQueueWriteAccess};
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
    reader_.touchQueue = plat::CreateMsgQueue(kTouchQueueNameW.text, &kReaderOptions);
    ASSERT_NE(reader_.touchQueue, plat::kNoHandle);
    writer_ = plat::CreateMsgQueue(kTouchQueueNameW.text, &kWriterOptions);
    ASSERT_NE(writer_, plat::kNoHandle);
    reader_.stopEvent = plat::CreateEvent(nullptr, false, false);
    ASSERT_NE(reader_.stopEvent, plat::kNoHandle);
  }
  void TearDown() override {
    Stop();
    plat::CloseHandle(reader_.stopEvent);
    plat::CloseHandle(writer_);
    plat::CloseHandle(reader_.touchQueue);
    plat::FaultReset();
  }
  void Start() {
    thread_ = plat::CreateThread(TouchReader, &reader_);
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
      if (!WaitFor([&] { return packets_.Count() >= 1; }, std::chrono::milliseconds(20))) continue;
      std::uint32_t id;
      {
        const PacketQueue::Guard guard(packets_.Lock());
        id = packets_.Front()->packet.records[0].dwID;
      }
      ASSERT_GE(id, kProbe) << "a message sent before the start became a packet";
      ASSERT_TRUE(WaitForPackets(probe - (id - kProbe) + 1));
      packets_.Discard();
      return;
    }
  }
  void Stop() {
    if (thread_ == plat::kNoHandle) return;
    plat::SetEvent(reader_.stopEvent);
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
  std::uint32_t Dropped() const { return packets_.Dropped(); }
  bool WaitForPackets(std::uint32_t n) {
    return WaitFor([&] { return packets_.Count() >= n; });
  }
  // The front packet, taken out under the lock; *sequence (when given) its message number.
  std::vector<TouchPoint> TakeFront(std::uint32_t* count, std::uint32_t* sequence = nullptr) {
    const PacketQueue::Guard guard(packets_.Lock());
    const QueuedPacket* front = packets_.Front();
    std::vector<TouchPoint> points;
    *count = 0xFFFFFFFF;
    if (front) {
      *count = front->packet.count;
      if (sequence) *sequence = front->sequence;
      points.assign(front->packet.records, front->packet.records + kMaxTouchPoints);
      packets_.PopFront();
    }
    return points;
  }

  PacketQueue packets_;
  LiftSeen liftSeen_;
  LiveWake wake_;
  TouchReaderContext reader_{plat::kNoHandle, plat::kNoHandle, &packets_, &liftSeen_, &wake_};
  plat::Handle writer_ = plat::kNoHandle;
  plat::Handle thread_ = plat::kNoHandle;
};

TEST_F(ReaderTest, MessagesWaitingAtStartAreDropped) {
  for (std::uint32_t i = 0; i < 3; ++i) Send(Points(1, 100 + i));
  StartPastDrain();  // fails if any of the three came out as a packet
  Send(Points(2, 7));
  ASSERT_TRUE(WaitForPackets(1));
  Stop();
  EXPECT_EQ(packets_.Count(), 1u);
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
  EXPECT_FALSE(liftSeen_.Seen());
  std::vector<TouchPoint> lift = Points(3, 1, kTouchFlagMove);
  lift[2].dwFlags = kTouchFlagUp;
  Send(lift);
  ASSERT_TRUE(WaitForPackets(2));
  packets_.Discard();
  EXPECT_TRUE(liftSeen_.Seen());  // stays set after the packet is gone
  EXPECT_EQ(packets_.Count(), 0u);
}

TEST_F(ReaderTest, StopMovesEveryWaitingMessageFirst) {
  std::vector<std::uint32_t> written;
  StartPastDrain();
  // While the test holds the lock the reader cannot append: messages pile up.
  {
    const PacketQueue::Guard guard(packets_.Lock());
    for (std::uint32_t i = 0; i < 20; ++i) {
      Send(Points(1, i));
      written.push_back(plat::MsgQueueWriteCount(writer_));
    }
    plat::SetEvent(reader_.stopEvent);
  }
  ASSERT_EQ(plat::WaitForSingleObject(thread_, kJoinMs), plat::kWaitObject0);
  plat::CloseHandle(thread_);
  thread_ = plat::kNoHandle;
  EXPECT_EQ(packets_.Count(), 20u);
  EXPECT_EQ(plat::MsgQueueCount(reader_.touchQueue), 0u);
  // Each packet carries the number its writer saw for its message.
  for (std::uint32_t i = 0; i < 20; ++i) {
    std::uint32_t count;
    std::uint32_t sequence = 0;
    EXPECT_EQ(TakeFront(&count, &sequence)[0].dwID, i);
    EXPECT_EQ(sequence, written[i]) << i;
  }
  EXPECT_EQ(written[19] - written[0], 19u);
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
  EXPECT_EQ(packets_.Count(), kPacketQueueBound);
  // Each thousandth, then the whole count when the reader ends.
  EXPECT_EQ(debug,
            "TouchReader: 1000 raw touch packets dropped so far\n"
            "TouchReader: 1005 raw touch packets dropped so far\n");
  EXPECT_TRUE(liftSeen_.Seen());  // set by the first packet, which was dropped
  std::uint32_t count;
  EXPECT_EQ(TakeFront(&count)[0].dwID, total - kPacketQueueBound);
}

// The packets live in the queue from its construction: with every allocation failing the
// reader still loses nothing.
TEST_F(PacketQueueTest, TheReaderAllocatesNothingPerPacket) {
  StartPastDrain();
  plat::FaultArm(plat::FaultOp::kAlloc);
  for (std::uint32_t i = 1; i <= 3; ++i) Send(Points(2, 10 * i));
  ASSERT_TRUE(WaitForPackets(3));
  Stop();
  plat::FaultDisarm(plat::FaultOp::kAlloc);
  EXPECT_EQ(Dropped(), 0u);
  for (std::uint32_t i = 1; i <= 3; ++i) {
    std::uint32_t count;
    EXPECT_EQ(TakeFront(&count)[1].dwID, 10 * i + 1);
    EXPECT_EQ(count, 2u);
  }
}

TEST_F(PacketQueueTest, DiscardEmptiesTheQueueAndCopesWithEmpty) {
  packets_.Discard();  // empty: only the lock
  EXPECT_EQ(packets_.Count(), 0u);
  StartPastDrain();
  for (std::uint32_t i = 0; i < 5; ++i) Send(Points(1, i));
  ASSERT_TRUE(WaitForPackets(5));
  packets_.Discard();
  EXPECT_EQ(packets_.Count(), 0u);
  std::uint32_t count;
  TakeFront(&count);
  EXPECT_EQ(count, 0xFFFFFFFFu);  // nothing left to take
  Send(Points(1, 9));             // the ring starts again after a discard
  ASSERT_TRUE(WaitForPackets(1));
  EXPECT_EQ(TakeFront(&count)[0].dwID, 9u);
}

// Wrapping around the ring keeps the order and leaves no records of older packets behind.
TEST(PacketRingTest, KeepsOrderAcrossTheWrapAndZeroesBehindShortPackets) {
  auto queue = std::make_unique<PacketQueue>();
  const PacketQueue::Guard guard(queue->Lock());
  const std::vector<TouchPoint> full = Points(kMaxTouchPoints, 100);
  for (std::uint32_t round = 0; round < 3; ++round) {
    for (std::uint32_t i = 0; i < kPacketQueueBound - 1; ++i) {
      queue->Append(full.data(), i % 2 == 0 ? kMaxTouchPoints : 1, i, i + 1);
    }
    for (std::uint32_t i = 0; i < kPacketQueueBound - 1; ++i) {
      const QueuedPacket* front = queue->Front();
      ASSERT_NE(front, nullptr);
      ASSERT_EQ(front->sequence, i + 1u);
      ASSERT_EQ(front->readUs, i);
      ASSERT_EQ(front->packet.count, i % 2 == 0 ? kMaxTouchPoints : 1u);
      ASSERT_EQ(front->packet.records[kMaxTouchPoints - 1].dwID,
                i % 2 == 0 ? 100u + kMaxTouchPoints - 1 : 0u);
      queue->PopFront();
    }
    EXPECT_EQ(queue->Front(), nullptr);
  }
  EXPECT_EQ(queue->Dropped(), 0u);
}

// Message numbers wrap at 32 bits; a wait is over once the number or a later one has
// come, and at once when it had already.
TEST(PacketRingTest, WaitingForAMessageNumberAcrossTheWrap) {
  struct Case {
    std::uint32_t appended, wanted;
    bool reached;
  } cases[] = {{5, 5, true},          {6, 5, true},           {4, 5, false},
               {0, 0xFFFFFFFF, true}, {0xFFFFFFFF, 0, false}, {0x80000005, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.appended << " for " << c.wanted);
    EXPECT_EQ(SequenceReached(c.appended, c.wanted), c.reached);
    auto queue = std::make_unique<PacketQueue>();
    EXPECT_FALSE(queue->WaitForSequence(c.wanted, 0)) << "nothing appended yet";
    TouchPoint point{};
    {
      const PacketQueue::Guard guard(queue->Lock());
      queue->Append(&point, 1, 0, c.appended);
    }
    queue->Discard();  // drained since: still reached
    EXPECT_EQ(queue->WaitForSequence(c.wanted, 0), c.reached);
    EXPECT_FALSE(queue->Waiting());
  }
}

TEST_F(ReaderTest, FailedWaitEndsTheThread) {
  plat::CloseHandle(reader_.stopEvent);
  reader_.stopEvent = plat::kNoHandle;  // an invalid handle makes the wait fail
  Start();
  ASSERT_EQ(plat::WaitForSingleObject(thread_, kJoinMs), plat::kWaitObject0);
  std::uint32_t code = 1;
  EXPECT_TRUE(plat::GetExitCodeThread(thread_, &code));
  EXPECT_EQ(code, 0u);
  plat::CloseHandle(thread_);
  thread_ = plat::kNoHandle;
}

}  // namespace
