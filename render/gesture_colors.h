// The colour of each gesture kind that the visualisations draw, and the setting that
// gates its marks.
#pragma once
#include <cstdint>

#include "platform/base/types.h"
#include "settings/settings.h"

struct GestureColor {
  std::uint32_t gestureId;
  plat::ColorRef SettingsRecord::*color;
  std::int32_t SettingsRecord::*markGate;
};

// The colour entry of `gestureId`, or null for BEGIN, END, ROTATE and unnamed identifiers.
const GestureColor* FindGestureColor(std::uint32_t gestureId);
