#include <atomic>
#include <chrono>

#include "platform/kernel/kernel.h"

namespace plat {

namespace {
std::atomic<TickSource> g_source{nullptr};
}  // namespace

std::uint32_t GetTickCount() {
  if (TickSource source = g_source.load(std::memory_order_acquire)) return source();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // Only the low 32 bits: the count wraps at 2^32 ms (about 49.7 days).
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms.count()));
}

void SetTickSource(TickSource source) {
  g_source.store(source, std::memory_order_release);
}

}  // namespace plat
