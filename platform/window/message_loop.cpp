// Fetching, posting, sending and dispatching messages.
#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/window/loop_sources.h"
#include "platform/window/painting.h"
#include "platform/window/thread_queue.h"
#include "platform/window/window_class.h"
#include "platform/window/window_tree.h"

namespace plat {
namespace {

// While messages keep coming, the outside sources (descriptors, display, hooks) still get
// a turn after this many, so a flood of posted messages cannot starve them.
constexpr std::uint32_t kMessagesPerTurn = 32;

}  // namespace

int GetMessage(Msg* msg, Hwnd filter, std::uint32_t first, std::uint32_t last) {
  // Only the whole queue can be fetched: a window filter or message range is refused
  // rather than ignored.
  if (!msg || filter != kNoHandle || first != 0 || last != 0) {
    SetLastError(kErrorInvalidParameter);
    return -1;
  }
  ThreadQueue& queue = CurrentQueue();
  const bool gui = IsGuiQueue(queue);
  for (;;) {
    if (gui && queue.sinceTurn >= kMessagesPerTurn) RunLoopTurn(queue, false);
    if (queue.Take(msg)) {
      EndPaintPass(queue);
      ++queue.sinceTurn;
      return msg->message == kWmQuit ? 0 : 1;
    }
    if (queue.quit) {
      queue.quit = false;
      *msg = Msg{kNoHandle, kWmQuit, static_cast<WParam>(queue.quitCode), 0, GetTickCount()};
      return 0;
    }
    if (TakePaintMessage(queue, msg)) {
      ++queue.sinceTurn;
      return 1;
    }
    RunLoopTurn(queue, true);
  }
}

bool TranslateMessage(const Msg*) {
  return false;
}  // no keyboard: nothing to translate

LResult DispatchMessage(const Msg* msg) {
  if (!msg || msg->window == kNoHandle) return 0;
  std::shared_ptr<Window> w = LookupWindow(msg->window);
  if (!w || w->queue.get() != &CurrentQueue()) return 0;
  return w->windowClass->windowProc(msg->window, msg->message, msg->wParam, msg->lParam);
}

LResult SendMessage(Hwnd window, std::uint32_t message, WParam wParam, LParam lParam) {
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  // Sending runs the procedure at once, which only the owning thread may do.
  if (w->queue.get() != &CurrentQueue()) {
    SetLastError(kErrorAccessDenied);
    return 0;
  }
  return w->windowClass->windowProc(window, message, wParam, lParam);
}

bool PostMessage(Hwnd window, std::uint32_t message, WParam wParam, LParam lParam) {
  std::shared_ptr<ThreadQueue> queue;
  if (window == kNoHandle) {
    queue = CurrentQueueShared();  // a message for the thread itself
  } else {
    std::shared_ptr<Window> w = LookupWindow(window);
    if (!w) {
      SetLastError(kErrorInvalidHandle);
      return false;
    }
    queue = w->queue;
  }
  if (!queue->Post(Msg{window, message, wParam, lParam, GetTickCount()})) {
    SetLastError(kErrorNotEnoughMemory);
    return false;
  }
  return true;
}

void PostQuitMessage(int exitCode) {
  if (TraceEnabled()) TraceCall("PostQuitMessage", std::to_string(exitCode));
  ThreadQueue& queue = CurrentQueue();
  queue.quit = true;
  queue.quitCode = exitCode;
}

}  // namespace plat
