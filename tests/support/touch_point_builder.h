// Raw contacts for tests and benchmarks: every field of the TouchPoint zero unless set,
//   TouchPoint p = testing_support::Touch(5).At(400, 800).Flags(kTouchFlagDown).Contact(40, 40);
#pragma once
#include <cstdint>

#include "protocol/orvalis_protocol.h"

namespace testing_support {

class TouchPointBuilder {
 public:
  constexpr explicit TouchPointBuilder(std::uint32_t id) { point_.dwID = id; }

  // Screen position in quarter pixels.
  constexpr TouchPointBuilder& At(std::int32_t x, std::int32_t y) {
    point_.x = x;
    point_.y = y;
    return *this;
  }
  constexpr TouchPointBuilder& Flags(std::uint32_t flags) {
    point_.dwFlags = flags;
    return *this;
  }
  constexpr TouchPointBuilder& Mask(std::uint32_t mask) {
    point_.dwMask = mask;
    return *this;
  }
  // The contact's size in quarter pixels; marks it valid in the mask.
  constexpr TouchPointBuilder& Contact(std::uint32_t cx, std::uint32_t cy) {
    point_.dwMask |= kTouchMaskContact;
    point_.cxContact = cx;
    point_.cyContact = cy;
    return *this;
  }
  constexpr TouchPointBuilder& Source(std::uint32_t source) {
    point_.hSource = source;
    return *this;
  }
  constexpr TouchPointBuilder& Time(std::uint32_t time) {
    point_.dwTime = time;
    return *this;
  }
  constexpr TouchPointBuilder& Property(std::uint32_t offset, std::uint32_t bytes) {
    point_.dwPropertyOffset = offset;
    point_.cbProperty = bytes;
    return *this;
  }

  constexpr operator TouchPoint() const { return point_; }

 private:
  TouchPoint point_{};
};

// The contact with identifier `id`, to be filled in by the builder's calls.
constexpr TouchPointBuilder Touch(std::uint32_t id) {
  return TouchPointBuilder(id);
}

}  // namespace testing_support
