#include "platform/window/painting.h"

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/draw/draw.h"
#include "platform/draw/surface.h"
#include "platform/kernel/kernel.h"
#include "platform/window/display.h"
#include "platform/window/rect_math.h"
#include "platform/window/refresh.h"
#include "platform/window/screen_composer.h"

namespace plat {
namespace {

Rect WholeClient(const Window& w) {
  return Rect{0, 0, w.frame.clientWidth, w.frame.clientHeight};
}

// The first shown window of the queue with an update region, and its place in `windows`.
Hwnd FindPaintable(ThreadQueue& queue, std::size_t* place = nullptr) {
  if (queue.updateCount == 0) return kNoHandle;
  for (std::size_t i = 0; i < queue.windows.size(); ++i) {
    std::shared_ptr<Window> w = LookupWindow(queue.windows[i]);
    if (w && w->hasUpdate && IsShownOnScreen(*w)) {
      if (place) *place = i;
      return queue.windows[i];
    }
  }
  return kNoHandle;
}

constexpr std::uint64_t kNoRefresh = ~std::uint64_t{0};

// Paints wait for the refresh on the GUI thread once a display shows them.
bool Paced(const ThreadQueue& queue) {
  return IsGuiQueue(queue) && DisplayBackendName()[0] != '\0';
}

// Whether the window at `place` of the queue may paint now. A pass starts with a new
// refresh and goes on down the windows; a window it has passed already waits for the next.
bool PaintAllowed(ThreadQueue& queue, std::size_t place) {
  if (!Paced(queue)) return true;
  if (queue.paintPass && place >= queue.paintPassNext) {
    queue.paintPassNext = place + 1;
    return true;
  }
  queue.paintPass = false;
  const std::uint64_t refresh = RefreshIndexAt(DisplayClockUs());
  if (queue.paintedRefresh != kNoRefresh && refresh <= queue.paintedRefresh) return false;
  queue.paintedRefresh = refresh;
  queue.paintPass = true;
  queue.paintPassNext = place + 1;
  return true;
}

}  // namespace

void AddUpdate(Window& window, const Rect& clientRect, bool erase) {
  // In a 40 by 30 client area, {-10, -10, 50, 50} becomes {0, 0, 40, 30}. A rectangle wholly
  // outside is dropped and causes no paint.
  const Rect r = RectIntersect(clientRect, WholeClient(window));
  if (RectEmpty(r)) return;
  if (!window.hasUpdate) {
    window.hasUpdate = true;
    window.update = r;
    window.eraseUpdate = erase;
    // Counted only when a window goes from no region to one, to balance the single decrement in
    // DropUpdate.
    ++window.queue->updateCount;
    return;
  }
  // The union is a bounding box: {0, 0, 10, 10} and {90, 90, 100, 100} give {0, 0, 100, 100}, so
  // the gap is repainted too.
  window.update = RectUnion(window.update, r);
  window.eraseUpdate = window.eraseUpdate || erase;
}

void DropUpdate(Window& window) {
  if (!window.hasUpdate) return;
  window.hasUpdate = false;
  window.eraseUpdate = false;
  window.update = Rect{0, 0, 0, 0};
  --window.queue->updateCount;
}

bool HasPaintMessage(ThreadQueue& queue) {
  return FindPaintable(queue) != kNoHandle;
}

bool TakePaintMessage(ThreadQueue& queue, Msg* msg) {
  std::size_t place = 0;
  const Hwnd h = FindPaintable(queue, &place);
  if (h == kNoHandle) {
    queue.paintPass = false;
    return false;
  }
  if (!PaintAllowed(queue, place)) return false;
  *msg = Msg{h, kWmPaint, 0, 0, GetTickCount()};
  return true;
}

std::uint32_t PaintDueInMs(ThreadQueue& queue) {
  std::size_t place = 0;
  if (FindPaintable(queue, &place) == kNoHandle) return kInfinite;
  if (!Paced(queue) || queue.paintedRefresh == kNoRefresh) return 0;
  if (queue.paintPass && place >= queue.paintPassNext) return 0;
  const std::uint64_t now = DisplayClockUs();
  const std::uint64_t next = (queue.paintedRefresh + 1) * DisplayRefreshPeriodUs();
  if (now >= next) return 0;
  return static_cast<std::uint32_t>((next - now + 999) / 1000);
}

void EndPaintPass(ThreadQueue& queue) {
  queue.paintPass = false;
}

void ResetPaintPacing() {
  if (std::shared_ptr<ThreadQueue> gui = GuiQueue()) {
    gui->paintedRefresh = kNoRefresh;
    gui->paintPass = false;
  }
}

void PaintPendingNow() {
  ThreadQueue& queue = CurrentQueue();
  // Each paint validates its window; the bound stops a procedure that never does.
  for (std::size_t i = 0, n = 2 * queue.windows.size() + 1; i < n; ++i) {
    const Hwnd h = FindPaintable(queue);
    if (h == kNoHandle) break;
    SendMessage(h, kWmPaint, 0, 0);
  }
}

bool InvalidateRect(Hwnd window, const Rect* rect, bool erase) {
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  AddUpdate(*w, rect ? *rect : WholeClient(*w), erase);
  return true;
}

bool ValidateWindow(Hwnd window) {
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  DropUpdate(*w);
  return true;
}

bool UpdateWindow(Hwnd window) {
  if (TraceEnabled()) TraceCall("UpdateWindow");
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (w->hasUpdate && IsShownOnScreen(*w)) {
    // An explicit paint counts as the refresh's paint: what comes after waits for the next.
    if (Paced(*w->queue) && !w->queue->paintPass) {
      w->queue->paintedRefresh = RefreshIndexAt(DisplayClockUs());
    }
    SendMessage(window, kWmPaint, 0, 0);
  }
  return true;
}

Hdc BeginPaint(Hwnd window, PaintStruct* paint) {
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w || !paint) {
    SetLastError(w ? kErrorInvalidParameter : kErrorInvalidHandle);
    return kNoHandle;
  }
  const Rect area = w->hasUpdate ? w->update : Rect{0, 0, 0, 0};
  const bool erase = w->hasUpdate && w->eraseUpdate;
  // The region is dropped after its values are copied but before the erase message goes out, so an
  // invalidation made while that message is handled starts a new region instead of being lost.
  DropUpdate(*w);

  // The context draws in client coordinates, clipped to the area being painted.
  const Rect clip{area.left + w->frame.clientLeft, area.top + w->frame.clientTop,
                  area.right + w->frame.clientLeft, area.bottom + w->frame.clientTop};
  // One context is kept per window and aimed again at each paint, with the current surface, client
  // offset and clip; EndPaint leaves it alive for the next one.
  if (w->paintDc == kNoHandle) {
    w->paintDc = CreateSurfaceDC(w->surface.get(), w->frame.clientLeft, w->frame.clientTop, clip);
  } else if (!SetSurfaceDCTarget(w->paintDc, w->surface.get(), w->frame.clientLeft,
                                 w->frame.clientTop, clip)) {
    return kNoHandle;
  }
  if (w->paintDc == kNoHandle) return kNoHandle;

  bool erased = false;
  if (erase) {
    erased = SendMessage(window, kWmEraseBkgnd, static_cast<WParam>(w->paintDc), 0) != 0;
  }
  *paint = PaintStruct{w->paintDc, erase && !erased, area};
  return w->paintDc;
}

bool EndPaint(Hwnd window, const PaintStruct* paint) {
  if (!paint || !IsWindow(window)) return false;
  FlushDC(paint->dc);  // an erase the paint did not draw over
  MarkScreenChanged();
  return true;
}

}  // namespace plat
