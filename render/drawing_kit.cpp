// Placeholder until the drawing kit lands.
#include "render/drawing_kit.h"

DrawingKitRecord DrawingKit{};
plat::Hdc Canvas = plat::kNoHandle;

bool CreateDrawingKit() { return true; }
void DestroyDrawingKit() {}
void CreateCanvas() {}
plat::LResult PaintFromCanvas(plat::Hwnd) { return 0; }
