// orvalisview --live-contacts: raw contacts drawn as they arrive. The TouchReader wakes
// the GUI thread (one wake-up waiting at most); the GUI thread then drains and paints at
// most once per display refresh. --latency-log records the age of what each paint shows.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/base/output_file.h"
#include "platform/base/types.h"
#include "touch/contact_calibration.h"

struct Viewer;

struct LiveViewOptions {
  bool enabled = false;
  std::shared_ptr<plat::OutputFile> latencyLog;  // handed over to the view, which closes it
  ContactCalibration calibration{};              // --calibration: where the contacts are drawn
};

// The live view's own state.
struct LiveView {
  bool on = false;
  bool framePending = false;
  std::uint64_t paintedRefresh = ~std::uint64_t{0};  // the refresh of the last paint
  std::shared_ptr<plat::OutputFile> log;
  ContactCalibration calibration{};  // on the viewer's screen
};

// Makes the latency log (beside its target, put in place when the view stops) before
// anything is shown. Null with the reason.
std::shared_ptr<plat::OutputFile> OpenLatencyLog(const std::string& path, std::string* error);
// Turns the view on (before the reader starts; needs the main window): the palette, the
// display's pointer contacts, the wake-ups. Without `enabled` only keeps the log to close.
void StartLiveView(Viewer& viewer, const LiveViewOptions& options);
// After the reader has ended: closes the log and writes the latency median and 99th
// percentile to stderr.
void StopLiveView(Viewer& viewer);
bool LiveViewOn(const Viewer& viewer);

// Main window messages while the view is on.
void OnLiveWake(Viewer& viewer);       // WM_APP_LIVE_CONTACTS: packets are waiting
void OnLiveFrame(Viewer& viewer);      // WM_APP_LIVE_FRAME: a refresh began; drain, draw, paint
void OnClearContacts(Viewer& viewer);  // WM_APP_CLEAR_CONTACTS: wipe the trails
plat::LResult PaintLive(Viewer& viewer, plat::Hwnd window);  // the paint, at most one per refresh
