// The gesture kinds enabled per window: bit n of a 64-bit mask stands for identifier n.
// A window that was never changed has the default set.
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/gesture/gesture.h"
#include "platform/gesture/gesture_kinds.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"

namespace plat {

namespace {

constexpr std::uint32_t kMaskBits = 64;

struct EnabledKinds {
  std::mutex mutex;
  std::unordered_map<Hwnd, std::uint64_t> masks;  // only windows that were changed
};

EnabledKinds& Kinds() {
  static EnabledKinds* kinds = new EnabledKinds;
  return *kinds;
}

void Trace(const char* op, std::uint64_t mask, std::uint32_t scope) {
  if (!TraceEnabled()) return;
  char detail[64];
  std::snprintf(detail, sizeof detail, "mask=0x%llX scope=%u",
                static_cast<unsigned long long>(mask), scope);
  TraceCall(op, detail);
}

bool Change(Hwnd window, std::uint64_t mask, std::uint32_t scope, bool enable) {
  Trace(enable ? "EnableGestures" : "DisableGestures", mask, scope);
  if (FaultHit(enable ? FaultOp::kGestureEnable : FaultOp::kGestureDisable)) {
    SetLastError(kErrorGeneric);
    return false;
  }
  if (scope != kGestureScopeWindow) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  if (!IsWindow(window)) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  // A destroyed window's handle may come back for a new window, which must start with
  // the default set again.
  static std::once_flag hooked;
  std::call_once(hooked, [] { SetWindowDestroyedHook(&ForgetGestureKinds); });
  EnabledKinds& kinds = Kinds();
  std::lock_guard<std::mutex> lock(kinds.mutex);
  auto [it, inserted] = kinds.masks.try_emplace(window, kDefaultGestureMask);
  (void)inserted;
  it->second = enable ? (it->second | mask) : (it->second & ~mask);
  return true;
}

}  // namespace

bool EnableGestures(Hwnd window, std::uint64_t mask, std::uint32_t scope) {
  return Change(window, mask, scope, true);
}

bool DisableGestures(Hwnd window, std::uint64_t mask, std::uint32_t scope) {
  return Change(window, mask, scope, false);
}

std::uint64_t EnabledGestures(Hwnd window) {
  if (!IsWindow(window)) return 0;
  EnabledKinds& kinds = Kinds();
  std::lock_guard<std::mutex> lock(kinds.mutex);
  auto it = kinds.masks.find(window);
  return it == kinds.masks.end() ? kDefaultGestureMask : it->second;
}

void ForgetGestureKinds(Hwnd window) {
  EnabledKinds& kinds = Kinds();
  std::lock_guard<std::mutex> lock(kinds.mutex);
  kinds.masks.erase(window);
}

bool IsGestureEnabled(Hwnd window, std::uint32_t gestureId) {
  if (!IsWindow(window)) return false;
  // Identifiers beyond the mask have no bit that could disable them.
  if (gestureId >= kMaskBits) return true;
  return (EnabledGestures(window) >> gestureId) & 1u;
}

}  // namespace plat
