// orvalisview --live-contacts: raw contacts drawn as they arrive. The TouchReader wakes
// the GUI thread (one wake-up waiting at most); the GUI thread then drains and paints at
// most once per display refresh. --latency-log records the age of what each paint shows.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/types.h"

struct LiveViewOptions {
  bool enabled = false;
};

// Opens the latency log (truncated) before anything is shown. False with the reason.
bool OpenLatencyLog(const std::string& path, std::string* error);
// Turns the view on (before the reader starts; needs the main window): the palette, the
// display's pointer contacts, the wake-ups.
void StartLiveView(const LiveViewOptions& options);
// After the reader has ended: closes the log and writes the latency median and 99th
// percentile to stderr.
void StopLiveView();
bool LiveViewOn();

// Main window messages while the view is on.
void OnLiveWake();       // WM_APP_LIVE_CONTACTS: packets are waiting
void OnLiveFrame();      // WM_APP_LIVE_FRAME: a refresh began; drain, draw, paint
void OnClearContacts();  // WM_APP_CLEAR_CONTACTS: wipe the trails
plat::LResult PaintLive(plat::Hwnd window);  // the paint, at most one per refresh
