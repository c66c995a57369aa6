// The main window procedure and the gesture-kind switch.
#pragma once
#include <cstdint>

#include "platform/base/types.h"

extern std::uint32_t CurrentGestureKind;  // 0 pan/scroll, 1 direct manipulation

plat::LResult MainWindowProc(plat::Hwnd window, std::uint32_t message, plat::WParam wParam,
                             plat::LParam lParam);
std::uint32_t SwitchGestureKinds(plat::Hwnd window, std::uint32_t directManipulation);
