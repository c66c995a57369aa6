/*
 * Sets and resizes rectangles in place, returning false for a null one.
 */
#include "platform/base/types.h"

namespace plat {

bool SetRect(Rect* r, std::int32_t left, std::int32_t top, std::int32_t right,
             std::int32_t bottom) {
  if (!r) return false;
  *r = {left, top, right, bottom};
  return true;
}

// Unsigned addition wraps where signed overflow would be undefined: 2147483647 + 1 gives
// -2147483648.
static std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
static std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Edges may cross: left 0, right 4 with dx = -3 become 3 and 1.
bool InflateRect(Rect* r, std::int32_t dx, std::int32_t dy) {
  if (!r) return false;
  r->left = WrapSub(r->left, dx);
  r->top = WrapSub(r->top, dy);
  r->right = WrapAdd(r->right, dx);
  r->bottom = WrapAdd(r->bottom, dy);
  return true;
}

}  // namespace plat
