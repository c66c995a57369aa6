// Single-touch devices: BTN_TOUCH starts and ends the one contact, ABS_X and ABS_Y move
// it. The contact's identifiers are made up, one per touch.
#pragma once
#include <cstdint>

#include "tools/touch/device_info.h"
#include "tools/touch/trackers/slotted_tracker.h"

namespace touchtool {

class SingleTouchTracker : public SlottedTracker {
 public:
  SingleTouchTracker(const DeviceInfo& device, ScreenSize screen);

  void Event(std::uint16_t type, std::uint16_t code, std::int32_t value) override;

 private:
  std::int32_t nextId_ = 0;
};

}  // namespace touchtool
