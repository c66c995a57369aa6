/*
 * Loads the provider on the first acquire and finds its two entries by name. The module and the
 * release entry stay in globals until a release or a failed acquire. No lock guards them, so calls
 * must not overlap.
 */
#include "platform/perflog/perf_logging.h"

#include <cstdint>

#include "platform/kernel/kernel.h"

namespace plat {

namespace {

using AcquireFn = void* (*)(void** slot, std::uint32_t reserved);
using ReleaseFn = void (*)(void** slot);

// The provider stays loaded while this process holds its interface.
Hmodule g_provider = kNoHandle;
// Points into the provider's code, so it is cleared with the unload.
ReleaseFn g_release = nullptr;

void UnloadProvider() {
  if (g_provider != kNoHandle) FreeLibrary(g_provider);
  g_provider = kNoHandle;
  g_release = nullptr;
}

}  // namespace

void* AcquirePerfLogging(void** slot) {
  if (!slot) return nullptr;
  if (g_provider == kNoHandle) {
    g_provider = LoadLibrary(u"PerfLogging.dll");
    if (g_provider == kNoHandle) return nullptr;
  }
  auto acquire = reinterpret_cast<AcquireFn>(GetProcAddress(g_provider, "PerfLoggingAcquire"));
  g_release = reinterpret_cast<ReleaseFn>(GetProcAddress(g_provider, "PerfLoggingRelease"));
  if (!acquire) {
    UnloadProvider();
    return nullptr;
  }
  void* record = acquire(slot, 0);
  if (!record) {
    *slot = nullptr;
    UnloadProvider();
  }
  return record;
}

void ReleasePerfLogging(void** slot) {
  if (!slot) return;
  // Must run before the unload, which may unmap this code.
  if (g_release) g_release(slot);
  *slot = nullptr;
  UnloadProvider();
}

}  // namespace plat
