// The pinch state: the font size of the sample text follows the changes of the
// gestures' upper argument word.
#pragma once
#include <cstdint>

#include "platform/gesture/gesture.h"

struct PinchState {
  std::uint32_t sampleFontIndex = 10;  // 1..24
  bool tracking = false;
  std::uint32_t lastSpan = 0;
};

// Follows the upper argument word of `record` from a begin-flagged record to an
// end-flagged one; in DisplayMode 4 a change of more than 15 moves SampleFontIndex one
// step (1..24), in `pinch.sampleFontIndex`. Ignored in DisplayModes 1 to 3, for inertia, for direct
// manipulation and for a zero word.
void TrackPinch(PinchState& pinch, std::int32_t displayMode, const plat::GestureRecord* record);
