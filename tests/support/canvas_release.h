// Releasing the Canvas between tests and benchmark runs: the program keeps it and its
// screen-sized bitmap for its whole run, so nothing else frees them.
#pragma once
#include "platform/draw/draw.h"
#include "render/drawing_kit.h"

namespace testing_support {

// Deletes the Canvas and the bitmap selected into it, and clears Canvas.
inline void ReleaseCanvas() {
  // A bitmap cannot be deleted while selected: swap in a placeholder first.
  const plat::Hgdiobj tiny = plat::CreateCompatibleBitmap(Canvas, 1, 1);
  const plat::Hgdiobj bitmap = plat::SelectObject(Canvas, tiny);
  plat::DeleteDC(Canvas);
  plat::DeleteObject(bitmap);
  plat::DeleteObject(tiny);
  Canvas = plat::kNoHandle;
}

}  // namespace testing_support
