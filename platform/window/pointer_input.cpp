// Pointer input from the display backend: close-box clicks, and everything else to the
// contact sink (the gesture engine) and the program's observer.
#include <vector>

#include "platform/window/pointer_capture.h"
#include "platform/window/rect_math.h"
#include "platform/window/window_system.h"
#include "platform/window/window_tree.h"

namespace plat {
namespace {

// There is a single capture, so one contact at a time can hold a close box.
struct Capture {
  bool active = false;
  std::int32_t id = 0;
  Hwnd window = kNoHandle;
};

struct PointerState {
  Capture capture;
  ContactSink contactSink = nullptr;
  void* contactContext = nullptr;
  FrameSink frameSink = nullptr;
  void* frameContext = nullptr;
  PointerObserver observer = nullptr;
  PointerFrameObserver frameObserver = nullptr;
  void* observerContext = nullptr;
};

PointerState state;

bool InCloseBox(Hwnd window, std::int32_t x, std::int32_t y) {
  std::shared_ptr<Window> w = LookupWindow(window);
  // Children are excluded because their x and y are relative to the parent's client area, while
  // the point tested here is in screen pixels.
  if (!w || !w->frame.closeBox || w->IsChild()) return false;
  // Widened first because the difference may leave 32 bits: 2000000000 minus -2000000000 is
  // 4000000000.
  const std::int64_t dx = std::int64_t{x} - w->x;
  const std::int64_t dy = std::int64_t{y} - w->y;
  const Rect& box = w->frame.closeBoxRect;
  return dx >= box.left && dx < box.right && dy >= box.top && dy < box.bottom;
}

}  // namespace

void ForgetPointerCapture(Hwnd window) {
  if (state.capture.active && state.capture.window == window) state.capture = Capture{};
}

void ForgetAllPointerCaptures() {
  state.capture = Capture{};
}

void SetContactSink(ContactSink sink, void* context) {
  state.contactSink = sink;
  state.contactContext = context;
}

void SetFrameSink(FrameSink sink, void* context) {
  state.frameSink = sink;
  state.frameContext = context;
}

void SetPointerObserver(PointerObserver contact, PointerFrameObserver frameEnd, void* context) {
  state.observer = contact;
  state.frameObserver = frameEnd;
  state.observerContext = context;
}

void PointerInput(std::int32_t id, std::int32_t x, std::int32_t y, PointerPhase phase,
                  std::uint32_t timeMs) {
  Capture& capture = state.capture;
  // A captured contact is used up here, so neither the sink nor the observer sees it. Moves are
  // ignored: sliding off the box and back before lifting still closes the window, while lifting
  // elsewhere just ends the capture.
  if (capture.active && capture.id == id) {
    if (phase == PointerPhase::kUp && InCloseBox(capture.window, x, y)) {
      // Posted, not sent, so the window procedure handles the close from the message loop and not
      // inside this call.
      PostMessage(capture.window, kWmClose, 0, 0);
    }
    if (phase == PointerPhase::kUp || phase == PointerPhase::kCancel) capture = Capture{};
    return;
  }
  // While one contact holds a close box, a second one going down on a box is passed on as ordinary
  // input.
  if (phase == PointerPhase::kDown && !capture.active) {
    const Hwnd top = WindowFromPoint(Point{x, y});
    if (top != kNoHandle && InCloseBox(top, x, y)) {
      capture = Capture{true, id, top};
      return;
    }
  }
  if (state.contactSink) state.contactSink(id, x, y, phase, timeMs, state.contactContext);
  if (state.observer) state.observer(id, x, y, phase, timeMs, state.observerContext);
}

void PointerFrameEnd() {
  // Frame ends are reported even when every contact of the frame was captured.
  if (state.frameSink) state.frameSink(state.frameContext);
  if (state.frameObserver) state.frameObserver(state.observerContext);
}

void RequestCloseAll() {
  std::vector<Hwnd> tops;
  {
    std::lock_guard<std::mutex> lock(TreeMutex());
    tops = TopLevelWindows();
  }
  for (Hwnd h : tops) PostMessage(h, kWmClose, 0, 0);
}

}  // namespace plat
