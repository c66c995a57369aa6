/*
 * Helpers for a device's description: reading an axis by any code, quoting a name for a message,
 * and making a source number that is not 0.
 */
#include "tools/touch/device_info.h"

#include <string>

namespace touchtool {

const AxisRange& DeviceInfo::Axis(int code) const {
  // Shared by undeclared and out-of-range codes, so callers can read the zeros without a check.
  static const AxisRange kNone{};
  return Declares(code) ? axes[code] : kNone;
}

std::string QuotedName(const std::string& name) {
  static const char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (u < 0x20 || u == 0x7F) {
      // A newline becomes \x0a; bytes from 0x80 up pass unchanged, which keeps UTF-8 names
      // readable.
      quoted += "\\x";
      quoted += kHex[u >> 4];
      quoted += kHex[u & 0xF];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::uint32_t SourceNumber(std::uint32_t vendor, std::uint32_t product) {
  const std::uint32_t number = ((vendor & 0xFFFF) << 16) | (product & 0xFFFF);
  return number != 0 ? number : 1;
}

}  // namespace touchtool
