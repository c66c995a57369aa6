/*
 * Keeps one process-wide stop flag and the signal behind it in atomics, and mirrors the flag in a
 * pipe so that poll can wait for it. RequestStop, called by the signal handler or by ordinary
 * code, sets the flag and writes a byte to the pipe. ResumeAfterStop clears the flag and drains
 * the pipe but keeps the signal, which StopExitCode still needs. StopFd gives -1 until
 * StopOnSignals has made the pipe.
 */
#include "platform/base/stop_request.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>

namespace plat {

namespace {
// Lock-free, so that a signal handler may set them.
std::atomic<bool> stopRequested{false};
std::atomic<int> stopSignal{0};
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal) {
  RequestStop(signal);
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void RequestStop(int signal) {
  // A handler may run between a failed call and the code that reads its errno, and the write below
  // can change it.
  const int saved = errno;
  if (signal != 0) {
    int none = 0;
    // Only the first signal is kept: a SIGTERM after a SIGINT finds 2 here instead of 0, so the
    // exit code stays 130.
    stopSignal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
  }
  stopRequested.store(true, std::memory_order_relaxed);
  const int fd = wakeWrite.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const char byte = 1;
    if (write(fd, &byte, 1) < 0) {
      // Full: already readable.
    }
  }
  errno = saved;
}

bool StopRequested() {
  return stopRequested.load(std::memory_order_relaxed);
}

int StopSignal() {
  return stopSignal.load(std::memory_order_relaxed);
}

int StopExitCode(int otherwise) {
  const int signal = StopSignal();
  return signal != 0 ? 128 + signal : otherwise;
}

void ClearStopRequest() {
  stopSignal.store(0, std::memory_order_relaxed);
  ResumeAfterStop();
}

void ResumeAfterStop() {
  stopRequested.store(false, std::memory_order_relaxed);
  const int fd = wakeRead.load(std::memory_order_relaxed);
  if (fd >= 0) {
    char buffer[64];
    // The read end is non-blocking, so the loop ends with an error once the pipe is empty instead
    // of waiting.
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
  }
}

void StopOnSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      wakeRead.store(fds[0], std::memory_order_relaxed);
      wakeWrite.store(fds[1], std::memory_order_relaxed);
      // A stop requested before the pipe existed left no byte in it; asking again makes StopFd
      // readable for it too.
      if (StopRequested()) RequestStop(StopSignal());
    }
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
  });
}

int StopFd() {
  return wakeRead.load(std::memory_order_relaxed);
}

bool SleepUnlessStopped(std::uint32_t ms) {
  const std::int64_t deadline = NowMs() + ms;
  for (;;) {
    if (StopRequested()) return false;
    // Worked out anew each round, because poll also returns early for signals that request no
    // stop.
    const std::int64_t left = deadline - NowMs();
    if (left <= 0) return true;
    pollfd p = {StopFd(), POLLIN, 0};
    // Without the descriptor poll still sleeps, and a signal ends it with EINTR.
    poll(&p, StopFd() >= 0 ? 1 : 0, static_cast<int>(left));
  }
}

}  // namespace plat
