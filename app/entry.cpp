#include "app/entry.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "app/guide_prompt_route.h"
#include "app/main_window.h"
#include "core/app_state.h"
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

// Main window: can't be dragged, static edge, raised window edge; visible, caption,
// system menu, maximise box.
constexpr std::uint32_t kMainExStyle = 0x40020100;
constexpr std::uint32_t kMainStyle = 0x10C90000;
// DataReadout: child, visible, border, centred text; 984 x 20; identifier 102.
constexpr std::uint32_t kReadoutStyle = 0x50800001;
constexpr std::int32_t kReadoutWidth = 984;
constexpr std::int32_t kReadoutHeight = 20;
constexpr std::uint32_t kReadoutId = 102;

constexpr std::uint32_t kReaderStopWaitMs = 30000;
constexpr const char* kProgram = "orvalisview";

// One line on stderr naming what failed, with the platform's error code.
void ReportStartFailure(std::string_view what) {
  plat::PrintError(kProgram, what, plat::ErrorText(plat::GetLastError()));
}

}  // namespace

// A companion tool announces itself by creating the event before OrvalisView starts.
void DetectCompanion() {
  CompanionEvent = plat::CreateEvent(kCompanionEventNameW.text, false, false);
  if (plat::GetLastError() == plat::kErrorAlreadyExists && CompanionEvent != plat::kNoHandle) {
    CompanionMode = 1;
    return;
  }
  if (CompanionEvent != plat::kNoHandle) plat::CloseHandle(CompanionEvent);
  CompanionEvent = plat::kNoHandle;
  CompanionMode = 0;
}

namespace {

// The platform's own services that reach the program from outside: the message port
// (orvalis-ctl, orvalis-touch), injected gestures and the gesture engine. None of them
// is needed for the program to run, so a failure is reported and the run goes on.
void StartOutsideServices(const EntryOptions& options) {
  std::string error;
  if (!plat::StartMessagePort(kWindowClassNameW.text, MainWindow, &error))
    plat::PrintWarning(kProgram, "the message port is not available: " + error);
  plat::InstallGestureInjection();
  InstallGuidePromptRoute();
  if (!plat::StartGestureEngine(options.gestureMetricsFile, &error))
    plat::PrintWarning(kProgram, "the gesture engine is not available: " + error);
}

void StopOutsideServices() {
  plat::StopGestureEngine();
  RemoveGuidePromptRoute();
  plat::StopMessagePort();
}

// The end of the teardown: closes the stop event and the touch queue where they exist
// and destroys the DrawingKit.
void CloseHandlesAndKit() {
  if (StopEvent != plat::kNoHandle) plat::CloseHandle(StopEvent);
  StopEvent = plat::kNoHandle;
  if (RawTouchQueue != plat::kNoHandle) plat::CloseHandle(RawTouchQueue);
  RawTouchQueue = plat::kNoHandle;
  DestroyDrawingKit();
}

}  // namespace

bool ClaimWindowClass() {
  long owner = 0;
  std::string error;
  switch (plat::ReserveMessagePortClass(kWindowClassNameW.text, &owner, &error)) {
    case plat::ClassReservation::kReserved:
      return true;
    case plat::ClassReservation::kTaken:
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

std::uint32_t RegisterWindowClass(std::uint32_t instance) {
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
  return CreateDrawingKit() ? 1 : 0;
}

std::uint32_t CreateMainWindow(std::uint32_t instance) {
  plat::Hwnd window =
      plat::CreateWindow(kMainExStyle, kWindowClassNameW.text, kWindowTitle, kMainStyle, 0, 0,
                         ScreenWidth, ScreenHeight, plat::kNoHandle, 0, instance, nullptr);
  if (window == plat::kNoHandle) return 0;
  MainWindow = window;
  DataReadout =
      plat::CreateWindow(0, u"static", u"", kReadoutStyle, Settings.WindowX, Settings.WindowY,
                         kReadoutWidth, kReadoutHeight, MainWindow, kReadoutId, instance, nullptr);
  plat::ShowWindow(DataReadout, Settings.ShowData != 0 ? plat::kSwShow : plat::kSwHide);
  plat::UpdateWindow(MainWindow);
  return 1;
}

int ProgramEntry(std::uint32_t instance, const EntryOptions& options) {
  DetectCompanion();
  LoadSettings();
  LoadSelectedWallpaper();
  if (!RegisterWindowClass(instance)) {
    ReportStartFailure("cannot register the window class \"" + std::string(kWindowClassName) +
                       "\"");
    return 1;
  }
  if (!CreateMainWindow(instance)) {
    ReportStartFailure("cannot create the main window");
    return 1;
  }
  const plat::QueueOptions queueOptions{20, 0, 20, kTouchMessageMax, 1};
  RawTouchQueue = plat::CreateMsgQueue(kTouchQueueNameW.text, &queueOptions);
  if (RawTouchQueue == plat::kNoHandle) {
    const std::string queueWhat =
        "cannot open the raw-touch queue \"" + std::string(kTouchQueueName) + "\"";
    std::string dir, why;
    if (!plat::NamespaceDir(&dir, &why))
      plat::PrintError(kProgram, queueWhat, why);
    else
      ReportStartFailure(queueWhat);
    CloseHandlesAndKit();
    return 1;
  }
  StopEvent = plat::CreateEvent(nullptr, false, false);
  if (StopEvent == plat::kNoHandle) {
    ReportStartFailure("cannot create the reader's stop event");
    CloseHandlesAndKit();
    return 1;
  }
  StartLiveView(options.live);
  plat::Handle reader = plat::CreateThread(TouchReader, nullptr);
  if (reader == plat::kNoHandle) {
    ReportStartFailure("cannot start the touch reader thread");
    StopLiveView();
    CloseHandlesAndKit();
    return 1;
  }
  OpenPerfHooks();
  // Reachable from outside only now, once the reader has started and dropped what
  // waited in the queue before it.
  StartOutsideServices(options);

  plat::Msg msg{};
  int fetched;
  while ((fetched = plat::GetMessage(&msg, plat::kNoHandle, 0, 0)) != 0) {
    if (fetched < 0) break;  // the queue itself failed: leave as after a quit
    plat::TranslateMessage(&msg);
    plat::DispatchMessage(&msg);
  }
  const int exitCode = fetched == 0 ? static_cast<int>(msg.wParam) : 1;

  ClosePerfHooks();
  plat::SetEvent(StopEvent);
  plat::WaitForSingleObject(reader, kReaderStopWaitMs);
  plat::CloseHandle(reader);
  StopLiveView();
  StopOutsideServices();
  CloseHandlesAndKit();
  return exitCode;
}
