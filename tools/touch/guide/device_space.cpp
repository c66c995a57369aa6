/*
 * Works out how many device units make a millimetre on each axis, from the declared resolution or
 * from a size given by the user. Set stores the minimum, span and scale that the class's inline
 * conversions divide by, so it has to return true before they describe a device. ParseSizeMm turns
 * text into the SizeMm that Set takes.
 */
#include "tools/touch/guide/device_space.h"

#include <cmath>
#include <cstdlib>

#include "tools/touch/checks/check_group.h"

namespace touchtool {

bool DeviceSpace::Set(const DeviceInfo& device, int xAxis, int yAxis, SizeMm size,
                      std::string* error) {
  if (!device.Declares(xAxis) || !device.Declares(yAxis)) {
    *error = "the device declares no position axes";
    return false;
  }
  const AxisRange& x = device.Axis(xAxis);
  const AxisRange& y = device.Axis(yAxis);
  xMin_ = x.minimum;
  yMin_ = y.minimum;
  // The cast makes the subtraction run in double, so extreme limits cannot overflow an integer.
  xSpan_ = static_cast<double>(x.maximum) - x.minimum;
  ySpan_ = static_cast<double>(y.maximum) - y.minimum;
  if (xSpan_ <= 0 || ySpan_ <= 0) {
    *error = "the device's position axes have an empty range";
    return false;
  }
  // The given size counts only when a resolution is missing, and then scales both axes: a span of
  // 4095 over 200 mm gives 20.475 units per mm.
  if (size.width > 0 && size.height > 0 && (x.resolution <= 0 || y.resolution <= 0)) {
    xPerMm_ = xSpan_ / size.width;
    yPerMm_ = ySpan_ / size.height;
    fromResolution_ = false;
    return true;
  }
  if (x.resolution <= 0 || y.resolution <= 0) {
    *error =
        "the device declares no resolution for its position axes: give its size with "
        "--size-mm WxH";
    return false;
  }
  xPerMm_ = x.resolution;
  yPerMm_ = y.resolution;
  fromResolution_ = true;
  return true;
}

std::string DeviceSpace::Describe() const {
  const std::string size = FormatFigure(widthMm(), 1) + " x " + FormatFigure(heightMm(), 1) + " mm";
  if (fromResolution_) return size + ", from the axes' resolution";
  return size + " as --size-mm gives it: the device declares no resolution";
}

bool ParseSizeMm(const std::string& text, SizeMm* size) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos || text.find_first_not_of("0123456789.x") != std::string::npos)
    return false;
  const std::string w = text.substr(0, x), h = text.substr(x + 1);
  char* end = nullptr;
  const double width = std::strtod(w.c_str(), &end);
  // strtod on an empty string also stops at '\0', so emptiness needs its own test.
  if (w.empty() || *end != '\0') return false;
  const double height = std::strtod(h.c_str(), &end);
  if (h.empty() || *end != '\0') return false;
  if (!(width >= 1 && width <= 10000 && height >= 1 && height <= 10000)) return false;
  *size = {width, height};
  return true;
}

}  // namespace touchtool
