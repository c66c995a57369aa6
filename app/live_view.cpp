#include "app/live_view.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/app_messages.h"
#include "core/app_state.h"
#include "gesture/data_readout.h"
#include "gesture/gesture_handler.h"
#include "platform/window/pointer_contacts.h"
#include "platform/window/refresh.h"
#include "platform/window/window.h"
#include "protocol/orvalis_protocol.h"
#include "render/drawing_kit.h"
#include "render/live_contacts_draw.h"
#include "touch/live_contacts.h"
#include "touch/live_drain.h"
#include "touch/live_wake.h"
#include "touch/paint_latency.h"

namespace {

constexpr std::uint64_t kNoRefresh = ~std::uint64_t{0};
// Pointer contacts get identifiers of their own, apart from the driver's.
constexpr std::uint32_t kPointerIdBase = 1000;

struct LiveViewState {
  bool on = false;
  bool framePending = false;
  std::uint64_t paintedRefresh = kNoRefresh;  // the refresh of the last paint
  std::FILE* log = nullptr;
};
LiveViewState live;

// One frame message per refresh: in this one when it has not been painted yet, else in
// the next.
void RequestFrame() {
  if (live.framePending) return;
  live.framePending = true;
  const std::uint64_t now = plat::RefreshIndexAt(plat::DisplayClockUs());
  const std::uint64_t next = live.paintedRefresh == kNoRefresh || now > live.paintedRefresh
                                 ? now
                                 : live.paintedRefresh + 1;
  plat::PostAtRefresh(MainWindow, WM_APP_LIVE_FRAME, next);
}

void ClearView() {
  ClearLiveCanvas();
  RequestFrame();
}

void OnPointerContact(std::int32_t id, std::int32_t x, std::int32_t y, plat::PointerPhase phase,
                      std::uint32_t timeMs, void*) {
  plat::Point at{x, y};
  plat::ScreenToClient(MainWindow, &at);
  const std::uint32_t flags = phase == plat::PointerPhase::kDown   ? kTouchFlagDown
                              : phase == plat::PointerPhase::kMove ? kTouchFlagMove
                                                                   : kTouchFlagUp;
  LiveContactInput(LiveInput{kPointerIdBase + static_cast<std::uint32_t>(id), at.x, at.y, flags,
                             false, 0, 0, timeMs, plat::DisplayClockUs()});
}

void OnPointerFrame(void*) {
  LiveReport(plat::DisplayClockUs());
  RequestFrame();
}

}  // namespace

bool OpenLatencyLog(const std::string& path, std::string* error) {
  live.log = std::fopen(path.c_str(), "w");
  if (!live.log) {
    *error = std::strerror(errno);
    return false;
  }
  return true;
}

void StartLiveView(const LiveViewOptions& options) {
  if (!options.enabled) return;
  live.on = true;
  ResetLiveContacts();
  ResetPaintLatency();
  CreateLiveDrawing();
  plat::SetPointerObserver(OnPointerContact, OnPointerFrame, nullptr);
  LiveContactsOn.store(1, std::memory_order_relaxed);
}

void StopLiveView() {
  if (!live.on) {
    if (live.log) std::fclose(live.log);
    live.log = nullptr;
    return;
  }
  LiveContactsOn.store(0, std::memory_order_relaxed);
  plat::SetPointerObserver(nullptr, nullptr, nullptr);
  plat::CancelRefreshPost();
  DestroyLiveDrawing();
  if (live.log) std::fclose(live.log);
  // A result of the run, so on stdout; without packets there is nothing to rank.
  if (PaintLatency.samples == 0) {
    std::fprintf(stdout, "orvalisview: input-to-paint latency: no packets (%" PRIu64 " paints)\n",
                 PaintLatency.paints);
  } else {
    std::fprintf(stdout,
                 "orvalisview: input-to-paint latency of %" PRIu64 " packets in %" PRIu64
                 " paints: median %" PRIu64 " us, p99 %" PRIu64 " us\n",
                 PaintLatency.samples, PaintLatency.paints, LatencyPercentileUs(0.5),
                 LatencyPercentileUs(0.99));
  }
  std::fflush(stdout);
  live = LiveViewState{};
}

bool LiveViewOn() {
  return live.on;
}

void OnLiveWake() {
  RequestFrame();
}

void OnLiveFrame() {
  live.framePending = false;
  // Cleared before the drain: a packet appended from now on posts the next wake-up.
  TakeLiveWake();
  DrainLiveContacts(ShowPacketInReadout);
  ReportDuplicateIdWarning();
  if (LiveContacts.clearWanted) ClearLiveCanvas();
  DrawLiveTrails();
  plat::InvalidateRect(MainWindow, nullptr, false);
  plat::UpdateWindow(MainWindow);
}

void OnClearContacts() {
  ClearView();
}

plat::LResult PaintLive(plat::Hwnd window) {
  const std::uint64_t nowUs = plat::DisplayClockUs();
  const std::uint64_t refresh = plat::RefreshIndexAt(nowUs);
  if (live.paintedRefresh != kNoRefresh && refresh <= live.paintedRefresh) {
    // This refresh has had its paint: the next one brings this one's changes.
    plat::ValidateWindow(window);
    RequestFrame();
    return 0;
  }
  live.paintedRefresh = refresh;
  DrawHeaderStrip(nowUs);
  PaintFromCanvas(window, DrawLiveMarks);
  const PaintShown shown = NotePaint(plat::DisplayClockUs());
  if (live.log) {
    std::fprintf(live.log,
                 "paint %" PRIu64 " refresh %" PRIu64 " packets %u oldest_us %" PRIu64
                 " newest_us %" PRIu64 "\n",
                 PaintLatency.paints, refresh, shown.packets, shown.oldestUs, shown.newestUs);
  }
  return 0;
}
