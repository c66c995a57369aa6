// The pinch state: the font size of the sample text follows the changes of the
// gestures' upper argument word.
#pragma once
#include <cstdint>

#include "platform/gesture/gesture.h"

extern std::uint32_t SampleFontIndex;  // 1..24, starts at 10
extern bool PinchTracking;
extern std::uint32_t PinchLastSpan;

// Follows the upper argument word of `record` from a begin-flagged record to an
// end-flagged one; in DisplayMode 4 a change of more than 15 moves SampleFontIndex one
// step (1..24). Ignored in DisplayModes 1 to 3, for inertia, for direct manipulation and
// for a zero word.
void TrackPinch(const plat::GestureRecord* record);
