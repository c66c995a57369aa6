// A stand-in for libPerfScenario.so that records its calls. Built twice: with and
// without PerfScenarioFlushMetrics (FAKE_NO_FLUSH).
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "fake_log.h"

using fake_perf::Ascii;
using fake_perf::Log;

extern "C" {

__attribute__((visibility("default"))) std::int32_t PerfScenarioOpenSession(
    const char16_t* ns, std::uint32_t startNow) {
  Log("scenario-open ns=" + Ascii(ns) + " start=" + std::to_string(startNow));
  return 0;
}

__attribute__((visibility("default"))) std::int32_t PerfScenarioCloseSession(const char16_t* ns) {
  Log("scenario-close ns=" + Ascii(ns));
  return 0;
}

#ifndef FAKE_NO_FLUSH
// With FAKE_NO_FLUSH this symbol is absent from the library altogether, so a caller that looks it
// up by name finds nothing.
__attribute__((visibility("default"))) std::int32_t PerfScenarioFlushMetrics(
    std::uint32_t closeAll, const void* guid, const char16_t* ns, const char16_t* name,
    const char16_t* reportPath, std::uint32_t reserved1, std::uint32_t reserved2) {
  const auto* g = static_cast<const std::uint8_t*>(guid);
  char guidText[64];
  // The first three groups are little-endian numbers in memory, so their bytes print in reverse:
  // 42 14 12 25 becomes 25121442. The last eight bytes print in memory order. The text is 36
  // characters and fits the buffer.
  std::snprintf(guidText, sizeof guidText,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", g[3], g[2],
                g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14],
                g[15]);
  Log("scenario-flush closeAll=" + std::to_string(closeAll) + " guid=" + guidText +
      " ns=" + Ascii(ns) + " name=" + Ascii(name) + " report=" + Ascii(reportPath) +
      " r1=" + std::to_string(reserved1) + " r2=" + std::to_string(reserved2));
  return 0;
}
#endif

}  // extern "C"

// Runs when the library is unloaded, or at process exit if it is still loaded. The line's place in
// the log therefore shows when the caller let go of the library.
__attribute__((destructor)) static void OnUnload() {
  Log("scenario-unload");
}
