// Devices with slots (multi-touch protocol B): ABS_MT_SLOT picks the slot the following
// events describe, ABS_MT_TRACKING_ID starts and ends its contacts.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/touch/device_info.h"
#include "tools/touch/trackers/contact_axes.h"
#include "tools/touch/trackers/device_tracker.h"
#include "tools/touch/trackers/tracked_slot.h"

namespace touchtool {

class SlotTracker : public DeviceTracker {
 public:
  // As many slots as the device declares, up to kMaxTrackedContacts; the current slot
  // and the slots' values start as the description gives them.
  SlotTracker(const DeviceInfo& device, ScreenSize screen);

  void Event(std::uint16_t type, std::uint16_t code, std::int32_t value) override;
  void BuildFrame(std::uint32_t timeMs, FramePoints* frame) override;
  void BuildLastFrame(std::uint32_t timeMs, FramePoints* frame) override;
  void DropPartialFrame() override;

 private:
  ContactAxes axes_;
  std::vector<TrackedSlot> slots_;
  int currentSlot_ = 0;  // -1: a slot beyond the declared ones
};

}  // namespace touchtool
