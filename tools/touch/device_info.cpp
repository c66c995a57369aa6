#include "tools/touch/device_info.h"

#include <string>

#include "platform/base/echo_text.h"

namespace touchtool {

const AxisRange& DeviceInfo::Axis(int code) const {
  // Shared by undeclared and out-of-range codes, so callers can read the zeros without a check.
  static const AxisRange kNone{};
  return Declares(code) ? axes[code] : kNone;
}

std::string QuotedName(const std::string& name) {
  return plat::QuotedText(name);
}

std::uint32_t SourceNumber(std::uint32_t vendor, std::uint32_t product) {
  const std::uint32_t number = ((vendor & 0xFFFF) << 16) | (product & 0xFFFF);
  return number != 0 ? number : 1;
}

}  // namespace touchtool
