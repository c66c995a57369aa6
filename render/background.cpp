// Placeholder until the background lands.
#include "render/background.h"

void DrawBackground() {}
void HighlightGestureLabel(const plat::GestureRecord*) {}
