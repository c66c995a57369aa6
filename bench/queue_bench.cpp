// Named-queue throughput: a writer process sends messages of 1, 4 or 16 contacts (44,
// 176, 704 bytes; "TouchInput" geometry, 20 slots of up to 704 bytes) to a reader thread
// that waits as the TouchReader does (wait for the queue or a stop event, then read every
// message waiting with time-out 0). Baselines in the same run, with the same messages:
// - a plain pipe, writer process to a reader thread on poll() that reads what waits;
// - the bare shared-memory ring (the same slots, head and tail, no lock, no doorbell, no
//   futex), both sides spinning: the ceiling of any design on this ring.
// Compare items_per_second per contact count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/kernel/kernel.h"
#include "platform/queue/message_queue.h"
#include "platform/queue/ring_check.h"
#include "platform/queue/ring_layout.h"

namespace {

constexpr std::uint32_t kCapacity = 20;
constexpr std::uint32_t kMaxMessage = 704;
constexpr std::uint32_t kContactBytes = 44;
constexpr std::uint32_t kBatch = 20000;  // messages per iteration

// A private namespace directory for the whole run.
class PrivateNamespace {
 public:
  PrivateNamespace() {
    char pattern[] = "/tmp/orvbench.XXXXXX";
    if (mkdtemp(pattern)) dir_ = pattern;
    setenv("ORVALIS_RUNTIME_DIR", dir_.c_str(), 1);
  }
  ~PrivateNamespace() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::string dir_;
};

std::uint32_t MessageBytes(const benchmark::State& state) {
  return static_cast<std::uint32_t>(state.range(0)) * kContactBytes;
}

void Report(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch *
                          MessageBytes(state));
}

// Runs `write` in a forked process and `read` (a thread procedure returning the
// messages received) in a new thread; false when a message was lost or the writer failed.
template <typename Writer>
bool RunPair(Writer write, plat::ThreadProc read, void* readerState, std::uint32_t* received) {
  pid_t child = fork();
  if (child == 0) _exit(write() ? 0 : 1);
  plat::Handle thread = plat::CreateThread(read, readerState);
  plat::WaitForSingleObject(thread, plat::kInfinite);
  plat::CloseHandle(thread);
  int status = 0;
  waitpid(child, &status, 0);
  return *received == kBatch && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

plat::QueueOptions Options(std::uint32_t readAccess) {
  return plat::QueueOptions{sizeof(plat::QueueOptions), 0, kCapacity, kMaxMessage, readAccess};
}

struct QueueReader {
  plat::Handle queue;
  plat::Handle stop;
  std::uint32_t received = 0;
};

std::uint32_t ReadQueue(void* arg) {
  auto* r = static_cast<QueueReader*>(arg);
  plat::Handle both[2] = {r->queue, r->stop};
  unsigned char buffer[kMaxMessage];
  while (r->received < kBatch &&
         plat::WaitForMultipleObjects(2, both, false, plat::kInfinite) == plat::kWaitObject0) {
    std::uint32_t got = 0;
    while (plat::ReadMsgQueue(r->queue, buffer, sizeof buffer, &got, 0, nullptr)) ++r->received;
  }
  return 0;
}

void BM_NamedQueue(benchmark::State& state) {
  PrivateNamespace ns;
  const std::uint32_t bytes = MessageBytes(state);
  plat::QueueOptions ro = Options(1);
  QueueReader reader{plat::CreateMsgQueue(u"TouchInput", &ro),
                     plat::CreateEvent(nullptr, true, false)};
  if (reader.queue == plat::kNoHandle) {
    state.SkipWithError("queue create failed");
    return;
  }
  for (auto _ : state) {
    reader.received = 0;
    auto write = [bytes] {
      plat::QueueOptions wo = Options(0);
      plat::Handle w = plat::CreateMsgQueue(u"TouchInput", &wo);
      unsigned char message[kMaxMessage] = {1};
      for (std::uint32_t i = 0; i < kBatch; ++i)
        if (!plat::WriteMsgQueue(w, message, bytes, plat::kInfinite, 0)) return false;
      return true;
    };
    if (!RunPair(write, ReadQueue, &reader, &reader.received)) state.SkipWithError("messages lost");
  }
  Report(state);
  plat::CloseHandle(reader.stop);
  plat::CloseHandle(reader.queue);
}

struct PipeReader {
  int fd;
  std::uint32_t bytes;
  std::uint32_t received = 0;
};

std::uint32_t ReadPipe(void* arg) {
  auto* r = static_cast<PipeReader*>(arg);
  unsigned char buffer[kMaxMessage];
  while (r->received < kBatch) {
    pollfd p{r->fd, POLLIN, 0};
    if (poll(&p, 1, -1) != 1) break;
    // Writes of up to 704 bytes are atomic on a pipe: each read takes one whole message.
    while (read(r->fd, buffer, r->bytes) == static_cast<ssize_t>(r->bytes)) ++r->received;
  }
  return 0;
}

void BM_BaselinePipe(benchmark::State& state) {
  const std::uint32_t bytes = MessageBytes(state);
  for (auto _ : state) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      state.SkipWithError("pipe failed");
      return;
    }
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    PipeReader reader{fds[0], bytes};
    auto write = [&] {
      close(fds[0]);
      unsigned char message[kMaxMessage] = {1};
      for (std::uint32_t i = 0; i < kBatch; ++i)
        if (::write(fds[1], message, bytes) != static_cast<ssize_t>(bytes)) return false;
      return true;
    };
    // The child closes the read end; the parent closes the write end before reading.
    pid_t child = fork();
    if (child == 0) _exit(write() ? 0 : 1);
    close(fds[1]);
    plat::Handle thread = plat::CreateThread(ReadPipe, &reader);
    plat::WaitForSingleObject(thread, plat::kInfinite);
    plat::CloseHandle(thread);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (reader.received != kBatch || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("messages lost");
  }
  Report(state);
}

struct BareReader {
  void* ring;
  plat::RingGeometry geometry;
  std::uint32_t received = 0;
};

plat::RingHeader* HeaderOf(void* ring) {
  return static_cast<plat::RingHeader*>(ring);
}

std::uint32_t ReadBare(void* arg) {
  auto* r = static_cast<BareReader*>(arg);
  plat::RingHeader* h = HeaderOf(r->ring);
  unsigned char buffer[kMaxMessage];
  std::uint32_t head = h->head.load(std::memory_order_relaxed);
  while (r->received < kBatch) {
    if (h->tail.load(std::memory_order_acquire) == head) {
      sched_yield();
      continue;
    }
    std::uint32_t length = 0;
    if (plat::ReadSlot(r->ring, r->geometry, head, buffer, sizeof buffer, &length) ==
        plat::SlotStatus::kOk)
      ++r->received;
    h->head.store(++head, std::memory_order_release);
  }
  return 0;
}

void BM_BaselineBareRing(benchmark::State& state) {
  const std::uint32_t bytes = MessageBytes(state);
  plat::RingGeometry geometry;
  plat::RingGeometryFor(kCapacity, kMaxMessage, &geometry);
  void* ring =
      mmap(nullptr, geometry.totalSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (ring == MAP_FAILED) {
    state.SkipWithError("mmap failed");
    return;
  }
  for (auto _ : state) {
    HeaderOf(ring)->head.store(0);
    HeaderOf(ring)->tail.store(0);
    BareReader reader{ring, geometry};
    auto write = [&] {
      plat::RingHeader* h = HeaderOf(ring);
      unsigned char message[kMaxMessage] = {1};
      for (std::uint32_t tail = 0; tail < kBatch; ++tail) {
        while (tail - h->head.load(std::memory_order_acquire) >= kCapacity) sched_yield();
        plat::WriteSlot(ring, geometry, tail, message, bytes);
        h->tail.store(tail + 1, std::memory_order_release);
      }
      return true;
    };
    if (!RunPair(write, ReadBare, &reader, &reader.received)) state.SkipWithError("messages lost");
  }
  Report(state);
  munmap(ring, geometry.totalSize);
}

void Contacts(benchmark::internal::Benchmark* b) {
  b->ArgName("contacts")->Arg(1)->Arg(4)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_NamedQueue)->Apply(Contacts);
BENCHMARK(BM_BaselinePipe)->Apply(Contacts);
BENCHMARK(BM_BaselineBareRing)->Apply(Contacts);

}  // namespace

BENCHMARK_MAIN();
