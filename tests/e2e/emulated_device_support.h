// The emulated evdev device node for end-to-end runs: the environment that makes a
// program, started with it, see kEmulatedNode as a device playing a recording.
#pragma once
#include <map>
#include <string>

#include "e2e/e2e_support.h"

namespace e2e {

inline constexpr char kEmulatedNode[] = "/dev/input/event-orvalis-emulated";

// The device emulates `recording` (with `desc` when it holds events only; "" when not);
// `extra` adds settings such as ORV_EVDEV_DROP_AT and ORV_EVDEV_DROP_COUNT.
EnvChanges EmulatedDevice(const std::string& recording, const std::string& desc,
                          const std::map<std::string, std::string>& extra = {});

}  // namespace e2e
