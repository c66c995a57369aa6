/*
 * Holds the screen size and logical DPI in process-wide atomics that start at built-in defaults.
 * The setters store what they are given without a range check; the 1 to 16384 limit applies only
 * to text read by ParseScreenSize. That function returns the parsed size to its caller and does
 * not install it, so SetScreenSize must still be called.
 */
#include "platform/base/metrics.h"

#include <atomic>

namespace plat {

namespace {
constexpr std::int32_t kDefaultWidth = 800;
constexpr std::int32_t kDefaultHeight = 480;
constexpr std::int32_t kDefaultDpi = 96;
constexpr std::int32_t kMaxScreenSide = 16384;

std::atomic<std::int32_t> screenWidth{kDefaultWidth};
std::atomic<std::int32_t> screenHeight{kDefaultHeight};
std::atomic<std::int32_t> logicalDpi{kDefaultDpi};

// Parses 1..kMaxScreenSide decimal digits up to `end`; advances `p`.
bool ParseSide(const char*& p, char end, std::int32_t* out) {
  std::int32_t value = 0;
  const char* start = p;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    // Checked after each digit, so value is at most 16384 before the next multiplication and
    // cannot overflow: "16385" fails on its fifth digit.
    if (value > kMaxScreenSide) return false;
    ++p;
  }
  if (p == start || *p != end || value < 1) return false;
  *out = value;
  return true;
}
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

bool ParseScreenSize(const char* text, std::int32_t* width, std::int32_t* height) {
  if (!text || !width || !height) return false;
  const char* p = text;
  std::int32_t w = 0, h = 0;
  if (!ParseSide(p, 'x', &w)) return false;
  // ParseSide stops on the 'x' without consuming it.
  ++p;
  // Both sides must parse before either output is written, so "800x" leaves the caller's values
  // unchanged.
  if (!ParseSide(p, '\0', &h)) return false;
  *width = w;
  *height = h;
  return true;
}

}  // namespace plat
