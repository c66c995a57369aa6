// The main window procedure and the gesture-kind switch.
#pragma once
#include <cstdint>

#include "platform/base/types.h"

struct Viewer;

// The viewer the main window procedure works on: set by the entry before the window is
// created, cleared (null) after it is gone.
void AttachViewer(Viewer* viewer);

// The main window's procedure: creation makes the Canvas, draws the background and picks
// the gesture kinds (ShowDM); paints copy the Canvas; gesture messages go to OnGesture and
// the application messages to their handlers; destruction closes the companion event and
// posts the quit message with 0.
plat::LResult MainWindowProc(plat::Hwnd window, std::uint32_t message, plat::WParam wParam,
                             plat::LParam lParam);
// Enables direct manipulation (non-zero) or pan and scroll (0) on `window` instead of the
// other kind. 1 when the requested kind is on (also when it already was), 0 when enabling
// it failed; each failure is written to the debug output.
std::uint32_t SwitchGestureKinds(Viewer& viewer, plat::Hwnd window,
                                 std::uint32_t directManipulation);
