/*
 * Builds the screen picture in one kept image from the surfaces the windows have already painted.
 * Whoever changes something raises a generation counter, and ComposeScreen returns the kept image
 * as it is while that counter equals the one last composed. Otherwise it copies the top-level
 * windows in list order, later ones over earlier ones, each followed by its visible children.
 * CreateScreen has to succeed first, or there is no image to compose into.
 */
#include "platform/window/screen_composer.h"

#include <atomic>

#include "platform/window/surface_copy.h"
#include "platform/window/window_system.h"

namespace plat {
namespace {

SurfacePtr screen;
std::atomic<std::uint64_t> generation{1};
std::uint64_t composedGeneration = 0;

}  // namespace

bool CreateScreen(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return false;
  SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return false;
  FillSurface(s.get(), kDesktopPixel);
  // The old screen is replaced only once the new one is complete, so a failed call leaves it
  // usable.
  screen = std::move(s);
  composedGeneration = 0;
  MarkScreenChanged();
  return true;
}

void ReleaseScreen() {
  screen.reset();
}

cairo_surface_t* ScreenSurface() {
  return screen.get();
}

void MarkScreenChanged() {
  generation.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t ScreenGeneration() {
  return generation.load(std::memory_order_relaxed);
}

void ComposeWindowTree(cairo_surface_t* dst, const Window& window, std::int64_t x, std::int64_t y,
                       const Area& clip) {
  CopySurfaceArea(dst, clip, window.surface.get(), x, y);
  const std::int64_t clientX = x + window.frame.clientLeft;
  const std::int64_t clientY = y + window.frame.clientTop;
  // The clip narrows at each level, so no descendant draws outside any ancestor's client area. A
  // clip of {0, 0, 800, 600} and a 200 by 200 client area at (700, 500) leave {700, 500, 800,
  // 600}.
  const Area clientClip =
      AreaIntersect(clip, Area{clientX, clientY, clientX + window.frame.clientWidth,
                               clientY + window.frame.clientHeight});
  if (AreaEmpty(clientClip)) return;
  for (Hwnd h : window.children) {
    std::shared_ptr<Window> child = LookupWindow(h);
    // Skipping a hidden child skips its whole subtree.
    if (!child || !child->visible) continue;
    ComposeWindowTree(dst, *child, clientX + child->x, clientY + child->y, clientClip);
  }
}

cairo_surface_t* ComposeScreen() {
  if (!screen) return nullptr;
  // Read before composing: a change marked meanwhile leaves the counter ahead of
  // composedGeneration, so the next call composes again.
  const std::uint64_t now = ScreenGeneration();
  if (now == composedGeneration) return screen.get();
  cairo_surface_t* dst = screen.get();
  const Area all{0, 0, cairo_image_surface_get_width(dst), cairo_image_surface_get_height(dst)};
  std::lock_guard<std::mutex> lock(TreeMutex());
  // The desktop shows only where no window covers it; a full-screen window hides it all.
  bool covered = false;
  for (Hwnd h : TopLevelWindows()) {
    std::shared_ptr<Window> w = LookupWindow(h);
    // One window must cover the screen alone; two halves side by side do not count, and the
    // desktop is then filled beneath them.
    if (w && w->visible && w->x <= 0 && w->y <= 0 && std::int64_t{w->x} + w->width >= all.right &&
        std::int64_t{w->y} + w->height >= all.bottom) {
      covered = true;
    }
  }
  if (!covered) FillSurface(dst, kDesktopPixel);
  for (Hwnd h : TopLevelWindows()) {
    std::shared_ptr<Window> w = LookupWindow(h);
    if (w && w->visible) ComposeWindowTree(dst, *w, w->x, w->y, all);
  }
  composedGeneration = now;
  return dst;
}

}  // namespace plat
