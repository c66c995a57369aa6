// The close box's hold on a pointer: a contact that went down on a close box belongs to
// it until it lifts; lifting inside the box is the close request.
#pragma once
#include "platform/base/types.h"

namespace plat {

// A destroyed window lets go of any contact it holds.
void ForgetPointerCapture(Hwnd window);
// The window system goes down with all its windows: no hold survives it.
void ForgetAllPointerCaptures();

}  // namespace plat
