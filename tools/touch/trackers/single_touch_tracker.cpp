#include "tools/touch/trackers/single_touch_tracker.h"

#include <linux/input-event-codes.h>

namespace touchtool {

SingleTouchTracker::SingleTouchTracker(const DeviceInfo& device, ScreenSize screen)
    : axes_(device, false, screen) {
  slot_.now = slot_.sent = axes_.Initial();
}

void SingleTouchTracker::Event(std::uint16_t type, std::uint16_t code, std::int32_t value) {
  if (type == EV_KEY && code == BTN_TOUCH) {
    // 2 is the key's auto-repeat: the touch goes on.
    if (value == 0) {
      slot_.SetContact(-1);
    } else if (slot_.currentId < 0) {
      slot_.SetContact(TakeContactId(&nextId_));
    }
    return;
  }
  if (type != EV_ABS) return;
  const int role = axes_.RoleOf(code);
  if (role >= 0) slot_.now.v[role] = value;
}

void SingleTouchTracker::BuildFrame(std::uint32_t timeMs, FramePoints* frame) {
  slot_.AddTo(frame, axes_, timeMs);
}

void SingleTouchTracker::BuildLastFrame(std::uint32_t timeMs, FramePoints* frame) {
  slot_.SetContact(-1);
  BuildFrame(timeMs, frame);
}

void SingleTouchTracker::DropPartialFrame() {
  slot_.transientId = -1;
}

}  // namespace touchtool
