// The built-in "static" class: a text control that shows its window text on the class
// brush, in the system font, centred when it has the centre style; a line feed starts a
// new line and the text is clipped to the control. Its border is the window system's.
#pragma once
#include "platform/window/window.h"

namespace plat {

constexpr const char16_t* kStaticClassName = u"static";

LResult StaticWindowProc(Hwnd window, std::uint32_t message, WParam wParam, LParam lParam);

}  // namespace plat
