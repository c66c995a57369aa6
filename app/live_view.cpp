/*
 * Turns incoming contacts into at most one paint per display refresh. A wake-up or a pointer frame
 * only asks for a frame; the frame message then drains the waiting packets, draws the trails into
 * the Canvas and forces the paint, which adds the marks and notes the latency. Two fields of
 * LiveView pace this: framePending keeps a single frame message under way, and paintedRefresh
 * holds the refresh last painted. Stopping the view resets both.
 */
#include "app/live_view.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "app/guide_prompt_route.h"
#include "app/viewer.h"
#include "core/app_messages.h"
#include "gesture/data_readout.h"
#include "gesture/gesture_handler.h"
#include "platform/base/command_line.h"
#include "platform/window/pointer_contacts.h"
#include "platform/window/refresh.h"
#include "platform/window/window.h"
#include "protocol/orvalis_protocol.h"
#include "render/drawing_kit.h"
#include "render/guide_prompt.h"
#include "render/live_contacts_draw.h"
#include "touch/live_contacts.h"
#include "touch/live_drain.h"
#include "touch/live_wake.h"
#include "touch/paint_latency.h"

namespace {

// Marks that nothing has been painted yet; it has to equal the initial value of
// LiveView::paintedRefresh.
constexpr std::uint64_t kNoRefresh = ~std::uint64_t{0};
// Pointer contacts get identifiers of their own, apart from the driver's.
constexpr std::uint32_t kPointerIdBase = 1000;

// One frame message per refresh: in this one when it has not been painted yet, else in
// the next.
void RequestFrame(Viewer& viewer) {
  LiveView& live = viewer.liveView;
  // A frame already under way will show this change too. OnLiveFrame clears the flag.
  if (live.framePending) return;
  live.framePending = true;
  const std::uint64_t now = plat::RefreshIndexAt(plat::DisplayClockUs());
  // With refresh 120 painted, a request during 120 is posted for 121, and one during 123 for 123.
  // The kNoRefresh test comes first because adding 1 to that value would wrap to 0.
  const std::uint64_t next = live.paintedRefresh == kNoRefresh || now > live.paintedRefresh
                                 ? now
                                 : live.paintedRefresh + 1;
  plat::PostAtRefresh(viewer.windows.main, WM_APP_LIVE_FRAME, next);
}

void ClearView(Viewer& viewer) {
  // The Canvas is wiped at once; the screen follows with the requested frame.
  ClearLiveCanvas(viewer.render, viewer.live);
  RequestFrame(viewer);
}

void OnPointerContact(std::int32_t id, std::int32_t x, std::int32_t y, plat::PointerPhase phase,
                      std::uint32_t timeMs, void* context) {
  Viewer& viewer = *static_cast<Viewer*>(context);
  plat::Point at{x, y};
  // The position arrives in screen coordinates and is stored relative to the main window.
  plat::ScreenToClient(viewer.windows.main, &at);
  // Every phase other than down and move counts as the contact's end.
  const std::uint32_t flags = phase == plat::PointerPhase::kDown   ? kTouchFlagDown
                              : phase == plat::PointerPhase::kMove ? kTouchFlagMove
                                                                   : kTouchFlagUp;
  // Pointer id 3 becomes 1003. The calibration is not applied here; only the drain of the driver's
  // packets receives it.
  LiveContactInput(viewer.live,
                   LiveInput{kPointerIdBase + static_cast<std::uint32_t>(id), at.x, at.y, flags,
                             false, 0, 0, timeMs, plat::DisplayClockUs()});
}

void OnPointerFrame(void* context) {
  Viewer& viewer = *static_cast<Viewer*>(context);
  LiveReport(viewer.live, plat::DisplayClockUs());
  RequestFrame(viewer);
}

// Over the copy of the Canvas: the contacts down, then a guide's prompt above them.
void DrawMarks(plat::Hdc dc, void* context) {
  const Viewer& viewer = *static_cast<const Viewer*>(context);
  DrawLiveMarks(dc, viewer.render, viewer.live);
  DrawGuidePrompt(dc, viewer.render);
}

}  // namespace

std::shared_ptr<plat::OutputFile> OpenLatencyLog(const std::string& path, std::string* error) {
  auto log = std::make_shared<plat::OutputFile>();
  // The stream is checked here because PaintLive writes to it without a test of its own.
  if (!log->Open(path, error) || !log->Stream()) return nullptr;
  return log;
}

namespace {

// The log is put in place when the view stops.
void CloseLatencyLog(LiveView& live) {
  if (!live.log) return;
  std::string error;
  // A failed commit is reported, and the teardown goes on.
  if (!live.log->Commit(&error)) plat::PrintError("orvalisview", "the latency log " + error, {});
  live.log.reset();
}

}  // namespace

void StartLiveView(Viewer& viewer, const LiveViewOptions& options) {
  // Kept before the enabled test, so that StopLiveView can close the log of a view that was never
  // turned on.
  viewer.liveView.log = options.latencyLog;
  if (!options.enabled) return;
  viewer.liveView.on = true;
  viewer.liveView.calibration = options.calibration;
  // The screen size in the options is replaced by the viewer's own, which is known only after the
  // settings have loaded.
  viewer.liveView.calibration.screenWidth = viewer.screen.width;
  viewer.liveView.calibration.screenHeight = viewer.screen.height;
  // State and drawing objects are made ready before the observer and the wake-ups, which may bring
  // the first contact right after they are set.
  ResetLiveContacts(viewer.live);
  ResetPaintLatency(viewer.latency);
  CreateLiveDrawing(viewer.render);
  plat::SetPointerObserver(OnPointerContact, OnPointerFrame, &viewer);
  viewer.wake.TurnOn(viewer.windows.main);
}

void StopLiveView(Viewer& viewer) {
  LiveView& live = viewer.liveView;
  if (!live.on) {
    CloseLatencyLog(live);
    return;
  }
  // The sources of new frames are shut off first, then the posted frame is cancelled, and only
  // then do the drawing objects go; otherwise a late frame could draw with destroyed ones.
  viewer.wake.TurnOff();
  plat::SetPointerObserver(nullptr, nullptr, nullptr);
  plat::CancelRefreshPost();
  DestroyLiveDrawing(viewer.render);
  CloseLatencyLog(live);
  // A result of the run, so on stdout; without packets there is nothing to rank.
  if (viewer.latency.samples == 0) {
    std::fprintf(stdout, "orvalisview: input-to-paint latency: no packets (%" PRIu64 " paints)\n",
                 viewer.latency.paints);
  } else {
    std::fprintf(stdout,
                 "orvalisview: input-to-paint latency of %" PRIu64 " packets in %" PRIu64
                 " paints: median %" PRIu64 " us, p99 %" PRIu64 " us\n",
                 viewer.latency.samples, viewer.latency.paints,
                 LatencyPercentileUs(viewer.latency, 0.5),
                 LatencyPercentileUs(viewer.latency, 0.99));
  }
  std::fflush(stdout);
  // Back to the defaults, with the view off and no log, so a second stop does nothing.
  live = LiveView{};
}

bool LiveViewOn(const Viewer& viewer) {
  return viewer.liveView.on;
}

void OnLiveWake(Viewer& viewer) {
  // The packets stay queued until the frame message, so a burst of wake-ups costs one drain and
  // one paint.
  RequestFrame(viewer);
}

void OnLiveFrame(Viewer& viewer) {
  // Cleared before the paint below, because PaintLive may ask for another frame, and RequestFrame
  // would drop that request while the flag was set.
  viewer.liveView.framePending = false;
  // Cleared before the drain: a packet appended from now on posts the next wake-up.
  viewer.wake.Take();
  const DrainFindings findings = DrainLiveContacts(
      viewer.Drain(), LiveDrainTarget{viewer.live, viewer.latency, ShowPacketInReadout,
                                      &viewer.readout, &viewer.liveView.calibration});
  ReportDuplicateIdWarning(viewer.readout, findings.duplicateId);
  // A wipe wanted by the drained contacts comes before the trails are drawn, or it would remove
  // the new ones as well.
  if (viewer.live.clearWanted) ClearLiveCanvas(viewer.render, viewer.live);
  DrawLiveTrails(viewer.render, viewer.live);
  // The whole window is marked without erasing its background, and the update then paints it now
  // instead of when the message queue runs empty.
  plat::InvalidateRect(viewer.windows.main, nullptr, false);
  plat::UpdateWindow(viewer.windows.main);
}

void OnClearContacts(Viewer& viewer) {
  ClearView(viewer);
}

plat::LResult PaintLive(Viewer& viewer, plat::Hwnd window) {
  LiveView& live = viewer.liveView;
  const std::uint64_t nowUs = plat::DisplayClockUs();
  const std::uint64_t refresh = plat::RefreshIndexAt(nowUs);
  // With refresh 200 painted, another paint request during 200 draws nothing and asks for a frame
  // at 201. Validating the window matters, since an invalid one would keep producing paint
  // messages.
  if (live.paintedRefresh != kNoRefresh && refresh <= live.paintedRefresh) {
    // This refresh has had its paint: the next one brings this one's changes.
    plat::ValidateWindow(window);
    RequestFrame(viewer);
    return 0;
  }
  // The paint counts for the refresh in which it began, even if drawing runs into the next one.
  live.paintedRefresh = refresh;
  DrawHeaderStrip(viewer.render, viewer.live, nowUs);
  // The marks go over a copy, so the Canvas keeps the trails without the marks of earlier paints.
  PaintFromCanvas(viewer.render, window, PaintOverlay{DrawMarks, &viewer});
  // Only now is the prompt on the screen, so its sender may be answered.
  GuidePromptPainted();
  // The clock is read again, so the noted latency includes the time spent drawing.
  const PaintShown shown = NotePaint(viewer.latency, plat::DisplayClockUs());
  if (live.log) {
    std::fprintf(live.log->Stream(),
                 "paint %" PRIu64 " refresh %" PRIu64 " packets %u oldest_us %" PRIu64
                 " newest_us %" PRIu64 "\n",
                 viewer.latency.paints, refresh, shown.packets, shown.oldestUs, shown.newestUs);
  }
  return 0;
}
