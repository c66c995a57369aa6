// The part the trackers share that keep their contacts in slots (slotted devices, and
// single-touch devices with their one slot): every frame holds each slot's points, the
// last one lifts every contact, and a partial frame forgets the slots' taps.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/touch/device_info.h"
#include "tools/touch/trackers/contact_axes.h"
#include "tools/touch/trackers/device_tracker.h"
#include "tools/touch/trackers/tracked_slot.h"

namespace touchtool {

class SlottedTracker : public DeviceTracker {
 public:
  void BuildFrame(std::uint32_t timeMs, FramePoints* frame) final;
  void BuildLastFrame(std::uint32_t timeMs, FramePoints* frame) final;
  void DropPartialFrame() final;

 protected:
  // `slotCount` slots, each holding the values the description gives.
  SlottedTracker(const DeviceInfo& device, bool multiTouch, ScreenSize screen, int slotCount);

  const ContactAxes& axes() const { return axes_; }
  std::vector<TrackedSlot>& slots() { return slots_; }

 private:
  ContactAxes axes_;
  std::vector<TrackedSlot> slots_;
};

}  // namespace touchtool
