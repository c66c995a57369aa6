/*
 * Routes the main window's messages to the one Viewer set by AttachViewer and swaps the gesture
 * kinds enabled on that window. Create, destroy and paint return their handler's result at once,
 * while the other messages are handled and then still passed on to DefWindowProc. The live
 * messages reach their handlers only while LiveViewOn holds. The viewer's gestureKind records
 * which kind is on, and SwitchGestureKinds compares with it and updates it.
 */
#include "app/main_window.h"

#include "app/live_view.h"
#include "app/viewer.h"
#include "core/app_messages.h"
#include "gesture/data_readout.h"
#include "gesture/gesture_handler.h"
#include "platform/base/debug.h"
#include "platform/gesture/gesture.h"
#include "platform/kernel/kernel.h"
#include "platform/port/port.h"
#include "platform/window/window.h"
#include "render/background.h"
#include "render/drawing_kit.h"
#include "settings/settings.h"

namespace {

Viewer* attached = nullptr;

// Each gesture kind is the bit at its number: 1 << 4 is 0x10 and 1 << 8 is 0x100, together 0x110.
constexpr std::uint64_t kPanScrollMask = 0x110;            // PAN (4) and SCROLL (8)
constexpr std::uint64_t kDirectManipulationMask = 0x1000;  // DIRECT MANIPULATION (12)
constexpr std::uint32_t kScopeWindowOnly = 0;

plat::LResult OnCreate(Viewer& viewer, plat::Hwnd window, plat::WParam wParam,
                       plat::LParam lParam) {
  // The Canvas has to exist before the background is drawn on it.
  CreateCanvas(viewer.render);
  DrawBackground(viewer.render);
  UpdateDataReadout(viewer.readout, nullptr, nullptr);
  // gestureKind starts at 0, so with ShowDM 0 this returns without touching the window's gestures.
  // The result is ignored: a failed switch does not stop the creation.
  SwitchGestureKinds(viewer, window, viewer.settings.ShowDM != 0 ? 1 : 0);
  return plat::DefWindowProc(window, plat::kWmCreate, wParam, lParam);
}

plat::LResult OnDestroy(Viewer& viewer) {
  if (viewer.companion.on) {
    plat::CloseHandle(viewer.companion.event);
    // Resetting clears `on` together with the handle, so a later WM_APP_COMPANION cannot signal
    // the closed event and a second destroy cannot close it again.
    viewer.companion = Companion{};
  }
  plat::PostQuitMessage(0);
  return 0;
}

void OnContactsWarning(const Viewer& viewer, plat::WParam noSize) {
  if (viewer.settings.ShowContactsWarning == 0) return;
  if (noSize != 0) {
    ShowWarning(viewer.readout,
                u"\nContacts Warning: Driver is not sending contact width and height!", 1);
  } else {
    ShowWarning(viewer.readout, u"\nContacts Warning: Contact information out of declared range!",
                1);
  }
}

}  // namespace

void AttachViewer(Viewer* viewer) {
  attached = viewer;
}

plat::LResult MainWindowProc(plat::Hwnd window, std::uint32_t message, plat::WParam wParam,
                             plat::LParam lParam) {
  // Without a viewer, before it is attached or after it is cleared, every message gets the default
  // handling.
  if (!attached) return plat::DefWindowProc(window, message, wParam, lParam);
  Viewer& viewer = *attached;
  switch (message) {
    case plat::kWmCreate:
      return OnCreate(viewer, window, wParam, lParam);
    case plat::kWmDestroy:
      return OnDestroy(viewer);
    case plat::kWmPaint:
      return LiveViewOn(viewer) ? PaintLive(viewer, window)
                                : PaintFromCanvas(viewer.render, window);
    case plat::kWmGesture:
      // The low 32 bits of lParam are the gesture handle; OnGesture uses it before DefWindowProc
      // receives the same message.
      OnGesture(viewer.gestures, static_cast<std::uint32_t>(lParam));
      break;
    case plat::kWmPortSessionAbandoned:
      OnSessionAbandoned(viewer.gestures);
      break;
    case WM_APP_COMPANION:
      if (viewer.companion.on) plat::SetEvent(viewer.companion.event);
      break;
    case WM_APP_STATISTICS:
      if (viewer.settings.ShowStatistics != 0) OnStatistics(viewer.gestures);
      break;
    case WM_APP_CONTACTS_WARNING:
      OnContactsWarning(viewer, wParam);
      break;
    case WM_APP_LIVE_CONTACTS:
      if (LiveViewOn(viewer)) OnLiveWake(viewer);
      break;
    case WM_APP_LIVE_FRAME:
      if (LiveViewOn(viewer)) OnLiveFrame(viewer);
      break;
    case WM_APP_CLEAR_CONTACTS:
      if (LiveViewOn(viewer)) OnClearContacts(viewer);
      break;
    default:
      break;
  }
  return plat::DefWindowProc(window, message, wParam, lParam);
}

std::uint32_t SwitchGestureKinds(Viewer& viewer, plat::Hwnd window,
                                 std::uint32_t directManipulation) {
  // Folds every non-zero value to 1 so that it compares with gestureKind: 5 counts as 1.
  const std::uint32_t requested = directManipulation != 0 ? 1 : 0;
  if (requested == viewer.gestureKind) return 1;
  bool enabled;
  if (requested == 1) {
    // The old kind goes off before the new one comes on. A failed disable is only logged; the
    // return value depends on the enable alone.
    if (!plat::DisableGestures(window, kPanScrollMask, kScopeWindowOnly))
      plat::DebugOutput(u"ERROR -- Unable to disable PAN/SCROLL gestures");
    enabled = plat::EnableGestures(window, kDirectManipulationMask, kScopeWindowOnly);
    if (!enabled) plat::DebugOutput(u"ERROR -- Unable to enable DM gestures");
    plat::DebugOutput(u"<<<<< Now using DIRECTMANIPULATION Gestures >>>>>");
  } else {
    if (!plat::DisableGestures(window, kDirectManipulationMask, kScopeWindowOnly))
      plat::DebugOutput(u"ERROR -- Unable to disable DM gestures");
    enabled = plat::EnableGestures(window, kPanScrollMask, kScopeWindowOnly);
    if (!enabled) plat::DebugOutput(u"ERROR -- Unable to enable PAN/SCROLL gestures");
    plat::DebugOutput(u">>>>> Now using PAN/SCROLL Gestures <<<<<");
  }
  // gestureKind changes only after a successful enable, so repeating a failed request tries again
  // instead of returning early.
  if (!enabled) return 0;
  viewer.gestureKind = requested;
  return 1;
}
