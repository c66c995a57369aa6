/*
 * Routes the main window's messages and keeps track of which kind of gesture the window receives.
 * Creation prepares the canvas that later paints copy, and destruction posts the quit message that
 * ends the loop in ProgramEntry. Create, destroy and paint return their own result; the other
 * messages go on to DefWindowProc after their handler has run. Handlers for optional features
 * first test a setting, the companion mode or the live view, so a message for a feature that is
 * off has no effect of its own.
 */
#include "app/main_window.h"

#include "app/live_view.h"
#include "core/app_messages.h"
#include "core/app_state.h"
#include "gesture/data_readout.h"
#include "gesture/gesture_handler.h"
#include "platform/base/debug.h"
#include "platform/gesture/gesture.h"
#include "platform/kernel/kernel.h"
#include "platform/window/window.h"
#include "render/background.h"
#include "render/drawing_kit.h"
#include "settings/settings.h"

// Starts as pan and scroll, so creation with ShowDM at 0 finds nothing to switch and makes no
// gesture call.
std::uint32_t CurrentGestureKind = 0;

namespace {

// A mask has one bit per gesture number: 1 << 4 is 0x10 and 1 << 8 is 0x100, together 0x110.
constexpr std::uint64_t kPanScrollMask = 0x110;            // PAN (4) and SCROLL (8)
constexpr std::uint64_t kDirectManipulationMask = 0x1000;  // DIRECT MANIPULATION (12)
constexpr std::uint32_t kScopeWindowOnly = 0;

// Runs inside plat::CreateWindow, before CreateMainWindow has stored MainWindow, so the handle
// must come from the parameter. The result of the gesture switch is not used: a failure there does
// not stop the creation.
plat::LResult OnCreate(plat::Hwnd window, plat::WParam wParam, plat::LParam lParam) {
  CreateCanvas();
  DrawBackground();
  UpdateDataReadout(nullptr, nullptr);
  SwitchGestureKinds(window, Settings.ShowDM != 0 ? 1 : 0);
  return plat::DefWindowProc(window, plat::kWmCreate, wParam, lParam);
}

plat::LResult OnDestroy() {
  // A non-zero CompanionMode means DetectCompanion kept the handle open; otherwise it has already
  // closed it.
  if (CompanionMode) plat::CloseHandle(CompanionEvent);
  plat::PostQuitMessage(0);
  return 0;
}

void OnContactsWarning(plat::WParam noSize) {
  if (Settings.ShowContactsWarning == 0) return;
  if (noSize != 0) {
    ShowWarning(u"\nContacts Warning: Driver is not sending contact width and height!", 1);
  } else {
    ShowWarning(u"\nContacts Warning: Contact information out of declared range!", 1);
  }
}

}  // namespace

plat::LResult MainWindowProc(plat::Hwnd window, std::uint32_t message, plat::WParam wParam,
                             plat::LParam lParam) {
  switch (message) {
    case plat::kWmCreate:
      return OnCreate(window, wParam, lParam);
    case plat::kWmDestroy:
      return OnDestroy();
    case plat::kWmPaint:
      // Both paints copy the canvas, but PaintLive may put the copy off until the next refresh.
      return LiveViewOn() ? PaintLive(window) : PaintFromCanvas(window);
    case plat::kWmGesture:
      OnGesture(static_cast<std::uint32_t>(lParam));
      break;
    case WM_APP_COMPANION:
      if (CompanionMode) plat::SetEvent(CompanionEvent);
      break;
    case WM_APP_STATISTICS:
      if (Settings.ShowStatistics != 0) OnStatistics();
      break;
    case WM_APP_CONTACTS_WARNING:
      OnContactsWarning(wParam);
      break;
    case WM_APP_LIVE_CONTACTS:
      // A wake-up can still be in the queue when the view is off, and must then request no frame.
      if (LiveViewOn()) OnLiveWake();
      break;
    case WM_APP_LIVE_FRAME:
      if (LiveViewOn()) OnLiveFrame();
      break;
    case WM_APP_CLEAR_CONTACTS:
      if (LiveViewOn()) OnClearContacts();
      break;
    default:
      break;
  }
  return plat::DefWindowProc(window, message, wParam, lParam);
}

std::uint32_t SwitchGestureKinds(plat::Hwnd window, std::uint32_t directManipulation) {
  // Reduced to 0 or 1 so that any non-zero argument, such as 5, compares equal to a stored 1.
  const std::uint32_t requested = directManipulation != 0 ? 1 : 0;
  if (requested == CurrentGestureKind) return 1;
  bool enabled;
  if (requested == 1) {
    // A failed disable is only logged; the return value depends on the enable call alone.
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
  // Returns before the new kind is recorded, so the next request for it tries again instead of
  // ending at the early return.
  if (!enabled) return 0;
  CurrentGestureKind = requested;
  return 1;
}
