/*
 * Stores window records behind handles and answers where windows lie and which one matches a name,
 * an id or a point. Queries resolve handles through LookupWindow; geometry climbs the parent
 * handles, since each record holds only a parent-relative position. The searches over the child
 * and top-level lists hold TreeMutex for the whole walk, while the geometry queries do not take
 * it.
 */
#include "platform/window/window_tree.h"

#include "platform/base/error.h"
#include "platform/window/rect_math.h"
#include "platform/window/window_class.h"

namespace plat {

// The mutex is not recursive, so code that holds it must not call GetDlgItem, FindWindow or
// WindowFromPoint, which lock it themselves.
std::mutex& TreeMutex() {
  static std::mutex mutex;
  return mutex;
}

HandleTable<Window>& WindowTable() {
  static HandleTable<Window> table(kTagWindow);
  return table;
}

std::vector<Hwnd>& TopLevelWindows() {
  static std::vector<Hwnd> windows;
  return windows;
}

// The returned pointer shares ownership, so the record stays alive while the caller uses it.
std::shared_ptr<Window> LookupWindow(Hwnd window) {
  if (window == kNoHandle) return nullptr;
  return WindowTable().Get(window);
}

bool IsShownOnScreen(const Window& window) {
  if (!window.visible) return false;
  Hwnd parent = window.parent;
  while (parent != kNoHandle) {
    std::shared_ptr<Window> p = LookupWindow(parent);
    // An ancestor whose handle no longer resolves counts as hidden.
    if (!p || !p->visible) return false;
    parent = p->parent;
  }
  return true;
}

// Recurses with ClientOriginOnScreen, one level up per round, until a window has no parent. A
// child at (10, 10) in a top-level window at (100, 50) whose client area starts at (4, 24) gets
// (114, 84).
Point WindowOriginOnScreen(const Window& window) {
  Point origin{window.x, window.y};
  if (window.parent != kNoHandle) {
    if (std::shared_ptr<Window> p = LookupWindow(window.parent)) {
      Point parentClient = ClientOriginOnScreen(*p);
      origin.x = WrapAdd32(origin.x, parentClient.x);
      origin.y = WrapAdd32(origin.y, parentClient.y);
    }
  }
  return origin;
}

Point ClientOriginOnScreen(const Window& window) {
  Point origin = WindowOriginOnScreen(window);
  return Point{WrapAdd32(origin.x, window.frame.clientLeft),
               WrapAdd32(origin.y, window.frame.clientTop)};
}

bool IsWindow(Hwnd window) {
  return LookupWindow(window) != nullptr;
}

// A top-level window also yields kNoHandle; only an unknown handle sets the last error.
Hwnd GetParent(Hwnd window) {
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w) {
    SetLastError(kErrorInvalidHandle);
    return kNoHandle;
  }
  return w->parent;
}

bool ScreenToClient(Hwnd window, Point* point) {
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w || !point) return false;
  Point origin = ClientOriginOnScreen(*w);
  point->x = WrapSub32(point->x, origin.x);
  point->y = WrapSub32(point->y, origin.y);
  return true;
}

bool ClientToScreen(Hwnd window, Point* point) {
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w || !point) return false;
  Point origin = ClientOriginOnScreen(*w);
  point->x = WrapAdd32(point->x, origin.x);
  point->y = WrapAdd32(point->y, origin.y);
  return true;
}

bool GetClientRect(Hwnd window, Rect* rect) {
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w || !rect) return false;
  *rect = Rect{0, 0, w->frame.clientWidth, w->frame.clientHeight};
  return true;
}

bool GetWindowRect(Hwnd window, Rect* rect) {
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w || !rect) return false;
  Point origin = WindowOriginOnScreen(*w);
  *rect = Rect{origin.x, origin.y, WrapAdd32(origin.x, w->width), WrapAdd32(origin.y, w->height)};
  return true;
}

Hwnd GetDlgItem(Hwnd parent, int id) {
  std::shared_ptr<Window> w = LookupWindow(parent);
  if (!w) {
    SetLastError(kErrorInvalidHandle);
    return kNoHandle;
  }
  std::lock_guard<std::mutex> lock(TreeMutex());
  // Searches direct children only. The list runs from bottom to top, so of two children with the
  // same id the lower one is returned.
  for (Hwnd child : w->children) {
    std::shared_ptr<Window> c = LookupWindow(child);
    if (c && c->id == static_cast<std::uint32_t>(id)) return child;
  }
  SetLastError(kErrorFileNotFound);
  return kNoHandle;
}

Hwnd FindWindow(const char16_t* className, const char16_t* title) {
  std::lock_guard<std::mutex> lock(TreeMutex());
  const std::vector<Hwnd>& tops = TopLevelWindows();
  // Walks backwards to meet the topmost window first. A null class name or title matches anything.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    std::shared_ptr<Window> w = LookupWindow(*it);
    if (!w || w->destroying) continue;
    if (className && !SameClassName(w->windowClass->name, className)) continue;
    if (title && w->title != title) continue;
    return *it;
  }
  SetLastError(kErrorFileNotFound);
  return kNoHandle;
}

Hwnd WindowFromPoint(Point screenPoint) {
  std::lock_guard<std::mutex> lock(TreeMutex());
  const std::vector<Hwnd>& tops = TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    std::shared_ptr<Window> w = LookupWindow(*it);
    if (!w || !w->visible) continue;
    // The 64-bit differences cannot overflow. Right and bottom edges are outside: x 100 with width
    // 50 covers 100 to 149. Children are not tested, so a point over one returns its top-level
    // window.
    const std::int64_t dx = std::int64_t{screenPoint.x} - w->x;
    const std::int64_t dy = std::int64_t{screenPoint.y} - w->y;
    if (dx >= 0 && dy >= 0 && dx < w->width && dy < w->height) return *it;
  }
  return kNoHandle;
}

}  // namespace plat
