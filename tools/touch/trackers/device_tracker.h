// One kind of device's way of following contacts from frame to frame. FrameTracker feeds
// it the events of a frame, asks for the frame's points at SYN_REPORT and handles
// SYN_DROPPED and sending itself.
#pragma once
#include <cstdint>

#include "tools/touch/trackers/frame_points.h"

namespace touchtool {

class DeviceTracker {
 public:
  virtual ~DeviceTracker() = default;
  // An event of the frame in progress (EV_KEY, EV_ABS, SYN_MT_REPORT, ...).
  virtual void Event(std::uint16_t type, std::uint16_t code, std::int32_t value) = 0;
  // SYN_REPORT: the points of the frame, each stamped `timeMs`: every contact down at its
  // end and every one that lifted in it, whether or not its values changed.
  virtual void BuildFrame(std::uint32_t timeMs, FramePoints* frame) = 0;
  // The source ended: the last frame, with every contact still down lifted.
  virtual void BuildLastFrame(std::uint32_t timeMs, FramePoints* frame) = 0;
  // Forgets what the frame in progress has gathered.
  virtual void DropPartialFrame() = 0;
};

}  // namespace touchtool
