// The live view's drawing objects.
#pragma once
#include "platform/base/types.h"
#include "render/live_palette.h"

struct LiveDrawingRecord {
  plat::Hgdiobj brushes[kLivePaletteSize];
  plat::Hgdiobj headerBrush;
  // Two fonts: each keeps the texts it shaped lately, and the header's changing line must
  // not push the identifiers' labels out.
  plat::Hgdiobj headerFont;
  plat::Hgdiobj labelFont;
};
