#include <poll.h>

#include "platform/base/stop_request.h"
#include "platform/queue/queue_fixture.h"

namespace {

using namespace queue_test;
using plat::Handle;

TEST(QueueCreate, RefusesBadOptions) {
  testing_support::TestDirs dirs;
  struct Case {
    const char* what;
    plat::QueueOptions options;
    const char16_t* name;
  };
  // The fields are record size, flags, capacity, largest message and read access, and each row
  // spoils one aspect of a valid call. In the "too large" row the product 0x10000 * 0x10000 is
  // 2^32, which would wrap to 0 in 32 bits.
  const Case cases[] = {
      {"record size", {19, 0, 20, 704, 1}, u"Q"},
      {"no capacity", {20, 0, 0, 704, 1}, u"Q"},
      {"no message size", {20, 0, 20, 0, 1}, u"Q"},
      {"too large", {20, 0, 0x10000, 0x10000, 1}, u"Q"},
      {"no name", {20, 0, 20, 704, 1}, nullptr},
      {"empty name", {20, 0, 20, 704, 1}, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::CreateMsgQueue(c.name, &c.options), plat::kNoHandle) << c.what;
    EXPECT_EQ(plat::GetLastError(), plat::kErrorInvalidParameter) << c.what;
  }
  EXPECT_EQ(plat::CreateMsgQueue(u"Q", nullptr), plat::kNoHandle);
}

TEST_F(QueueTest, SecondHandleReports183AndMustAgreeOnTheSizes) {
  Handle again = Open(1);
  ASSERT_NE(again, plat::kNoHandle);
  // Here a valid handle comes with an error code: the call succeeded by joining the existing
  // queue. The code has to be read before another platform call can replace it.
  EXPECT_EQ(plat::GetLastError(), plat::kErrorAlreadyExists);
  plat::CloseHandle(again);
  // Each set is off by one in a single size: capacity 19 against 20, then message size 705 against
  // 704.
  for (plat::QueueOptions o : {Options(1, 19), Options(0, 20, 705)}) {
    EXPECT_EQ(plat::CreateMsgQueue(u"TouchInput", &o), plat::kNoHandle);
    EXPECT_EQ(plat::GetLastError(), plat::kErrorInvalidParameter);
  }
  // With the fault armed even matching options are refused. TearDown resets it, so later tests are
  // not affected.
  plat::FaultArm(plat::FaultOp::kQueueCreate, 1);
  EXPECT_EQ(Open(1), plat::kNoHandle);
}

TEST_F(QueueTest, HoldsExactlyTwentyMessagesOf704Bytes) {
  for (std::uint32_t i = 0; i < kCapacity; ++i) ASSERT_TRUE(Write(Message(i, kMaxMessage))) << i;
  EXPECT_EQ(plat::MsgQueueCount(reader_), kCapacity);
  // A single byte is refused as well, so the limit is the number of messages.
  EXPECT_FALSE(Write(Message(99, 1)));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorTimeout);
  std::vector<unsigned char> m;
  for (std::uint32_t i = 0; i < kCapacity; ++i) {
    ASSERT_TRUE(Read(&m));
    EXPECT_EQ(m, Message(i, kMaxMessage)) << i;
  }
  EXPECT_FALSE(Read(&m));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorTimeout);
}

TEST_F(QueueTest, KeepsMessageBoundaries) {
  const std::uint32_t lengths[] = {0, 1, 44, 45, 703, 704, 0, 88};
  std::uint32_t tag = 0;
  // Three laps around the ring, so slots are reused with other lengths.
  for (int lap = 0; lap < 3; ++lap) {
    for (std::uint32_t length : lengths) ASSERT_TRUE(Write(Message(tag++, length)));
    // Steps back over the 8 tags just written so that the reads can rebuild the same messages. The
    // reads advance it again, so the laps start at tags 0, 8 and 16 and a leftover from an earlier
    // lap would not match.
    tag -= std::size(lengths);
    std::vector<unsigned char> m;
    for (std::uint32_t length : lengths) {
      ASSERT_TRUE(Read(&m));
      EXPECT_EQ(m, Message(tag++, length)) << "length " << length;
    }
  }
}

TEST_F(QueueTest, RefusesTooLargeMessagesAndTooSmallBuffers) {
  EXPECT_FALSE(Write(Message(1, kMaxMessage + 1)));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorInsufficientBuffer);
  EXPECT_EQ(plat::MsgQueueCount(reader_), 0u) << "nothing of a refused message is queued";

  ASSERT_TRUE(Write(Message(2, 100)));
  ASSERT_TRUE(Write(Message(3, 10)));
  unsigned char small[50];
  std::uint32_t got = 0;
  // A failed read still reports the full length, 100, and takes the message off the queue: the
  // next read returns message 3, not message 2 again.
  EXPECT_FALSE(plat::ReadMsgQueue(reader_, small, sizeof small, &got, 0, nullptr));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorInsufficientBuffer);
  EXPECT_EQ(got, 100u);
  std::vector<unsigned char> m;
  ASSERT_TRUE(Read(&m));
  EXPECT_EQ(m, Message(3, 10)) << "the next message is intact";
}

TEST_F(QueueTest, HandlesAreOneSided) {
  std::uint32_t got;
  unsigned char b[8];
  EXPECT_FALSE(plat::ReadMsgQueue(writer_, b, sizeof b, &got, 0, nullptr));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorAccessDenied);
  EXPECT_FALSE(plat::WriteMsgQueue(reader_, b, sizeof b, 0, 0));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorAccessDenied);
  // An event is a valid handle of the wrong kind and gives kErrorInvalidHandle, whereas the wrong
  // side of a queue gives kErrorAccessDenied.
  Handle ev = plat::CreateEvent(nullptr, true, true);
  EXPECT_FALSE(plat::ReadMsgQueue(ev, b, sizeof b, &got, 0, nullptr));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorInvalidHandle);
  plat::CloseHandle(ev);
  // The queue is empty here, so free space does not signal the writer's handle.
  EXPECT_EQ(plat::WaitForSingleObject(writer_, 0), plat::kWaitTimeout);
}

// The reader's handle polls readable exactly while messages wait: both through the
// wait and through its descriptor, which must never hold a stale signal.
TEST_F(QueueTest, HandleIsSignalledExactlyWhileMessagesWait) {
  int fd = plat::GetWaitable(reader_)->PollFd();
  auto readable = [fd] {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
  };
  std::vector<unsigned char> m;
  EXPECT_FALSE(Signalled());
  EXPECT_FALSE(readable());
  // The second round shows that the signal comes back after the queue has been drained. The first
  // message has no bytes, so the signal must follow the number of messages, not their size.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Write(Message(1, 0)));
    EXPECT_TRUE(readable());
    ASSERT_TRUE(Write(Message(2, 44)));
    EXPECT_TRUE(Signalled());
    EXPECT_TRUE(Signalled()) << "a wait does not consume a message";
    ASSERT_TRUE(Read(&m));
    EXPECT_TRUE(Signalled());
    EXPECT_TRUE(readable());
    ASSERT_TRUE(Read(&m));
    EXPECT_FALSE(Signalled());
    EXPECT_FALSE(readable());
  }
}

// Passes the result of the write out as the thread's exit code. `arg` points at the fixture's
// handle, which must stay open until the thread ends.
std::uint32_t WriteOneAfterFull(void* arg) {
  auto* writer = static_cast<Handle*>(arg);
  auto m = Message(77, 12);
  return plat::WriteMsgQueue(*writer, m.data(), 12, plat::kInfinite, 0) ? 1 : 0;
}

TEST_F(QueueTest, FullQueueMakesTheWriterWaitThenFailWithoutLoss) {
  for (std::uint32_t i = 0; i < kCapacity; ++i) ASSERT_TRUE(Write(Message(i, 44)));
  EXPECT_FALSE(Write(Message(50, 44), 30));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorTimeout);
  EXPECT_EQ(plat::MsgQueueCount(reader_), kCapacity);

  // A writer waiting without a time-out goes on as soon as a slot is free.
  Handle thread = plat::CreateThread(WriteOneAfterFull, &writer_);
  ASSERT_NE(thread, plat::kNoHandle);
  std::vector<unsigned char> m;
  ASSERT_TRUE(Read(&m));
  EXPECT_EQ(m, Message(0, 44));
  // Waiting before draining any further proves that the one slot freed above was enough. Message
  // 77 was queued behind 1 to 19, so it is read last.
  ASSERT_EQ(plat::WaitForSingleObject(thread, 30000), plat::kWaitObject0);
  std::uint32_t code = 0;
  plat::GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 1u);
  plat::CloseHandle(thread);
  for (std::uint32_t i = 1; i < kCapacity; ++i) {
    ASSERT_TRUE(Read(&m));
    EXPECT_EQ(m, Message(i, 44)) << i;
  }
  ASSERT_TRUE(Read(&m));
  EXPECT_EQ(m, Message(77, 12));
}

// Asked to stop (SIGINT, SIGTERM), a writer waiting for room gives up, losing nothing.
TEST_F(QueueTest, AStopEndsAWriterWaitingForRoom) {
  for (std::uint32_t i = 0; i < kCapacity; ++i) ASSERT_TRUE(Write(Message(i, 44)));
  plat::RequestStop();
  const auto m = Message(50, 44);
  EXPECT_FALSE(plat::WriteMsgQueue(writer_, m.data(), 44, plat::kInfinite, 0));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorCancelled);
  plat::ClearStopRequest();
  EXPECT_EQ(plat::MsgQueueCount(reader_), kCapacity);
}

std::uint32_t WriteOne(void* arg) {
  auto m = Message(5, 5);
  return plat::WriteMsgQueue(*static_cast<Handle*>(arg), m.data(), 5, 0, 0) ? 1 : 0;
}

TEST_F(QueueTest, ReadsWaitUpToTheirTimeOut) {
  std::vector<unsigned char> m;
  EXPECT_FALSE(Read(&m, 20));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorTimeout);
  Handle thread = plat::CreateThread(WriteOne, &writer_);
  // Passes whether the thread writes before or after this read starts to wait. The queue is empty,
  // so the thread's zero time-out is enough.
  ASSERT_TRUE(Read(&m, plat::kInfinite));
  EXPECT_EQ(m, Message(5, 5));
  plat::WaitForSingleObject(thread, 30000);
  plat::CloseHandle(thread);
}

TEST_F(QueueTest, LastHolderEndsTheQueue) {
  ASSERT_TRUE(Write(Message(1, 4)));
  Handle extra = Open(1);
  plat::CloseHandle(reader_);
  plat::CloseHandle(writer_);
  EXPECT_EQ(plat::MsgQueueCount(extra), 1u) << "still held: the message stays";
  plat::CloseHandle(extra);
  reader_ = Open(1);
  // kErrorSuccess instead of kErrorAlreadyExists tells that a new queue was made. It must be
  // checked before the writer is opened, since that call joins the queue and sets the code again.
  EXPECT_EQ(plat::GetLastError(), plat::kErrorSuccess);
  writer_ = Open(0);
  EXPECT_EQ(plat::MsgQueueCount(reader_), 0u);
  EXPECT_FALSE(Signalled());
}

}  // namespace
