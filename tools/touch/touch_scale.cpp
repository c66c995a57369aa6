#include "tools/touch/touch_scale.h"

#include <algorithm>
#include <limits>

namespace touchtool {

// On an axis of 0 to 4095 over 1920 pixels, value 4095 gives 4095 * 7680 / 4096 = 7678, so the
// result stays below 7680.
std::int32_t ScalePosition(std::int32_t value, const AxisRange& axis, std::int32_t pixels) {
  const std::int64_t low = axis.minimum;
  const std::int64_t high = std::max<std::int64_t>(axis.maximum, low);
  const std::int64_t clamped = std::clamp<std::int64_t>(value, low, high);
  return static_cast<std::int32_t>((clamped - low) * pixels * 4 / (high - low + 1));
}

std::uint32_t ScaleSize(std::int32_t value, const AxisRange& size, const AxisRange& position,
                        std::int32_t pixels) {
  const std::int64_t low = std::max<std::int64_t>(size.minimum, 0);
  const std::int64_t high = std::max<std::int64_t>(size.maximum, low);
  const std::int64_t clamped = std::clamp<std::int64_t>(value, low, high);
  const std::int64_t span =
      std::max<std::int64_t>(std::int64_t{position.maximum} - position.minimum, 0) + 1;
  // A size axis far wider than the position axis scales beyond 32 bits: the largest.
  return static_cast<std::uint32_t>(std::min<std::int64_t>(
      clamped * pixels * 4 / span, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace touchtool
