// The window records and the tree they form: the handle table, the top-level windows in
// z-order (last on top), each window's children, and the geometry derived from it.
//
// A window belongs to the thread that created it and is used on that thread. What other
// threads may touch (the table, the lists, the titles, for FindWindow and PostMessage) is
// guarded by TreeMutex(), which is never held while a window procedure runs.
#pragma once
#include <cairo.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/handle_table.h"
#include "platform/window/frame_metrics.h"
#include "platform/window/window.h"

namespace plat {

struct ClassRecord;
struct ThreadQueue;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct Window {
  Hwnd handle = kNoHandle;
  std::shared_ptr<const ClassRecord> windowClass;
  std::shared_ptr<ThreadQueue> queue;  // of the creating thread
  std::u16string title;                // written under TreeMutex
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t id = 0;
  Hwnd parent = kNoHandle;  // children only
  // Position relative to the parent's client area (the screen for a top-level window).
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  FrameMetrics frame;
  bool visible = false;
  bool destroying = false;
  SurfacePtr surface;  // the whole window: frame and client area as last painted
  Hdc paintDc = kNoHandle;
  bool hasUpdate = false;
  bool eraseUpdate = false;
  Rect update{0, 0, 0, 0};     // client coordinates
  std::vector<Hwnd> children;  // z-order, last on top; under TreeMutex

  bool IsChild() const { return (style & kWsChild) != 0; }
};

std::mutex& TreeMutex();
HandleTable<Window>& WindowTable();
std::vector<Hwnd>& TopLevelWindows();  // under TreeMutex

std::shared_ptr<Window> LookupWindow(Hwnd window);
// The window and every ancestor are visible.
bool IsShownOnScreen(const Window& window);
// Where the client area's (0, 0) lies on the screen, and the window's own (0, 0).
Point ClientOriginOnScreen(const Window& window);
Point WindowOriginOnScreen(const Window& window);

}  // namespace plat
