/*
 * Computes a * b / c through a 64-bit product, returning -1 when the quotient exceeds 32 bits.
 */
#include <cstdint>
#include <limits>

#include "platform/draw/draw.h"

namespace plat {

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return -1;
  std::int64_t n = std::int64_t{a} * b;
  std::int64_t d = c;
  // A positive divisor keeps the rounding symmetric: 7 * 1 / -2 becomes -7 / 2, giving -4.
  if (d < 0) {
    n = -n;
    d = -d;
  }
  // Round to nearest, halves away from zero.
  std::int64_t q = n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
  if (q > std::numeric_limits<std::int32_t>::max() || q < std::numeric_limits<std::int32_t>::min())
    return -1;
  return static_cast<std::int32_t>(q);
}

}  // namespace plat
