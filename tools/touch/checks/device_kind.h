// What kind of touch device a description shows: a touch screen (direct, or without
// the finger tools and buttons of a touchpad), a touchpad, or the touch side of a
// tablet (finger tools, no buttons, not direct); or no touch device at all, such as a
// keyboard whose many misc axes run on into the multitouch codes.
#pragma once
#include <cstdint>
#include <string>

#include "tools/touch/checks/check_registry.h"
#include "tools/touch/device_info.h"

namespace touchtool {

// A DeviceKindBit, or 0 with the reason in *why ("its axes run on into ...").
std::uint32_t ClassifyDevice(const DeviceInfo& device, std::string* why);

// "touch screen", "touchpad", "tablet touch".
const char* DeviceKindName(std::uint32_t kind);

}  // namespace touchtool
