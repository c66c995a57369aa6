// Several writers (threads and a process) against one reader thread that waits the way
// the TouchReader does: nothing lost, nothing duplicated, order kept per writer.
#include <cstring>
#include <thread>
#include <vector>

#include "platform/kernel/child_process.h"
#include "platform/queue/queue_fixture.h"

namespace {

using namespace queue_test;
using plat::Handle;

constexpr std::uint32_t kWriters = 4;  // the last one is a process
constexpr std::uint32_t kPerWriter = 3000;

struct Stamp {
  std::uint32_t writer;
  std::uint32_t seq;
};

// Each message starts with its 8-byte stamp and ends with the low byte of `seq`. The shortest
// length is 12, so the end byte never overwrites the stamp. A failed write ends the loop, which
// the test then sees as too few messages from this writer.
void WriteAll(Handle w, std::uint32_t writer) {
  unsigned char m[kMaxMessage] = {};
  for (std::uint32_t seq = 0; seq < kPerWriter; ++seq) {
    Stamp s{writer, seq};
    std::memcpy(m, &s, sizeof s);
    std::uint32_t length = 12 + (seq % 17) * 41;  // varying lengths up to 668 bytes
    m[length - 1] = static_cast<unsigned char>(seq);
    if (!plat::WriteMsgQueue(w, m, length, plat::kInfinite, 0)) return;
  }
}

// There is no lock: the reader thread alone touches `seen` and `bad` until the test has waited for
// it to end.
struct ReaderState {
  Handle queue;
  Handle stop;
  std::vector<std::vector<std::uint32_t>> seen{kWriters};
  std::uint32_t bad = 0;
};

std::uint32_t ReadUntilStopped(void* arg) {
  auto* st = static_cast<ReaderState*>(arg);
  Handle both[2] = {st->queue, st->stop};
  unsigned char m[kMaxMessage];
  // When both handles are signalled the wait reports the lower index, so the queue wins over the
  // stop event. The loop ends only once the stop event is set and no message waits.
  while (plat::WaitForMultipleObjects(2, both, false, plat::kInfinite) == plat::kWaitObject0) {
    std::uint32_t got = 0;
    if (!plat::ReadMsgQueue(st->queue, m, sizeof m, &got, 0, nullptr) || got < sizeof(Stamp)) {
      ++st->bad;
      continue;
    }
    Stamp s;
    std::memcpy(&s, m, sizeof s);
    // The length is worked out again from the stamp: seq 20 gives 12 + 3 * 41 = 135. `writer` is
    // checked here because it indexes `seen` below.
    if (s.writer >= kWriters || got != 12 + (s.seq % 17) * 41 ||
        m[got - 1] != static_cast<unsigned char>(s.seq)) {
      ++st->bad;
      continue;
    }
    st->seen[s.writer].push_back(s.seq);
  }
  return 0;
}

TEST(QueueConcurrency, ManyWritersOneReaderNoLossNoDuplicates) {
  testing_support::TestDirs dirs;
  plat::QueueOptions ro = Options(1);
  ReaderState st{plat::CreateMsgQueue(u"TouchInput", &ro), plat::CreateEvent(nullptr, true, false)};
  ASSERT_NE(st.queue, plat::kNoHandle);

  // Fork before any thread of ours runs.
  Handle done = plat::CreateEvent(u"WriterDone", true, false);
  testing_support::ChildProcess child([](const std::function<void(char)>& report) {
    plat::QueueOptions wo = Options(0);
    Handle w = plat::CreateMsgQueue(u"TouchInput", &wo);
    Handle ended = plat::CreateEvent(u"WriterDone", true, false);
    WriteAll(w, kWriters - 1);
    plat::SetEvent(ended);
    report('d');
  });
  ASSERT_TRUE(child.started());

  Handle reader = plat::CreateThread(ReadUntilStopped, &st);
  std::vector<std::thread> writers;
  // Starts writers 0 to 2; number 3 is the child process.
  for (std::uint32_t i = 0; i + 1 < kWriters; ++i)
    writers.emplace_back([i] {
      plat::QueueOptions wo = Options(0);
      Handle w = plat::CreateMsgQueue(u"TouchInput", &wo);
      WriteAll(w, i);
      plat::CloseHandle(w);
    });
  for (auto& t : writers) t.join();
  EXPECT_EQ(plat::WaitForSingleObject(done, 60000), plat::kWaitObject0);
  // The stop event comes second: the reader empties the queue before it ends.
  plat::SetEvent(st.stop);
  ASSERT_EQ(plat::WaitForSingleObject(reader, 60000), plat::kWaitObject0);
  child.Release();

  EXPECT_EQ(st.bad, 0u);
  for (std::uint32_t w = 0; w < kWriters; ++w) {
    // The exact count together with seq i at position i rules out loss, duplicates and reordering
    // within a writer. Order between writers is not checked.
    ASSERT_EQ(st.seen[w].size(), kPerWriter) << "writer " << w;
    for (std::uint32_t i = 0; i < kPerWriter; ++i) ASSERT_EQ(st.seen[w][i], i) << "writer " << w;
  }
  plat::CloseHandle(reader);
  plat::CloseHandle(done);
  plat::CloseHandle(st.stop);
  plat::CloseHandle(st.queue);
}

}  // namespace
