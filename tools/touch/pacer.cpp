#include "tools/touch/pacer.h"

#include <algorithm>
#include <thread>

namespace touchtool {

bool ClockPacer::WaitUntil(std::uint64_t offsetMs) {
  constexpr auto kSlice = std::chrono::milliseconds(50);
  if (!started_) {
    started_ = true;
    start_ = std::chrono::steady_clock::now();
  }
  const auto until = start_ + std::chrono::milliseconds(offsetMs);
  for (;;) {
    if (stop_ && stop_->load(std::memory_order_relaxed)) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return true;
    std::this_thread::sleep_until(std::min(until, now + kSlice));
    if (idle_) idle_();
  }
}

}  // namespace touchtool
