// Named-queue throughput: a writer process sends 704-byte messages ("TouchInput"
// geometry, 20 slots) to a reader thread that waits as the TouchReader does (wait for
// the queue or a stop event, then a read with time-out 0). Baseline in the same run:
// the same messages through a plain pipe, from a writer process to a reader thread on
// poll(). Compare items_per_second of the two.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/kernel/kernel.h"
#include "platform/queue/message_queue.h"

namespace {

constexpr std::uint32_t kMessage = 704;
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

plat::QueueOptions Options(std::uint32_t readAccess) {
  return plat::QueueOptions{sizeof(plat::QueueOptions), 0, 20, kMessage, readAccess};
}

struct QueueReader {
  plat::Handle queue;
  plat::Handle stop;
  std::uint32_t received = 0;
};

std::uint32_t ReadQueue(void* arg) {
  auto* r = static_cast<QueueReader*>(arg);
  plat::Handle both[2] = {r->queue, r->stop};
  unsigned char buffer[kMessage];
  while (r->received < kBatch &&
         plat::WaitForMultipleObjects(2, both, false, plat::kInfinite) == plat::kWaitObject0) {
    std::uint32_t got = 0;
    if (plat::ReadMsgQueue(r->queue, buffer, sizeof buffer, &got, 0, nullptr)) ++r->received;
  }
  return 0;
}

void BM_NamedQueueWriterProcessToReaderThread(benchmark::State& state) {
  PrivateNamespace ns;
  plat::QueueOptions ro = Options(1);
  QueueReader reader{plat::CreateMsgQueue(u"TouchInput", &ro),
                     plat::CreateEvent(nullptr, true, false)};
  if (reader.queue == plat::kNoHandle) {
    state.SkipWithError("queue create failed");
    return;
  }
  for (auto _ : state) {
    reader.received = 0;
    pid_t child = fork();
    if (child == 0) {
      plat::QueueOptions wo = Options(0);
      plat::Handle w = plat::CreateMsgQueue(u"TouchInput", &wo);
      unsigned char message[kMessage] = {1};
      for (std::uint32_t i = 0; i < kBatch; ++i)
        if (!plat::WriteMsgQueue(w, message, kMessage, plat::kInfinite, 0)) _exit(1);
      _exit(0);
    }
    plat::Handle thread = plat::CreateThread(ReadQueue, &reader);
    plat::WaitForSingleObject(thread, plat::kInfinite);
    plat::CloseHandle(thread);
    int status = 0;
    waitpid(child, &status, 0);
    if (reader.received != kBatch || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("messages lost");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch * kMessage);
  plat::CloseHandle(reader.stop);
  plat::CloseHandle(reader.queue);
}
BENCHMARK(BM_NamedQueueWriterProcessToReaderThread)->UseRealTime()->Unit(benchmark::kMillisecond);

struct PipeReader {
  int fd;
  std::uint32_t received = 0;
};

std::uint32_t ReadPipe(void* arg) {
  auto* r = static_cast<PipeReader*>(arg);
  unsigned char buffer[kMessage];
  while (r->received < kBatch) {
    pollfd p{r->fd, POLLIN, 0};
    if (poll(&p, 1, -1) != 1) break;
    // Writes of 704 bytes are atomic on a pipe, so each read takes one whole message.
    if (read(r->fd, buffer, sizeof buffer) == static_cast<ssize_t>(kMessage)) ++r->received;
  }
  return 0;
}

void BM_BaselinePipeWriterProcessToReaderThread(benchmark::State& state) {
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("pipe failed");
      return;
    }
    pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      unsigned char message[kMessage] = {1};
      for (std::uint32_t i = 0; i < kBatch; ++i)
        if (write(fds[1], message, kMessage) != static_cast<ssize_t>(kMessage)) _exit(1);
      _exit(0);
    }
    close(fds[1]);
    PipeReader reader{fds[0]};
    plat::Handle thread = plat::CreateThread(ReadPipe, &reader);
    plat::WaitForSingleObject(thread, plat::kInfinite);
    plat::CloseHandle(thread);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (reader.received != kBatch) state.SkipWithError("messages lost");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch * kMessage);
}
BENCHMARK(BM_BaselinePipeWriterProcessToReaderThread)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
