// Starting and stopping the window system.
#include "platform/window/window_system.h"

#include <vector>

#include "platform/draw/draw.h"
#include "platform/draw/surface.h"
#include "platform/window/frame_painter.h"
#include "platform/window/pointer_capture.h"
#include "platform/window/screen_composer.h"
#include "platform/window/thread_queue.h"
#include "platform/window/window_class.h"
#include "platform/window/window_tree.h"

namespace plat {
namespace {

// Forgets every window without messages: at shutdown nobody is left to answer them.
void DropAllWindows() {
  // Handles are gathered first so that the table is not changed while ForEach walks it.
  std::vector<Hwnd> handles;
  WindowTable().ForEach([&handles](Handle h, const Window&) { handles.push_back(h); });
  for (Hwnd h : handles) {
    std::shared_ptr<Window> w = WindowTable().Remove(h);
    if (!w) continue;
    if (w->paintDc != kNoHandle) DeleteDC(w->paintDc);
    // Windows of one thread share a queue, so this may run several times on it; repeating it
    // changes nothing.
    w->queue->windows.clear();
    w->queue->updateCount = 0;
  }
  std::lock_guard<std::mutex> lock(TreeMutex());
  TopLevelWindows().clear();
}

}  // namespace

bool WindowSystemInit(std::int32_t width, std::int32_t height) {
  // The screen surface doubles as the running flag, which ReleaseScreen ends.
  if (ScreenSurface() != nullptr) return false;  // already running
  if (!CreateScreen(width, height)) return false;
  SetScreenSurface(ScreenSurface());
  SetGuiQueue(CurrentQueueShared());
  return true;
}

void WindowSystemShutdown() {
  DropAllWindows();
  ForgetAllPointerCaptures();  // the windows went without their destruction
  ClearRegisteredClasses();
  ReleaseFramePainter();
  SetScreenSurface(nullptr);
  ReleaseScreen();
  ThreadQueue& queue = CurrentQueue();
  Msg msg{};
  while (queue.Take(&msg)) {
  }
  queue.quit = false;
  queue.sinceTurn = 0;
  SetGuiQueue(nullptr);
}

}  // namespace plat
