// The gesture metrics parser over arbitrary text: never crashes, and a failed parse
// leaves the metrics untouched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gesture/engine/gesture_metrics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::GestureMetrics metrics;
  std::string error;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!plat::ParseGestureMetrics(text, "fuzz", &metrics, &error)) {
    plat::GestureMetrics defaults;
    if (metrics.holdMs != defaults.holdMs || metrics.slopMils != defaults.slopMils)
      __builtin_trap();
    if (error.rfind("fuzz:", 0) != 0) __builtin_trap();
  }
  return 0;
}
