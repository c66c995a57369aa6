// What orvalis-touch knows of an input device: its name, a number for it, and the range
// of each absolute axis it declares.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace touchtool {

constexpr int kAxisCount = 0x40;  // ABS_CNT

struct AxisRange {
  bool declared = false;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t value = 0;  // the value when the description was taken
};

struct DeviceInfo {
  std::string name;
  std::uint32_t source = 1;  // hSource of every point from this device
  std::array<AxisRange, kAxisCount> axes{};
  bool touchKey = false;  // declares BTN_TOUCH

  const AxisRange& Axis(int code) const;
  bool Declares(int code) const { return code >= 0 && code < kAxisCount && axes[code].declared; }
};

// A number for the device: vendor and product, or 1 when both are 0.
std::uint32_t SourceNumber(std::uint32_t vendor, std::uint32_t product);

}  // namespace touchtool
