#include "touch/live_wake.h"

#include "core/app_messages.h"
#include "platform/window/window.h"

void LiveWake::TurnOn(plat::Hwnd window) {
  window_ = window;
  on_.store(true, std::memory_order_relaxed);
}

void LiveWake::TurnOff() {
  on_.store(false, std::memory_order_relaxed);
}

void LiveWake::Wake() {
  if (!On()) return;
  if (waiting_.exchange(true, std::memory_order_acq_rel)) return;
  // A wake-up that could not be posted must not block every later one.
  if (!plat::PostMessage(window_, WM_APP_LIVE_CONTACTS, 0, 0))
    waiting_.store(false, std::memory_order_release);
}
