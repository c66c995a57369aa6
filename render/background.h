// The background (colour, or colour and wallpaper) and the GesturePanel.
#pragma once
#include "platform/base/types.h"
#include "platform/gesture/gesture.h"
#include "render/render_state.h"

// Fills the whole Canvas with `color`.
void FillCanvas(RenderState& state, plat::ColorRef color);
// Draws the background and the idle GesturePanel on the Canvas and asks for a repaint.
// The callers clear the DataReadout right after it.
void DrawBackground(RenderState& state);
// With ShowGestureIcons on, redraws the panel label of the record's kind (SCROLL with its
// direction) in the kind's colour, red while a lift was seen; always asks for a repaint.
void HighlightGestureLabel(RenderState& state, const plat::GestureRecord* record);
