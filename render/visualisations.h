// The per-DisplayMode drawings of one gesture message.
#pragma once
#include "platform/gesture/gesture.h"

void DrawGestureMarks(const plat::GestureRecord* record);
void DrawSampleText(const plat::GestureRecord* record);
void DrawSpanBar(const plat::GestureRecord* record);
