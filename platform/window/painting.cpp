/*
 * Keeps each window's pending repaint as one rectangle and makes paint messages from it on demand.
 * TakePaintMessage leaves the rectangle in place, so the same window is found again until
 * BeginPaint or ValidateWindow drops it. The queue's updateCount is the number of its windows with
 * a pending rectangle, which lets the loop skip the search when there is none. BeginPaint hands
 * out a context clipped to the rectangle, and EndPaint marks the screen for composing again.
 */
#include "platform/window/painting.h"

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/draw/draw.h"
#include "platform/draw/surface.h"
#include "platform/kernel/kernel.h"
#include "platform/window/rect_math.h"
#include "platform/window/screen_composer.h"

namespace plat {
namespace {

Rect WholeClient(const Window& w) {
  return Rect{0, 0, w.frame.clientWidth, w.frame.clientHeight};
}

// The first shown window of the queue with an update region.
Hwnd FindPaintable(ThreadQueue& queue) {
  if (queue.updateCount == 0) return kNoHandle;
  for (Hwnd h : queue.windows) {
    std::shared_ptr<Window> w = LookupWindow(h);
    // A window that is not shown keeps its region and its place in updateCount, so it is painted
    // once it appears.
    if (w && w->hasUpdate && IsShownOnScreen(*w)) return h;
  }
  return kNoHandle;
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
  const Hwnd h = FindPaintable(queue);
  if (h == kNoHandle) return false;
  *msg = Msg{h, kWmPaint, 0, 0, GetTickCount()};
  return true;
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
  if (w->hasUpdate && IsShownOnScreen(*w)) SendMessage(window, kWmPaint, 0, 0);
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
  MarkScreenChanged();
  return true;
}

}  // namespace plat
