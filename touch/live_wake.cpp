#include "touch/live_wake.h"

#include "core/app_messages.h"
#include "core/app_state.h"
#include "platform/window/window.h"

std::atomic<std::uint32_t> LiveContactsOn{0};

namespace {
std::atomic<bool> wakeWaiting{false};
}  // namespace

void WakeLiveView() {
  if (LiveContactsOn.load(std::memory_order_relaxed) == 0) return;
  if (wakeWaiting.exchange(true, std::memory_order_acq_rel)) return;
  // A wake-up that could not be posted must not block every later one.
  if (!plat::PostMessage(MainWindow, WM_APP_LIVE_CONTACTS, 0, 0))
    wakeWaiting.store(false, std::memory_order_release);
}

void TakeLiveWake() {
  wakeWaiting.store(false, std::memory_order_release);
}

bool LiveWakeWaiting() {
  return wakeWaiting.load(std::memory_order_acquire);
}
