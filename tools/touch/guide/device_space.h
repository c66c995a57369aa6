// The surface of a device in millimetres: positions in device units, fractions of the
// screen (0..1 across each axis's declared range) and millimetres from the axis's
// minimum, by the axes' resolution or by a size the user gives for a device that
// declares none.
#pragma once
#include <string>

#include "tools/touch/device_info.h"

namespace touchtool {

struct Point2 {
  double x = 0, y = 0;
};

struct SizeMm {
  double width = 0, height = 0;  // 0: not given
};

class DeviceSpace {
 public:
  // False with the reason when the axes have no range, or no resolution and `size` is
  // not given. `xAxis`, `yAxis`: the axis codes positions come in.
  bool Set(const DeviceInfo& device, int xAxis, int yAxis, SizeMm size, std::string* error);

  Point2 Mm(double x, double y) const { return {(x - xMin_) / xPerMm_, (y - yMin_) / yPerMm_}; }
  Point2 MmOfFraction(double fx, double fy) const { return {fx * widthMm(), fy * heightMm()}; }
  Point2 FractionOfMm(Point2 mm) const { return {mm.x / widthMm(), mm.y / heightMm()}; }
  double widthMm() const { return xSpan_ / xPerMm_; }
  double heightMm() const { return ySpan_ / yPerMm_; }
  double xUnitsPerMm() const { return xPerMm_; }
  double yUnitsPerMm() const { return yPerMm_; }
  bool fromResolution() const { return fromResolution_; }
  // How the millimetres were found, for the output.
  std::string Describe() const;

 private:
  double xMin_ = 0, yMin_ = 0, xSpan_ = 1, ySpan_ = 1;
  double xPerMm_ = 1, yPerMm_ = 1;
  bool fromResolution_ = true;
};

// Parses "WxH" in millimetres (each 1 to 10000); false for anything else.
bool ParseSizeMm(const std::string& text, SizeMm* size);

}  // namespace touchtool
