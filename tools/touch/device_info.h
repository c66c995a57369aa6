// What orvalis-touch knows of an input device: its name and ids, its properties, the
// event codes it declares, and each absolute axis with its range, resolution, fuzz and
// flat, as the kernel (or a recording's description) gives them.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <string>

namespace touchtool {

constexpr int kAxisCount = 0x40;       // ABS_CNT
constexpr int kPropertyCount = 0x20;   // INPUT_PROP_CNT
constexpr int kEventTypeCount = 0x20;  // EV_CNT
constexpr int kCodeCount = 0x300;      // KEY_CNT, the largest code space

struct AxisRange {
  bool declared = false;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t value = 0;  // the value when the description was taken
  std::int32_t fuzz = 0;
  std::int32_t flat = 0;
  std::int32_t resolution = 0;  // units per millimetre (0: not given)
};

struct DeviceInfo {
  std::string name;
  std::uint32_t source = 1;  // hSource of every point from this device
  std::uint16_t bus = 0;
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  std::uint16_t version = 0;
  std::bitset<kPropertyCount> properties;  // INPUT_PROP_*
  // Declared codes per event type (EV_SYN, EV_KEY, EV_ABS, ...).
  std::array<std::bitset<kCodeCount>, kEventTypeCount> codes{};
  std::array<AxisRange, kAxisCount> axes{};
  bool touchKey = false;  // declares BTN_TOUCH

  const AxisRange& Axis(int code) const;
  bool Declares(int code) const { return code >= 0 && code < kAxisCount && axes[code].declared; }
  bool HasCode(int type, int code) const {
    return type >= 0 && type < kEventTypeCount && code >= 0 && code < kCodeCount &&
           codes[static_cast<std::size_t>(type)].test(static_cast<std::size_t>(code));
  }
};

// The name in double quotes for a message line: quotes, backslashes and control
// characters escaped, so that a device's name (outside data) never breaks a line.
std::string QuotedName(const std::string& name);

// A number for the device: vendor and product, or 1 when both are 0.
std::uint32_t SourceNumber(std::uint32_t vendor, std::uint32_t product);

}  // namespace touchtool
