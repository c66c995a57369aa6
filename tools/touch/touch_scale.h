// Device units to the program's own: positions and contact sizes in quarter pixels of
// the screen, from the declared axis ranges.
#pragma once
#include <cstdint>

#include "tools/touch/device_info.h"

namespace touchtool {

// [minimum, maximum] maps onto [0, pixels * 4) quarter pixels; values outside clamp.
std::int32_t ScalePosition(std::int32_t value, const AxisRange& axis, std::int32_t pixels);

// A size in device units, within its own declared range, in the position axis's scale.
std::uint32_t ScaleSize(std::int32_t value, const AxisRange& size, const AxisRange& position,
                        std::int32_t pixels);

}  // namespace touchtool
