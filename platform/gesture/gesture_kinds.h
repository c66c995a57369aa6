// Internal to the platform layer: the per-window gesture kinds and their end.
#pragma once
#include "platform/base/types.h"

namespace plat {

// Forgets the kinds set for `window`, so that a later window given the same handle
// starts with the default set. For the window system, when it destroys a window.
void ForgetGestureKinds(Hwnd window);

}  // namespace plat
