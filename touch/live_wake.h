// The live view's wake-up: the TouchReader wakes the GUI thread with one posted
// WM_APP_LIVE_CONTACTS at a time. The flag is set by the reader when it posts and cleared
// by the GUI thread right before it drains, so never more than one wake-up waits, however
// fast the device reports.
#pragma once
#include <atomic>
#include <cstdint>

// Non-zero while the program runs with --live-contacts; set before the reader starts.
extern std::atomic<std::uint32_t> LiveContactsOn;

// Reader thread: posts the wake-up to the main window unless one is already waiting.
void WakeLiveView();
// GUI thread: the wake-up has been taken; the next packet posts a new one.
void TakeLiveWake();
// Whether a wake-up is waiting (tests).
bool LiveWakeWaiting();
