// The background (colour, or colour and wallpaper) and the GesturePanel.
#pragma once
#include "platform/gesture/gesture.h"

void DrawBackground();
void HighlightGestureLabel(const plat::GestureRecord* record);
