#include "tools/touch/trackers/tracked_slot.h"

namespace touchtool {

void TrackedSlot::SetContact(std::int32_t id) {
  if (id >= 0 && id == currentId) return;
  // A contact that began in this frame and goes again before its end is sent as a tap.
  if (currentId >= 0 && currentId != downId) {
    transientId = currentId;
    transient = now;
  }
  currentId = id < 0 ? -1 : id;
}

void TrackedSlot::AddTo(FramePoints* frame, const ContactAxes& axes, std::uint32_t timeMs) {
  if (downId >= 0 && downId != currentId)
    frame->Add(axes.Point(sent, downId, kTouchFlagUp, timeMs));
  if (transientId >= 0) {
    frame->Add(axes.Point(transient, transientId, kTouchFlagDown | kTouchFlagUp, timeMs));
  }
  if (currentId >= 0) {
    frame->Add(
        axes.Point(now, currentId, currentId == downId ? kTouchFlagMove : kTouchFlagDown, timeMs));
  }
  downId = currentId;
  sent = now;
  transientId = -1;
}

}  // namespace touchtool
