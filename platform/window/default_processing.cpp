// Default processing of window messages.
#include <atomic>

#include "platform/draw/draw.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "platform/window/window_system.h"
#include "platform/window/window_tree.h"

namespace plat {
namespace {

// Null until SetGestureReleaser is called; atomic, so it may be set on one thread while another
// processes messages.
std::atomic<GestureReleaser> gestureReleaser{nullptr};

}  // namespace

void SetGestureReleaser(GestureReleaser releaser) {
  gestureReleaser.store(releaser);
}

LResult DefWindowProc(Hwnd window, std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kWmClose:
      DestroyWindow(window);
      return 0;
    case kWmGesture:
      if (GestureReleaser release = gestureReleaser.load()) {
        release(static_cast<std::uint32_t>(lParam));
      }
      return 0;
    case kWmPaint: {
      // Validates, so the paint message is not made again.
      PaintStruct paint{};
      if (BeginPaint(window, &paint) != kNoHandle) EndPaint(window, &paint);
      return 0;
    }
    case kWmEraseBkgnd: {
      std::shared_ptr<Window> w = LookupWindow(window);
      if (!w || w->windowClass->background == kNoHandle) return 0;
      const Rect client{0, 0, w->frame.clientWidth, w->frame.clientHeight};
      return FillRectLater(static_cast<Hdc>(wParam), &client, w->windowClass->background) ? 1 : 0;
    }
    default:
      return 0;
  }
}

}  // namespace plat
