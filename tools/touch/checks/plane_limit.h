// A distance limit on the touch surface: in millimetres where both position axes give
// their resolution, else as a share of each axis's span.
#pragma once
#include <cstdint>
#include <string>

#include "tools/touch/device_info.h"

namespace touchtool {

class PlaneLimit {
 public:
  PlaneLimit() = default;
  PlaneLimit(const DeviceInfo& device, int xAxis, int yAxis, double millimetres, double spanShare);

  // The distance of (dx, dy) device units as a multiple of the limit.
  double Ratio(std::int64_t dx, std::int64_t dy) const;
  // A multiple of the limit in words: "63.2 mm", or "31 % of the span".
  std::string Describe(double ratio) const;
  // The limit itself in the same words.
  std::string Describe() const { return Describe(1.0); }

 private:
  double unitX_ = 1, unitY_ = 1;  // device units at the limit
  bool physical_ = false;
  double millimetres_ = 0, spanShare_ = 0;
};

}  // namespace touchtool
