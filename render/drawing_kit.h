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

bool CreateDrawingKit();
void DestroyDrawingKit();
void CreateCanvas();
plat::LResult PaintFromCanvas(plat::Hwnd window);
