// The viewer's windows, as every layer that posts to them or draws into them needs them.
#pragma once
#include "platform/base/types.h"

struct ViewerWindows {
  plat::Hwnd main = plat::kNoHandle;     // 0 until its creation call has returned
  plat::Hwnd readout = plat::kNoHandle;  // the DataReadout; 0 until created (stays 0 if that fails)
};
