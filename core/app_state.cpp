/*
 * Holds the single definition of each shared value, all starting as zero or no handle.
 */
#include "core/app_state.h"

std::uint32_t CompanionMode = 0;
plat::Handle CompanionEvent = plat::kNoHandle;
plat::Hwnd MainWindow = plat::kNoHandle;
plat::Hwnd DataReadout = plat::kNoHandle;
plat::Handle RawTouchQueue = plat::kNoHandle;
plat::Handle StopEvent = plat::kNoHandle;
