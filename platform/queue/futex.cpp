#include "platform/queue/futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

namespace plat {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

void FutexWaitUntil(std::atomic<std::uint32_t>* word, std::uint32_t expected,
                    const Deadline& deadline) {
  timespec at = deadline.Monotonic();
  // FUTEX_WAIT_BITSET takes an absolute CLOCK_MONOTONIC time; not private: the word is
  // shared between processes.
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAIT_BITSET, expected,
          deadline.infinite() ? nullptr : &at, nullptr, FUTEX_BITSET_MATCH_ANY);
}

void FutexWakeAll(std::atomic<std::uint32_t>* word) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAKE, INT_MAX, nullptr, nullptr,
          0);
}

}  // namespace plat
