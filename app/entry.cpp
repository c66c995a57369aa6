/*
 * Carries one viewer from start to exit code on the calling thread. ProgramEntry makes the Viewer,
 * and StartViewer fills it step by step, each step using what the ones before it stored there:
 * settings, then windows, touch queue, stop event, live view and last the reader thread. The loop
 * then dispatches messages until a quit. The teardown ends the reader before it takes away
 * anything the reader uses, and destroys the DrawingKit last.
 */
#include "app/entry.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "app/guide_prompt_route.h"
#include "app/main_window.h"
#include "perf/perf_hooks.h"
#include "platform/base/command_line.h"
#include "platform/base/error.h"
#include "platform/draw/draw.h"
#include "platform/gesture/engine/gesture_engine.h"
#include "platform/gesture/gesture.h"
#include "platform/kernel/kernel.h"
#include "platform/port/port.h"
#include "platform/queue/message_queue.h"
#include "platform/window/window.h"
#include "protocol/orvalis_protocol.h"
#include "render/drawing_kit.h"
#include "render/wallpaper.h"
#include "settings/settings.h"
#include "touch/packet_queue.h"

namespace {

constexpr const char16_t* kWindowTitle = u"Demo Multi Touch Driver";

constexpr std::uint32_t kMainExStyle =
    plat::kWsExNoDrag | plat::kWsExStaticEdge | plat::kWsExWindowEdge;
constexpr std::uint32_t kMainStyle =
    plat::kWsVisible | plat::kWsCaption | plat::kWsSysMenu | plat::kWsMaximizeBox;
// Pins the combined style bits, so a changed platform constant stops the build instead of altering
// the window.
static_assert(kMainExStyle == 0x40020100 && kMainStyle == 0x10C90000);
// DataReadout: 984 x 20; identifier 102.
constexpr std::uint32_t kReadoutStyle =
    plat::kWsChild | plat::kWsVisible | plat::kWsBorder | plat::kSsCenter;
static_assert(kReadoutStyle == 0x50800001);
constexpr std::int32_t kReadoutWidth = 984;
constexpr std::int32_t kReadoutHeight = 20;
constexpr std::uint32_t kReadoutId = 102;

// The longest the teardown waits for the reader, 30 seconds, so that a reader which does not end
// cannot hold up the exit for good.
constexpr std::uint32_t kReaderStopWaitMs = 30000;
constexpr const char* kProgram = "orvalisview";

// One line on stderr naming what failed, with the platform's error code.
void ReportStartFailure(std::string_view what) {
  // The error code is read here, not passed in, so another platform call between the failure and
  // this report may replace it.
  plat::PrintError(kProgram, what, plat::ErrorText(plat::GetLastError()));
}

}  // namespace

Companion DetectCompanion() {
  const plat::Handle event = plat::CreateEvent(kCompanionEventNameW.text, false, false);
  // The create call gives a handle whether or not the event existed; only the last error tells the
  // two apart, so it has to be read before any other platform call.
  if (plat::GetLastError() == plat::kErrorAlreadyExists && event != plat::kNoHandle)
    return Companion{true, event};
  // An event made by this very check is no sign of a companion. It is closed at once, since
  // keeping it would leave the name in existence for the next check to find.
  if (event != plat::kNoHandle) plat::CloseHandle(event);
  return Companion{};
}

namespace {

// The platform's own services that reach the program from outside: the message port
// (orvalis-ctl, orvalis-touch), injected gestures and the gesture engine. None of them
// is needed for the program to run, so a failure is reported and the run goes on.
void StartOutsideServices(Viewer& viewer, const EntryOptions& options) {
  std::string error;
  if (!plat::StartMessagePort(kWindowClassNameW.text, viewer.windows.main, &error))
    plat::PrintWarning(kProgram, "the message port is not available: " + error);
  plat::InstallGestureInjection();
  // Follows the port's start, because the route registers its handler there.
  InstallGuidePromptRoute(viewer);
  if (!plat::StartGestureEngine(options.gestureMetricsFile, &error))
    plat::PrintWarning(kProgram, "the gesture engine is not available: " + error);
}

// The route goes before the port: removing it completes the reply still owed for an unpainted
// prompt, which needs the port running.
void StopOutsideServices() {
  plat::StopGestureEngine();
  RemoveGuidePromptRoute();
  plat::StopMessagePort();
}

// The end of the teardown: closes the stop event and the touch queue where they exist
// and destroys the DrawingKit.
void CloseHandlesAndKit(Viewer& viewer) {
  if (viewer.stopEvent != plat::kNoHandle) plat::CloseHandle(viewer.stopEvent);
  // Forgetting each handle after its close keeps a repeated call from closing it twice.
  viewer.stopEvent = plat::kNoHandle;
  if (viewer.touchQueue != plat::kNoHandle) plat::CloseHandle(viewer.touchQueue);
  viewer.touchQueue = plat::kNoHandle;
  DestroyDrawingKit(viewer.render.kit);
}

}  // namespace

bool ClaimWindowClass() {
  long owner = 0;
  std::string error;
  // Only a class held by another process refuses the start. A failed reservation returns true like
  // a successful one, because the program can run without its port.
  switch (plat::ReserveMessagePortClass(kWindowClassNameW.text, &owner, &error)) {
    case plat::ClassReservation::kReserved:
      return true;
    case plat::ClassReservation::kTaken:
      // The owner stays 0 unless the reservation fills it in. With 4321 the line names process
      // 4321; with 0 it leaves the process out.
      plat::PrintError(
          kProgram, "cannot start",
          owner > 0 ? "another OrvalisView (process " + std::to_string(owner) + ") already runs"
                    : std::string("another OrvalisView already runs"));
      return false;
    case plat::ClassReservation::kFailed:
      break;  // the message port says why when it cannot start
  }
  return true;
}

// Returns 0 when either the class or the DrawingKit fails, so 1 means that both are there.
std::uint32_t RegisterWindowClass(Viewer& viewer, std::uint32_t instance) {
  plat::WindowClass windowClass{};
  windowClass.style = 0;
  windowClass.windowProc = MainWindowProc;
  windowClass.classExtra = 0;
  windowClass.windowExtra = 0;
  windowClass.instance = instance;
  windowClass.icon = 0;
  windowClass.cursor = 0;
  windowClass.background = plat::GetStockObject(plat::kStockWhiteBrush);
  windowClass.menuName = nullptr;
  windowClass.className = kWindowClassNameW.text;
  if (!plat::RegisterClass(&windowClass)) return 0;
  return CreateDrawingKit(viewer.render) ? 1 : 0;
}

std::uint32_t CreateMainWindow(Viewer& viewer, std::uint32_t instance) {
  // Creating a window already sends messages to its procedure, so the viewer must be attached
  // before the call, not after it.
  AttachViewer(&viewer);
  plat::Hwnd window = plat::CreateWindow(
      kMainExStyle, kWindowClassNameW.text, kWindowTitle, kMainStyle, 0, 0, viewer.screen.width,
      viewer.screen.height, plat::kNoHandle, 0, instance, nullptr);
  if (window == plat::kNoHandle) return 0;
  ViewerWindows& windows = viewer.windows;
  windows.main = window;
  windows.readout = plat::CreateWindow(0, u"static", u"", kReadoutStyle, viewer.settings.WindowX,
                                       viewer.settings.WindowY, kReadoutWidth, kReadoutHeight,
                                       windows.main, kReadoutId, instance, nullptr);
  // The readout's style includes the visible bit, so with ShowData at 0 it has to be hidden
  // explicitly.
  plat::ShowWindow(windows.readout, viewer.settings.ShowData != 0 ? plat::kSwShow : plat::kSwHide);
  plat::UpdateWindow(windows.main);
  return 1;
}

namespace {

// Start-up up to the running reader: settings, window, queue, stop event, live view and
// the reader thread. False after the line naming what failed.
bool StartViewer(Viewer& viewer, std::uint32_t instance, const EntryOptions& options,
                 plat::Handle* reader) {
  // Companion mode comes first because loading the settings depends on it. The settings in turn
  // come before the windows, which take their size and the readout's position from the viewer.
  viewer.companion = DetectCompanion();
  LoadSettings(viewer.settings, viewer.screen, viewer.companion.on);
  LoadSelectedWallpaper(viewer.settings, viewer.render.wallpaper);
  if (!RegisterWindowClass(viewer, instance)) {
    ReportStartFailure("cannot register the window class \"" + std::string(kWindowClassName) +
                       "\"");
    return false;
  }
  if (!CreateMainWindow(viewer, instance)) {
    ReportStartFailure("cannot create the main window");
    return false;
  }
  // The structure starts with its own size, and the access flag opens this end of the queue for
  // reading.
  const plat::QueueOptions queueOptions{sizeof(plat::QueueOptions), 0, kTouchQueueCapacity,
                                        kTouchMessageMax, kTouchQueueReadAccess};
  viewer.touchQueue = plat::CreateMsgQueue(kTouchQueueNameW.text, &queueOptions);
  if (viewer.touchQueue == plat::kNoHandle) {
    const std::string queueWhat =
        "cannot open the raw-touch queue \"" + std::string(kTouchQueueName) + "\"";
    std::string dir, why;
    // When the namespace directory itself cannot be had, its own reason is printed in place of the
    // last error's text.
    if (!plat::NamespaceDir(&dir, &why))
      plat::PrintError(kProgram, queueWhat, why);
    else
      ReportStartFailure(queueWhat);
    CloseHandlesAndKit(viewer);
    return false;
  }
  // Unnamed and initially unset; ProgramEntry sets it once to end the reader.
  viewer.stopEvent = plat::CreateEvent(nullptr, false, false);
  if (viewer.stopEvent == plat::kNoHandle) {
    ReportStartFailure("cannot create the reader's stop event");
    CloseHandlesAndKit(viewer);
    return false;
  }
  StartLiveView(viewer, options.live);
  // The context is kept in the viewer, not in a local, because the thread goes on using it after
  // this function has returned.
  viewer.readerContext = viewer.ReaderContext();
  *reader = plat::CreateThread(TouchReader, &viewer.readerContext);
  // No reader exists here, so the live view and the handles can be taken down without waiting.
  if (*reader == plat::kNoHandle) {
    ReportStartFailure("cannot start the touch reader thread");
    StopLiveView(viewer);
    CloseHandlesAndKit(viewer);
    return false;
  }
  return true;
}

}  // namespace

int ProgramEntry(std::uint32_t instance, const EntryOptions& options) {
  const auto viewer = std::make_unique<Viewer>();
  // The window procedure reaches the viewer only while it exists.
  struct Detach {
    // Declared after the viewer and therefore destroyed before it, on the failed start as well:
    // the window procedure loses its pointer before the memory goes.
    ~Detach() { AttachViewer(nullptr); }
  } detach;
  plat::Handle reader = plat::kNoHandle;
  if (!StartViewer(*viewer, instance, options, &reader)) return 1;
  OpenPerfHooks();
  // Reachable from outside only now, once the reader has started and dropped what
  // waited in the queue before it.
  StartOutsideServices(*viewer, options);

  plat::Msg msg{};
  int fetched;
  // Zero means the quit message and a negative value a failure, so a plain truth test would keep
  // looping on errors.
  while ((fetched = plat::GetMessage(&msg, plat::kNoHandle, 0, 0)) != 0) {
    if (fetched < 0) break;  // the queue itself failed: leave as after a quit
    plat::TranslateMessage(&msg);
    plat::DispatchMessage(&msg);
  }
  // A quit posted with 3 gives exit code 3; a failed queue gives 1, as msg then holds no quit
  // code.
  const int exitCode = fetched == 0 ? static_cast<int>(msg.wParam) : 1;

  ClosePerfHooks();
  // The reader has to be told to stop before the wait, or the wait would run its full length. Its
  // context, the queue and the stop event stay valid until the wait is over.
  plat::SetEvent(viewer->stopEvent);
  plat::WaitForSingleObject(reader, kReaderStopWaitMs);
  plat::CloseHandle(reader);
  // The latency summary is taken here, once the reader has been waited for.
  StopLiveView(*viewer);
  // Comes before the kit is destroyed, since removing the prompt route still releases drawing
  // objects in viewer.render.
  StopOutsideServices();
  CloseHandlesAndKit(*viewer);
  return exitCode;
}
