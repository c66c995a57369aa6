// The composed screen: every shown top-level window in z-order, each as its surface holds
// it (frame and client area as last painted), its shown children above it, clipped to
// its client area. Composing again only happens after something changed.
#pragma once
#include <cairo.h>

#include <cstdint>

#include "platform/window/rect_math.h"
#include "platform/window/window_tree.h"

namespace plat {

constexpr std::uint32_t kDesktopPixel = 0x000000;  // where no window is

bool CreateScreen(std::int32_t width, std::int32_t height);
void ReleaseScreen();
cairo_surface_t* ScreenSurface();

// Anything that may change the composed screen calls this.
void MarkScreenChanged();

// Copies `window` (placed with its (0, 0) at (x, y) of `dst`) and its shown descendants
// onto `dst`, within `clip`. Call with TreeMutex held.
void ComposeWindowTree(cairo_surface_t* dst, const Window& window, std::int64_t x, std::int64_t y,
                       const Area& clip);

}  // namespace plat
