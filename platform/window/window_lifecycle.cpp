// Creating, showing, renaming and destroying windows.
#include <algorithm>
#include <atomic>
#include <string>

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/base/text.h"
#include "platform/draw/draw.h"
#include "platform/window/frame_painter.h"
#include "platform/window/painting.h"
#include "platform/window/pointer_capture.h"
#include "platform/window/screen_composer.h"
#include "platform/window/thread_queue.h"
#include "platform/window/window_class.h"
#include "platform/window/window_system.h"
#include "platform/window/window_tree.h"

namespace plat {
namespace {

// Atomic, so it can be replaced while another thread is destroying a window.
std::atomic<WindowDestroyedHook> g_destroyedHook{nullptr};

constexpr std::int32_t kMaxWindowSide = 16384;  // the backing surface must be made
constexpr std::size_t kMaxWindowText = 32767;

void AssignText(std::u16string* target, const char16_t* text) {
  std::size_t length = 0;
  if (!text) {
    target->clear();
    return;
  }
  StrLength(text, kMaxWindowText, &length);  // longer texts are cut at the bound
  target->assign(text, length);
}

// Takes the handle out of its parent's child list, or out of the top-level list when it has no
// parent or the parent can no longer be found. A handle that is not in the list changes nothing.
void Unlink(const Window& w) {
  std::lock_guard<std::mutex> lock(TreeMutex());
  std::vector<Hwnd>* list = &TopLevelWindows();
  std::shared_ptr<Window> parent;
  if (w.parent != kNoHandle) {
    parent = LookupWindow(w.parent);
    if (parent) list = &parent->children;
  }
  list->erase(std::remove(list->begin(), list->end(), w.handle), list->end());
}

std::string TraceDetail(const char16_t* className, const char16_t* title) {
  return ToUtf8(className ? className : u"") + " \"" + ToUtf8(title ? title : u"") + "\"";
}

}  // namespace

// Validates first, then builds the record, enters it in the handle table, the tree and the
// thread's queue, and sends the creation message last, when the handle already works in other
// calls. Failures before the table entry need no undoing, because the local shared pointer frees
// the record.
Hwnd CreateWindow(std::uint32_t exStyle, const char16_t* className, const char16_t* title,
                  std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height, Hwnd parent, std::uint32_t menuOrId,
                  std::uint32_t /*instance*/, void* param) {
  if (TraceEnabled()) TraceCall("CreateWindow", TraceDetail(className, title));
  if (FaultHit(FaultOp::kWindowCreate)) {
    SetLastError(kErrorGeneric);
    return kNoHandle;
  }
  std::shared_ptr<const ClassRecord> windowClass = FindClass(className);
  if (!windowClass) {
    SetLastError(kErrorInvalidParameter);
    return kNoHandle;
  }
  const bool child = (style & kWsChild) != 0;
  std::shared_ptr<Window> parentWindow;
  if (child) {
    parentWindow = LookupWindow(parent);
    // A parent being destroyed takes no more children: one added after DestroyWindow copied the
    // child list would be left behind.
    if (!parentWindow || parentWindow->destroying) {
      SetLastError(kErrorInvalidHandle);
      return kNoHandle;
    }
  }
  // Negative sizes count as zero, while a side above 16384 is refused rather than cut.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width > kMaxWindowSide || height > kMaxWindowSide) {
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }

  auto w = std::make_shared<Window>();
  w->windowClass = windowClass;
  // The creating thread becomes the owner; DestroyWindow compares this queue with the caller's.
  w->queue = CurrentQueueShared();
  AssignText(&w->title, title);
  w->style = style;
  w->exStyle = exStyle;
  // For a window without the child style, both the identifier and the parent argument are dropped.
  w->id = child ? menuOrId : 0;
  w->parent = child ? parent : kNoHandle;
  w->x = x;
  w->y = y;
  w->width = width;
  w->height = height;
  w->frame = ComputeFrameMetrics(style, exStyle, width, height);
  w->visible = (style & kWsVisible) != 0;
  w->surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  if (cairo_surface_status(w->surface.get()) != CAIRO_STATUS_SUCCESS) {
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  const Hwnd handle = WindowTable().Add(w);
  if (handle == kNoHandle) {
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  // The table assigns the handle, so the record learns it only now; Unlink later searches for this
  // value.
  w->handle = handle;
  {
    std::lock_guard<std::mutex> lock(TreeMutex());
    (parentWindow ? parentWindow->children : TopLevelWindows()).push_back(handle);
  }
  // No lock is needed: the list belongs to the owning thread, which is the one running here.
  w->queue->windows.push_back(handle);

  // Until its first paint the client area shows the class brush.
  PaintFrame(*w);
  FillClientWithClassBrush(*w);
  // Leaves the whole client area waiting for a first paint, with erase, rather than painting it
  // through the window procedure here.
  AddUpdate(*w, Rect{0, 0, w->frame.clientWidth, w->frame.clientHeight}, true);
  MarkScreenChanged();

  // The creation message's second parameter is the creation parameter itself.
  if (SendMessage(handle, kWmCreate, 0, reinterpret_cast<LParam>(param)) == -1) {
    // The error is set after DestroyWindow, which may set one of its own if the window is already
    // gone.
    DestroyWindow(handle);
    SetLastError(kErrorGeneric);
    return kNoHandle;
  }
  if (!IsWindow(handle)) {  // destroyed itself while being created
    SetLastError(kErrorGeneric);
    return kNoHandle;
  }
  return handle;
}

// Tears a window down from the top: its own destruction message goes out first, then its children
// are destroyed, and only then is it unlinked and its handle removed. The window procedure can
// therefore still use the handle and the children while it handles kWmDestroy.
bool DestroyWindow(Hwnd window) {
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (w->queue.get() != &CurrentQueue()) {  // only the owning thread destroys a window
    SetLastError(kErrorAccessDenied);
    return false;
  }
  // A window procedure that calls DestroyWindow again from its kWmDestroy handling ends here, so
  // the message is not sent twice.
  if (w->destroying) return true;
  if (TraceEnabled()) TraceCall("DestroyWindow", ToUtf8(w->title));
  // Must come before the flag and the message, while the window is still part of the screen.
  if (GetParent(window) == kNoHandle) WriteExitSnapshotNow();
  w->destroying = true;
  SendMessage(window, kWmDestroy, 0, 0);

  // Works on a copy because each child's Unlink locks TreeMutex and erases from w->children.
  // Looping over the original would invalidate the iterators, and holding the mutex throughout
  // would deadlock.
  std::vector<Hwnd> children;
  {
    std::lock_guard<std::mutex> lock(TreeMutex());
    children = w->children;
  }
  // The youngest child goes first.
  for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyWindow(*it);

  Unlink(*w);
  std::vector<Hwnd>& owned = w->queue->windows;
  owned.erase(std::remove(owned.begin(), owned.end(), window), owned.end());
  DropUpdate(*w);
  ForgetPointerCapture(window);
  // A paint context can still be open if the window is destroyed between BeginPaint and EndPaint.
  if (w->paintDc != kNoHandle) {
    DeleteDC(w->paintDc);
    w->paintDc = kNoHandle;
  }
  // From here the handle no longer resolves; the local shared pointer keeps the record alive until
  // the return.
  WindowTable().Remove(window);
  MarkScreenChanged();
  // The hook is loaded once, so the pointer tested is the one called. It receives a handle that is
  // already out of the table.
  if (WindowDestroyedHook hook = g_destroyedHook.load()) hook(window);
  return true;
}

void SetWindowDestroyedHook(WindowDestroyedHook hook) {
  g_destroyedHook.store(hook);
}

// Returns the earlier visibility, not success: false means that the window was hidden or that the
// handle is unknown. Every command except kSwHide shows the window.
bool ShowWindow(Hwnd window, int command) {
  if (TraceEnabled()) TraceCall("ShowWindow", std::to_string(command));
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  const bool was = w->visible;
  const bool show = command != kSwHide;
  // Repeating the current state causes no repaint and no new composition.
  if (was != show) {
    {
      std::lock_guard<std::mutex> lock(TreeMutex());
      w->visible = show;
    }
    // A newly shown window repaints its whole client area; hiding needs no paint, only a new
    // screen.
    if (show) AddUpdate(*w, Rect{0, 0, w->frame.clientWidth, w->frame.clientHeight}, true);
    MarkScreenChanged();
  }
  return was;
}

bool SetWindowText(Hwnd window, const char16_t* text) {
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  {
    // Guards the title against GetWindowText, which reads it under the same mutex.
    std::lock_guard<std::mutex> lock(TreeMutex());
    AssignText(&w->title, text);
  }
  // The caption is redrawn at once, whereas a static control, which shows the title as its
  // content, is only invalidated and repaints with its next paint message.
  if (w->frame.caption) PaintFrame(*w);
  if (w->windowClass->builtInStatic) {
    AddUpdate(*w, Rect{0, 0, w->frame.clientWidth, w->frame.clientHeight}, true);
  }
  return true;
}

int GetWindowText(Hwnd window, char16_t* buffer, int capacity) {
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w) {
    SetLastError(kErrorInvalidHandle);
    // The buffer is terminated even on failure, so a caller that ignores the result reads an empty
    // string.
    if (buffer && capacity > 0) buffer[0] = u'\0';
    return 0;
  }
  // Also keeps capacity - 1 from going negative and turning into a huge size in the cast below.
  if (!buffer || capacity <= 0) return 0;
  std::lock_guard<std::mutex> lock(TreeMutex());
  // With a title of 7 characters and a capacity of 5, n is 4 and the terminator goes to index 4.
  const std::size_t n = std::min(w->title.size(), static_cast<std::size_t>(capacity - 1));
  std::copy_n(w->title.data(), n, buffer);
  buffer[n] = u'\0';
  return static_cast<int>(n);
}

}  // namespace plat
