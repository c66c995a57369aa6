#include "platform/window/refresh.h"

#include <chrono>

#include "platform/kernel/kernel.h"
#include "platform/window/painting.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"

namespace plat {
namespace {

struct RefreshPost {
  bool armed = false;
  bool hooked = false;
  Hwnd window = kNoHandle;
  std::uint32_t message = 0;
  std::uint64_t index = 0;
};

RefreshPost post;
MicrosecondSource clockSource = nullptr;

std::uint64_t SteadyUs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// The loop hook: posts when the refresh has begun, else asks to run again when it will
// (rounded up to the loop's millisecond ticks).
std::uint32_t RefreshHook(std::uint32_t nowTicks, void*) {
  if (!post.armed) return kInfinite;
  const std::uint64_t now = DisplayClockUs();
  const std::uint64_t start = post.index * DisplayRefreshPeriodUs();
  if (now >= start) {
    post.armed = false;
    PostMessage(post.window, post.message, 0, 0);
    return kInfinite;
  }
  const std::uint64_t waitMs = (start - now + 999) / 1000;
  return nowTicks + static_cast<std::uint32_t>(waitMs);
}

}  // namespace

std::uint64_t DisplayClockUs() {
  return clockSource ? clockSource() : SteadyUs();
}

void SetDisplayClockSource(MicrosecondSource source) {
  clockSource = source;
  ResetPaintPacing();  // refreshes are counted afresh on the new clock
}

std::uint64_t RefreshIndexAt(std::uint64_t timeUs) {
  return timeUs / DisplayRefreshPeriodUs();
}

void PostAtRefresh(Hwnd window, std::uint32_t message, std::uint64_t index) {
  post.window = window;
  post.message = message;
  post.index = index;
  post.armed = true;
  if (!post.hooked) {
    AddLoopHook(RefreshHook, nullptr);
    post.hooked = true;
  } else {
    WakeMessageLoop();  // a loop already waiting must take the new deadline
  }
}

void CancelRefreshPost() {
  post.armed = false;
}

}  // namespace plat
