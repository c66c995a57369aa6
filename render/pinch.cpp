// Placeholder until the pinch tracking lands.
#include "render/pinch.h"

std::uint32_t SampleFontIndex = 10;
bool PinchTracking = false;
std::uint32_t PinchLastSpan = 0;

void TrackPinch(const plat::GestureRecord*) {}
