// Process-wide values that the entry sets during start-up and other parts read.
#pragma once
#include <cstdint>

#include "platform/base/types.h"

extern std::uint32_t CompanionMode;  // 1 when "OrvalisAutoData" existed at start
extern plat::Handle CompanionEvent;  // open only in companion mode
extern plat::Hwnd MainWindow;        // 0 until its creation call has returned
extern plat::Hwnd DataReadout;       // 0 until created (stays 0 if that fails)
extern plat::Handle RawTouchQueue;   // "TouchInput", read side
extern plat::Handle StopEvent;       // tells the TouchReader to end
