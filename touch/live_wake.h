// The live view's wake-up: the TouchReader wakes the GUI thread with one posted
// WM_APP_LIVE_CONTACTS at a time. The waiting flag is set by the reader when it posts and
// cleared by the GUI thread right before it drains, so never more than one wake-up waits,
// however fast the device reports.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/base/types.h"

class LiveWake {
 public:
  // The program runs with --live-contacts: wake-ups go to `window`. Before the reader
  // starts.
  void TurnOn(plat::Hwnd window);
  // After the reader has ended.
  void TurnOff();
  bool On() const { return on_.load(std::memory_order_relaxed); }

  // Reader thread: posts the wake-up to the window unless one is already waiting.
  void Wake();
  // GUI thread: the wake-up has been taken; the next packet posts a new one.
  void Take() { waiting_.store(false, std::memory_order_release); }
  // Whether a wake-up is waiting (tests).
  bool Waiting() const { return waiting_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> on_{false};
  std::atomic<bool> waiting_{false};
  plat::Hwnd window_ = plat::kNoHandle;
};
