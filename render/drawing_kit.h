// The long-lived drawing objects (brushes by gesture identifier, 24 bold display fonts),
// the off-screen Canvas of screen size, and the paint that copies it to the window.
#pragma once
#include <cstdint>

#include "platform/base/types.h"

struct DrawingKitRecord {
  plat::Hgdiobj GestureBrushes[15];  // entries 1..14 used; 13 black, 14 red
  plat::Hgdiobj DisplayFonts[25];    // entries 1..24 used
};
constexpr int kBlackBrushEntry = 13;
constexpr int kRedBrushEntry = 14;

extern DrawingKitRecord DrawingKit;
extern plat::Hdc Canvas;  // memory context with the screen-sized bitmap selected

// Creates the gesture brushes from the Settings' colours (and the black and red ones) and
// the 24 bold display fonts of 12 to 173 points, otherwise the system font. Always true;
// an object whose creation fails stays empty.
bool CreateDrawingKit();
// Deletes every object of the DrawingKit that exists and empties its entry.
void DestroyDrawingKit();
// Creates the Canvas with a bitmap of screen size selected for the whole run.
void CreateCanvas();
// Handles a paint of `window` by copying the whole Canvas to it, then lets `overlay` (when
// given) draw on the paint's context. Returns 0.
plat::LResult PaintFromCanvas(plat::Hwnd window, void (*overlay)(plat::Hdc dc) = nullptr);
