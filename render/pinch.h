// The pinch state: the font size of the sample text follows the changes of the
// gestures' upper argument word.
#pragma once
#include <cstdint>

#include "platform/gesture/gesture.h"

extern std::uint32_t SampleFontIndex;  // 1..24, starts at 10
extern bool PinchTracking;
extern std::uint32_t PinchLastSpan;

void TrackPinch(const plat::GestureRecord* record);
