/*
 * Feeds the base class's only slot: the touch key sets its contact and axis events set its values,
 * which BuildFrame later turns into points.
 */
#include "tools/touch/trackers/single_touch_tracker.h"

#include <linux/input-event-codes.h>

namespace touchtool {

SingleTouchTracker::SingleTouchTracker(const DeviceInfo& device, ScreenSize screen)
    : SlottedTracker(device, false, screen, 1) {}

void SingleTouchTracker::Event(std::uint16_t type, std::uint16_t code, std::int32_t value) {
  TrackedSlot& slot = slots().front();
  if (type == EV_KEY && code == BTN_TOUCH) {
    // 2 is the key's auto-repeat: the touch goes on.
    if (value == 0) {
      slot.SetContact(-1);
    } else if (slot.currentId < 0) {
      slot.SetContact(TakeContactId(&nextId_));
    }
    return;
  }
  if (type != EV_ABS) return;
  const int role = axes().RoleOf(code);
  // Stored even while nothing touches, so a position that arrives before BTN_TOUCH in a frame
  // still counts for the new contact.
  if (role >= 0) slot.now.v[role] = value;
}

}  // namespace touchtool
