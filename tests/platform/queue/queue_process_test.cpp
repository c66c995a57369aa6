// Queues shared with other processes: lifetime, writers killed at every step of a
// write, and a queue file damaged from outside.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/kernel/child_process.h"
#include "platform/queue/queue_fixture.h"
#include "platform/queue/queue_test_hooks.h"
#include "platform/queue/ring_layout.h"

namespace {

using namespace queue_test;
using plat::Handle;
using testing_support::ChildProcess;

class QueueProcess : public QueueTest {
 protected:
  bool BellReadable() {
    pollfd p{plat::GetWaitable(reader_)->PollFd(), POLLIN, 0};
    return poll(&p, 1, 0) == 1;
  }
};

TEST_F(QueueProcess, LivesWhileAKilledChildHeldIt) {
  plat::CloseHandle(reader_);
  plat::CloseHandle(writer_);
  reader_ = writer_ = plat::kNoHandle;
  ChildProcess child([](const std::function<void(char)>& report) {
    plat::QueueOptions o = Options(0);
    Handle w = plat::CreateMsgQueue(u"TouchInput", &o);
    bool ok = w != plat::kNoHandle && plat::GetLastError() == plat::kErrorSuccess;
    for (std::uint32_t i = 0; ok && i < 3; ++i) {
      auto m = Message(i, 44 * (i + 1));
      ok = plat::WriteMsgQueue(w, m.data(), static_cast<std::uint32_t>(m.size()), 0, 0);
    }
    report(ok ? 'w' : 'x');
  });
  ASSERT_EQ(child.Next(), 'w');
  reader_ = Open(1);
  ASSERT_NE(reader_, plat::kNoHandle);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorAlreadyExists);
  EXPECT_TRUE(WIFSIGNALED(child.Kill()));

  std::vector<unsigned char> m;
  for (std::uint32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(Signalled());
    ASSERT_TRUE(Read(&m));
    EXPECT_EQ(m, Message(i, 44 * (i + 1)));
  }
  EXPECT_FALSE(Signalled());
  plat::CloseHandle(reader_);

  // The last holder has gone: the next create makes a new, empty queue.
  reader_ = Open(1);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorSuccess);
  EXPECT_EQ(plat::MsgQueueCount(reader_), 0u);
  writer_ = Open(0);
}

struct KillCase {
  plat::QueueWriteStep step;
  std::uint32_t before;    // messages already waiting
  std::uint32_t expected;  // messages waiting after the killed write
};

void PrintTo(const KillCase& c, std::ostream* os) {
  *os << "step " << static_cast<int>(c.step) << ", " << c.before << " waiting";
}

class QueueWriterKilled : public QueueProcess, public ::testing::WithParamInterface<KillCase> {};

void KillSelfAt(plat::QueueWriteStep step);
plat::QueueWriteStep g_killStep;
void KillSelfAt(plat::QueueWriteStep step) {
  if (step == g_killStep) raise(SIGKILL);
}

TEST_P(QueueWriterKilled, RecoversAndLosesNothingPublished) {
  const KillCase c = GetParam();
  for (std::uint32_t i = 0; i < c.before; ++i) ASSERT_TRUE(Write(Message(i, 100)));
  g_killStep = c.step;
  ChildProcess child([](const std::function<void(char)>& report) {
    plat::QueueOptions o = Options(0);
    Handle w = plat::CreateMsgQueue(u"TouchInput", &o);
    report(w != plat::kNoHandle ? 'o' : 'x');
    plat::SetQueueWriteHook(KillSelfAt);
    auto m = Message(50, 704);
    plat::WriteMsgQueue(w, m.data(), 704, 0, 0);
    report('!');  // not reached: the hook ends the process
  });
  ASSERT_EQ(child.Next(), 'o');
  EXPECT_EQ(child.Next(), -1) << "the child died inside its write";
  int status = child.Reap();
  ASSERT_TRUE(WIFSIGNALED(status));

  // The first lock after the death repairs the queue; the wait must neither spin on a
  // stale bell nor miss a published message.
  EXPECT_EQ(Signalled(), c.expected > 0);
  EXPECT_EQ(BellReadable(), c.expected > 0);
  EXPECT_EQ(plat::MsgQueueCount(reader_), c.expected);
  std::vector<unsigned char> m;
  for (std::uint32_t i = 0; i < c.before; ++i) {
    ASSERT_TRUE(Read(&m));
    EXPECT_EQ(m, Message(i, 100));
  }
  if (c.expected > c.before) {
    ASSERT_TRUE(Read(&m));
    EXPECT_EQ(m, Message(50, 704));
  }
  EXPECT_FALSE(Read(&m));
  EXPECT_FALSE(BellReadable());
  // The lock works again for everyone.
  ASSERT_TRUE(Write(Message(9, 9), 1000));
  ASSERT_TRUE(Read(&m, 1000));
  EXPECT_EQ(m, Message(9, 9));
}

INSTANTIATE_TEST_SUITE_P(Steps, QueueWriterKilled,
                         ::testing::Values(KillCase{plat::QueueWriteStep::kCopied, 0, 0},
                                           KillCase{plat::QueueWriteStep::kBellRung, 0, 0},
                                           KillCase{plat::QueueWriteStep::kPublished, 0, 1},
                                           KillCase{plat::QueueWriteStep::kCopied, 2, 2},
                                           KillCase{plat::QueueWriteStep::kBellRung, 2, 2},
                                           KillCase{plat::QueueWriteStep::kPublished, 2, 3}));

// The ring file as another process of the user could leave it.
class QueueDamaged : public QueueTest {
 protected:
  void SetUp() override {
    QueueTest::SetUp();
    int fd = open((dirs_.runtime() + "/mq-TouchInput.ring").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    size_ = static_cast<std::size_t>(lseek(fd, 0, SEEK_END));
    map_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(map_, MAP_FAILED);
  }
  void TearDown() override {
    munmap(map_, size_);
    QueueTest::TearDown();
  }
  plat::RingHeader* header() { return static_cast<plat::RingHeader*>(map_); }
  plat::SlotHeader* slot(std::uint32_t i) {
    return reinterpret_cast<plat::SlotHeader*>(static_cast<unsigned char*>(map_) +
                                               plat::kRingHeaderSize + i * header()->slotSize);
  }
  void* map_ = nullptr;
  std::size_t size_ = 0;
};

TEST_F(QueueDamaged, ADamagedHeaderIsNotOpened) {
  header()->capacity = 0x7FFFFFFF;
  EXPECT_EQ(Open(1), plat::kNoHandle);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorInvalidData);
}

TEST_F(QueueDamaged, DamagedSlotsAndCountersAreDropped) {
  for (std::uint32_t i = 0; i < 4; ++i) ASSERT_TRUE(Write(Message(i, 44)));
  slot(1)->length = 5000;  // beyond the maximum: never copied
  std::vector<unsigned char> m;
  ASSERT_TRUE(Read(&m));
  EXPECT_EQ(m, Message(0, 44));
  EXPECT_FALSE(Read(&m));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorInvalidData);
  ASSERT_TRUE(Read(&m));
  EXPECT_EQ(m, Message(2, 44)) << "the damaged message is dropped, the next is intact";

  // A tail far beyond the capacity: the run of well-stamped messages is kept.
  header()->tail.store(header()->head.load() + 1000);
  EXPECT_EQ(plat::MsgQueueCount(reader_), kCapacity);
  ASSERT_TRUE(Write(Message(4, 44)));
  EXPECT_EQ(plat::MsgQueueCount(reader_), 2u);
  ASSERT_TRUE(Read(&m));
  EXPECT_EQ(m, Message(3, 44));
  ASSERT_TRUE(Read(&m));
  EXPECT_EQ(m, Message(4, 44));
  EXPECT_FALSE(Signalled());
}

}  // namespace
