// The points of one frame while a tracker builds it: up to three per followed contact
// (a lift, a contact that came and went within the frame, and the contact now).
#pragma once
#include <array>
#include <cstdint>

#include "protocol/orvalis_protocol.h"
#include "tools/touch/trackers/contact_axes.h"

namespace touchtool {

class FramePoints {
 public:
  static constexpr std::uint32_t kCapacity = 3 * kMaxTrackedContacts;

  // Points beyond the capacity are dropped.
  void Add(const TouchPoint& point) {
    if (count_ < kCapacity) points_[count_++] = point;
  }
  void Clear() { count_ = 0; }
  const TouchPoint* data() const { return points_.data(); }
  std::uint32_t count() const { return count_; }

 private:
  std::array<TouchPoint, kCapacity> points_{};
  std::uint32_t count_ = 0;
};

}  // namespace touchtool
