// Placeholder until the visualisations land.
#include "render/visualisations.h"

void DrawGestureMarks(const plat::GestureRecord*) {}
void DrawSampleText(const plat::GestureRecord*) {}
void DrawSpanBar(const plat::GestureRecord*) {}
