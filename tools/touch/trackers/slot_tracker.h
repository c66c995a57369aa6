// Devices with slots (multi-touch protocol B): ABS_MT_SLOT picks the slot the following
// events describe, ABS_MT_TRACKING_ID starts and ends its contacts.
#pragma once
#include <cstdint>

#include "tools/touch/device_info.h"
#include "tools/touch/trackers/slotted_tracker.h"

namespace touchtool {

class SlotTracker : public SlottedTracker {
 public:
  // As many slots as the device declares, up to kMaxTrackedContacts; the current slot
  // and the slots' values start as the description gives them.
  SlotTracker(const DeviceInfo& device, ScreenSize screen);

  void Event(std::uint16_t type, std::uint16_t code, std::int32_t value) override;

 private:
  int currentSlot_ = 0;  // -1: a slot beyond the declared ones
};

}  // namespace touchtool
