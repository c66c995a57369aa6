/*
 * Measures distances as multiples of a limit, with each axis scaled by its own number of units at
 * that limit.
 */
#include "tools/touch/checks/plane_limit.h"

#include <algorithm>
#include <cmath>

#include "tools/touch/checks/check_group.h"

namespace touchtool {

namespace {

// 5 mm at 20 units per mm is 100 units; without a resolution, a share of 0.02 of a span of 1000 is
// 20. The floor of one unit keeps Ratio from dividing by zero on an empty span.
double UnitsAtLimit(const AxisRange& axis, double millimetres, double spanShare) {
  if (axis.resolution > 0) return millimetres * axis.resolution;
  const double span = static_cast<double>(axis.maximum) - axis.minimum;
  return std::max(span * spanShare, 1.0);
}

}  // namespace

PlaneLimit::PlaneLimit(const DeviceInfo& device, int xAxis, int yAxis, double millimetres,
                       double spanShare)
    : millimetres_(millimetres), spanShare_(spanShare) {
  const AxisRange& x = device.Axis(xAxis);
  const AxisRange& y = device.Axis(yAxis);
  physical_ = x.resolution > 0 && y.resolution > 0;
  // One way for both axes: a resolution on one axis alone does not make a distance.
  unitX_ = physical_ ? UnitsAtLimit(x, millimetres, spanShare)
                     : UnitsAtLimit(AxisRange{x.declared, x.minimum, x.maximum}, 0, spanShare);
  unitY_ = physical_ ? UnitsAtLimit(y, millimetres, spanShare)
                     : UnitsAtLimit(AxisRange{y.declared, y.minimum, y.maximum}, 0, spanShare);
}

double PlaneLimit::Ratio(std::int64_t dx, std::int64_t dy) const {
  return std::hypot(static_cast<double>(dx) / unitX_, static_cast<double>(dy) / unitY_);
}

std::string PlaneLimit::Describe(double ratio) const {
  if (physical_) return FormatFigure(ratio * millimetres_) + " mm";
  return FormatFigure(ratio * spanShare_ * 100) + " % of the span";
}

}  // namespace touchtool
