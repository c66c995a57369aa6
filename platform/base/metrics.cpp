/*
 * Holds the screen size and logical DPI as process-wide atomics, with defaults that apply until a
 * setter runs. Readers on other threads need no lock, but relaxed order ties no value to another.
 */
#include "platform/base/metrics.h"

#include <atomic>

namespace plat {

namespace {
constexpr std::int32_t kDefaultWidth = 800;
constexpr std::int32_t kDefaultHeight = 480;
constexpr std::int32_t kDefaultDpi = 96;

std::atomic<std::int32_t> screenWidth{kDefaultWidth};
std::atomic<std::int32_t> screenHeight{kDefaultHeight};
std::atomic<std::int32_t> logicalDpi{kDefaultDpi};

}  // namespace

std::int32_t GetSystemMetric(int index) {
  switch (index) {
    case kMetricScreenWidth:
      return screenWidth.load(std::memory_order_relaxed);
    case kMetricScreenHeight:
      return screenHeight.load(std::memory_order_relaxed);
    default:
      return 0;
  }
}

// The two stores are separate: a reader on another thread can briefly see the new width with the
// old height. Values are stored without a range check.
void SetScreenSize(std::int32_t width, std::int32_t height) {
  screenWidth.store(width, std::memory_order_relaxed);
  screenHeight.store(height, std::memory_order_relaxed);
}

void SetLogicalDpi(std::int32_t dpi) {
  logicalDpi.store(dpi, std::memory_order_relaxed);
}
std::int32_t LogicalDpi() {
  return logicalDpi.load(std::memory_order_relaxed);
}

}  // namespace plat
