// Gesture records for tests: a valid 48-byte record of one kind at one place.
#pragma once
#include <cstdint>

#include "platform/gesture/gesture.h"

namespace testing_support {

inline plat::GestureRecord Gesture(std::uint32_t id, std::int16_t x = 0, std::int16_t y = 0) {
  plat::GestureRecord r{};
  r.size = sizeof(r);
  r.id = id;
  r.x = x;
  r.y = y;
  return r;
}

}  // namespace testing_support
