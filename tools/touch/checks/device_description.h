// A device as its description declares it, for people: name, bus and ids, properties,
// slots, and each absolute axis with its range, resolution, fuzz and flat, with the
// physical size where a resolution is given.
#pragma once
#include <string>

#include "tools/touch/device_info.h"

namespace touchtool {

std::string DescribeDevice(const DeviceInfo& device);

}  // namespace touchtool
