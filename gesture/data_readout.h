// The DataReadout text and the warning output.
#pragma once
#include <cstdint>

#include "platform/gesture/gesture.h"
#include "touch/touch_types.h"

struct ReadoutStateRecord {
  plat::GestureRecord lastGesture;
  TouchPacket lastPacket;
};
extern ReadoutStateRecord ReadoutState;

void UpdateDataReadout(const plat::GestureRecord* record, const TouchPacket* packet);
void ShowWarning(const char16_t* text, std::uint32_t beep);
