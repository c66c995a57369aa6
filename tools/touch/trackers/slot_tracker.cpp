#include "tools/touch/trackers/slot_tracker.h"

#include <linux/input-event-codes.h>

#include <algorithm>

namespace touchtool {

SlotTracker::SlotTracker(const DeviceInfo& device, ScreenSize screen)
    : axes_(device, true, screen) {
  const AxisRange& slot = device.Axis(ABS_MT_SLOT);
  const int slotCount = std::clamp(slot.maximum + 1, 1, kMaxTrackedContacts);
  currentSlot_ = slot.value >= 0 && slot.value < slotCount ? slot.value : 0;
  TrackedSlot initial;
  initial.now = initial.sent = axes_.Initial();
  slots_.assign(static_cast<std::size_t>(slotCount), initial);
}

void SlotTracker::Event(std::uint16_t type, std::uint16_t code, std::int32_t value) {
  if (type != EV_ABS) return;
  if (code == ABS_MT_SLOT) {
    currentSlot_ = value >= 0 && value < static_cast<int>(slots_.size()) ? value : -1;
    return;
  }
  const bool tracking = code == ABS_MT_TRACKING_ID;
  const int role = axes_.RoleOf(code);
  if (!tracking && role < 0) return;  // an axis we do not use, declared or not
  if (currentSlot_ < 0) return;       // a slot beyond the declared ones
  TrackedSlot& s = slots_[static_cast<std::size_t>(currentSlot_)];
  if (tracking) {
    s.SetContact(value);
  } else {
    s.now.v[role] = value;
  }
}

void SlotTracker::BuildFrame(std::uint32_t timeMs, FramePoints* frame) {
  for (TrackedSlot& s : slots_) s.AddTo(frame, axes_, timeMs);
}

void SlotTracker::BuildLastFrame(std::uint32_t timeMs, FramePoints* frame) {
  for (TrackedSlot& s : slots_) s.SetContact(-1);
  BuildFrame(timeMs, frame);
}

void SlotTracker::DropPartialFrame() {
  for (TrackedSlot& s : slots_) s.transientId = -1;
}

}  // namespace touchtool
