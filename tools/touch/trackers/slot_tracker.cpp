#include "tools/touch/trackers/slot_tracker.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <vector>

namespace touchtool {

namespace {

// The declared slots, in 64 bits (a maximum of INT_MAX declares 2^31 of them), capped
// at the contacts the tracker follows.
int SlotCount(const DeviceInfo& device) {
  const std::int64_t declared = std::int64_t{device.Axis(ABS_MT_SLOT).maximum} + 1;
  return static_cast<int>(std::clamp<std::int64_t>(declared, 1, kMaxTrackedContacts));
}

}  // namespace

SlotTracker::SlotTracker(const DeviceInfo& device, ScreenSize screen)
    : SlottedTracker(device, true, screen, SlotCount(device)) {
  const int slot = device.Axis(ABS_MT_SLOT).value;
  currentSlot_ = slot >= 0 && slot < SlotCount(device) ? slot : 0;
}

void SlotTracker::Event(std::uint16_t type, std::uint16_t code, std::int32_t value) {
  if (type != EV_ABS) return;
  std::vector<TrackedSlot>& all = slots();
  if (code == ABS_MT_SLOT) {
    // With -1, later events are ignored until a valid slot is chosen, instead of changing the
    // wrong contact.
    currentSlot_ = value >= 0 && value < static_cast<int>(all.size()) ? value : -1;
    return;
  }
  const bool tracking = code == ABS_MT_TRACKING_ID;
  const int role = axes().RoleOf(code);
  if (!tracking && role < 0) return;  // an axis we do not use, declared or not
  if (currentSlot_ < 0) return;       // a slot beyond the declared ones
  TrackedSlot& s = all[static_cast<std::size_t>(currentSlot_)];
  if (tracking) {
    // A negative value ends the contact; a new identifier replaces it even without a lift in
    // between.
    s.SetContact(value);
  } else {
    s.now.v[role] = value;
  }
}

}  // namespace touchtool
