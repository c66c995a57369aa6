// The repaint request that ends every drawing on the Canvas.
#pragma once
#include "core/viewer_windows.h"
#include "platform/window/window.h"

// Marks the whole main window for repaint. While the main window is being created its
// handle is not recorded yet; the request then goes nowhere (the window is painted in
// full right after its creation anyway).
inline void RequestMainWindowRepaint(const ViewerWindows& windows, bool erase) {
  if (windows.main != plat::kNoHandle) plat::InvalidateRect(windows.main, nullptr, erase);
}
