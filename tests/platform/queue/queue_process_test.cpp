// Queues shared with other processes: lifetime, writers killed at every step of a
// write, and a queue file damaged from outside.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include "platform/kernel/child_process.h"

#include "platform/queue/queue_fixture.h"
#include "platform/queue/queue_test_hooks.h"
#include "platform/queue/ring_check.h"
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
  EXPECT_FALSE(Signalled());
  EXPECT_FALSE(BellReadable()) << "the wait silenced the bell";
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

// Readers take no lock: one stopped between copying a message and taking it (moving
// head) has taken nothing. Killed there, the message waits for the next reader; overtaken
// there by another reader, it reads the next message instead, so each is read once.
plat::Handle g_overtaker = plat::kNoHandle;
std::vector<unsigned char> g_overtaken;

void KillReaderAtCopy(plat::QueueReadStep) {
  raise(SIGKILL);
}

void OvertakeAtCopy(plat::QueueReadStep) {
  plat::SetQueueReadHook(nullptr);  // the overtaking read runs through
  g_overtaken.assign(kMaxMessage, 0);
  std::uint32_t got = 0;
  if (!plat::ReadMsgQueue(g_overtaker, g_overtaken.data(), kMaxMessage, &got, 0, nullptr)) got = 0;
  g_overtaken.resize(got);
}

TEST_F(QueueProcess, AReaderStoppedBeforeTakingAMessageTakesNothing) {
  for (std::uint32_t i = 0; i < 2; ++i) ASSERT_TRUE(Write(Message(i, 44 + 660 * i)));

  ChildProcess child([](const std::function<void(char)>& report) {
    plat::QueueOptions o = Options(1);
    Handle r = plat::CreateMsgQueue(u"TouchInput", &o);
    report(r != plat::kNoHandle ? 'o' : 'x');
    plat::SetQueueReadHook(KillReaderAtCopy);
    unsigned char m[kMaxMessage];
    std::uint32_t got = 0;
    plat::ReadMsgQueue(r, m, sizeof m, &got, 0, nullptr);
    report('!');  // not reached: the hook ends the process
  });
  ASSERT_EQ(child.Next(), 'o');
  EXPECT_EQ(child.Next(), -1) << "the child died inside its read";
  ASSERT_TRUE(WIFSIGNALED(child.Reap()));
  EXPECT_EQ(plat::MsgQueueCount(reader_), 2u);
  EXPECT_TRUE(BellReadable());

  // Overtaken: a second reader handle reads while the first is between copy and take.
  g_overtaker = Open(1);
  ASSERT_NE(g_overtaker, plat::kNoHandle);
  plat::SetQueueReadHook(OvertakeAtCopy);
  std::vector<unsigned char> m;
  const bool read = Read(&m);
  plat::SetQueueReadHook(nullptr);
  plat::CloseHandle(g_overtaker);
  EXPECT_EQ(g_overtaken, Message(0, 44));
  ASSERT_TRUE(read);
  EXPECT_EQ(m, Message(1, 704)) << "the overtaken read copies again, the next message";
  EXPECT_FALSE(Read(&m));
  EXPECT_FALSE(Signalled());
  EXPECT_FALSE(BellReadable());
  // Writers see the slots as free.
  for (std::uint32_t i = 0; i < kCapacity; ++i) ASSERT_TRUE(Write(Message(i, 44)));
  EXPECT_FALSE(Write(Message(0, 44)));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorTimeout);
}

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
  std::string RingPath() const { return dirs_.runtime() + "/mq-TouchInput.ring"; }
  plat::RingHeader* header() { return static_cast<plat::RingHeader*>(map_); }
  // Publishes a message the way a peer that skips the doorbell would.
  void PublishWithoutBell(const std::vector<unsigned char>& m) {
    plat::RingGeometry g;
    ASSERT_TRUE(plat::RingGeometryFor(kCapacity, kMaxMessage, &g));
    std::uint32_t tail = header()->tail.load();
    plat::WriteSlot(map_, g, tail, m.data(), static_cast<std::uint32_t>(m.size()));
    header()->tail.store(tail + 1);
  }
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

bool BellReadableOn(Handle reader) {
  pollfd p{plat::GetWaitable(reader)->PollFd(), POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

// A ring file cut short (or grown) under running holders. Reads and writes that do not
// wait do not ask the file's size: one that touches a page the file lost is refused with
// kErrorInvalidData instead of ending the process with SIGBUS, and the handle stays
// refused. The count, and every wait, ask the size: any resize is refused there, and the
// reader's handle stops polling readable so that a wait on it sleeps. Run in a child, so
// that a SIGBUS shows as a failed case.
TEST_F(QueueDamaged, AResizedFileIsRefusedNeverFaults) {
  struct Case {
    const char* what;
    off_t size;      // new file size; -1: one byte more than the header says
    bool pagesLost;  // some slots lie beyond the new end of the file
  };
  const Case cases[] = {
      {"truncated to 0", 0, true},
      {"header only", static_cast<off_t>(plat::kRingHeaderSize), true},
      {"a page short", static_cast<off_t>(size_) - 4096, true},
      {"grown", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Write(Message(1, 44)));
    ChildProcess child([&](const std::function<void(char)>& report) {
      ASSERT_EQ(truncate(RingPath().c_str(), c.size < 0 ? size_ + 1 : c.size), 0);
      auto invalid = [] { return plat::GetLastError() == plat::kErrorInvalidData; };
      // Through every slot: from the first refusal on, everything is refused.
      std::vector<unsigned char> m;
      bool refused = false, stayed = true;
      for (std::uint32_t i = 0; i < 2 * kCapacity; ++i) {
        const bool wrote = Write(Message(2, 44));
        if (!wrote && !invalid()) stayed = false;
        const bool read = Read(&m);
        if (!read && !invalid()) stayed = false;
        if (refused && (wrote || read)) stayed = false;
        refused = refused || !wrote || !read;
      }
      report(refused == c.pagesLost && stayed ? 'a' : 'x');
      // Each handle notices at its own count or wait.
      report(plat::MsgQueueCount(reader_) == 0 && plat::MsgQueueCount(writer_) == 0 ? 'c' : 'x');
      report(!Write(Message(3, 44)) && invalid() ? 'w' : 'x');
      report(!Read(&m, 10) && invalid() ? 'r' : 'x');
      report(!Signalled() && !BellReadableOn(reader_) ? 's' : 'x');
      _exit(0);
    });
    for (char expected : {'a', 'c', 'w', 'r', 's'}) EXPECT_EQ(child.Next(), expected);
    int status = child.Reap();
    EXPECT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
    // A fresh queue for the next case.
    TearDown();
    SetUp();
  }
}

// True when thread `tid` of this process is asleep in the kernel.
bool Sleeping(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::size_t end = line.rfind(')');  // the name may hold spaces
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}

// A peer that publishes without ringing the doorbell must not leave the reader asleep:
// the next writer rings because the bell is silent, and a reader waiting in a read or on
// its handle looks at the ring again after a bounded wait.
TEST_F(QueueDamaged, AMessagePublishedWithoutTheBellIsStillRead) {
  struct Case {
    const char* what;
    bool afterARead;  // the ring has been used: head and tail past 0
    bool publishWhileReading;
    bool onHandle;  // the reader waits on its handle, then reads (as the viewer's does)
  };
  const Case cases[] = {
      {"on a new ring, then a writer", false, false, false},
      {"on a used ring, then a writer", true, false, false},
      {"while the reader waits in a read", false, true, false},
      {"while the reader waits on its handle", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> m;
    if (c.afterARead) {
      ASSERT_TRUE(Write(Message(0, 44)));
      ASSERT_TRUE(Read(&m));
    }
    if (c.publishWhileReading) {
      std::atomic<pid_t> tid{0};
      std::vector<unsigned char> got;
      bool ok = false;
      Handle done = plat::CreateEvent(nullptr, true, false);
      std::thread reader([&] {
        tid = gettid();
        ok = c.onHandle
                 ? plat::WaitForSingleObject(reader_, plat::kInfinite) == plat::kWaitObject0 &&
                       Read(&got)
                 : Read(&got, plat::kInfinite);
        plat::SetEvent(done);
      });
      // Published once the reader sleeps in its wait, so that only a second look finds it.
      while (tid == 0 || !Sleeping(tid)) std::this_thread::yield();
      PublishWithoutBell(Message(5, 44));
      bool woke =
          plat::WaitForSingleObject(done, ChildProcess::kSafetyTimeoutMs) == plat::kWaitObject0;
      EXPECT_TRUE(woke) << "the reader still sleeps";
      if (!woke) {
        char ring = 1;  // let it go
        EXPECT_EQ(write(plat::GetWaitable(reader_)->PollFd(), &ring, 1), 1);
      }
      reader.join();
      plat::CloseHandle(done);
      EXPECT_TRUE(ok);
      EXPECT_EQ(got, Message(5, 44));
      continue;
    }
    PublishWithoutBell(Message(5, 44));
    ASSERT_TRUE(Write(Message(6, 88)));
    EXPECT_TRUE(BellReadableOn(reader_));
    EXPECT_TRUE(Signalled());
    ASSERT_TRUE(Read(&m));
    EXPECT_EQ(m, Message(5, 44));
    ASSERT_TRUE(Read(&m));
    EXPECT_EQ(m, Message(6, 88));
    EXPECT_FALSE(Signalled());
    EXPECT_FALSE(BellReadableOn(reader_));
  }
}

}  // namespace
