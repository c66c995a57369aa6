// The per-DisplayMode drawings of one gesture message.
#pragma once
#include "platform/gesture/gesture.h"
#include "render/render_state.h"

// A 10-pixel disc in the kind's colour at the gesture's place plus the gesture offsets,
// when its Show setting is on (with a second disc for direct manipulation, and a
// background-coloured disc under a pan that carries a width).
void DrawGestureMarks(RenderState& state, const plat::GestureRecord* record);
// In DisplayMode 4, "Sample Text" centred on the screen in the pinch's font and the
// kind's colour (red while a lift was seen; nothing for BEGIN and END).
void DrawSampleText(RenderState& state, const plat::GestureRecord* record);
// In DisplayMode 5, a bar at the gesture's place as wide as its upper argument word (half
// the screen for 0 or 1, at most two thirds), clipped to the screen and filled in the
// kind's colour, red while a lift was seen.
void DrawSpanBar(RenderState& state, const plat::GestureRecord* record);
