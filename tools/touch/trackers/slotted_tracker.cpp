/*
 * Keeps one TrackedSlot per contact and builds frames from them; AddTo also moves a slot on to the
 * next frame, so BuildFrame must run once per frame.
 */
#include "tools/touch/trackers/slotted_tracker.h"

namespace touchtool {

SlottedTracker::SlottedTracker(const DeviceInfo& device, bool multiTouch, ScreenSize screen,
                               int slotCount)
    : axes_(device, multiTouch, screen) {
  TrackedSlot initial;
  initial.now = initial.sent = axes_.Initial();
  slots_.assign(static_cast<std::size_t>(slotCount), initial);
}

void SlottedTracker::BuildFrame(std::uint32_t timeMs, FramePoints* frame) {
  for (TrackedSlot& s : slots_) s.AddTo(frame, axes_, timeMs);
}

void SlottedTracker::BuildLastFrame(std::uint32_t timeMs, FramePoints* frame) {
  // Contacts already sent as down become lifts, and those begun since the last frame become taps.
  for (TrackedSlot& s : slots_) s.SetContact(-1);
  BuildFrame(timeMs, frame);
}

void SlottedTracker::DropPartialFrame() {
  // The current contact and its values stay, so the next frame still shows what changed.
  for (TrackedSlot& s : slots_) s.transientId = -1;
}

}  // namespace touchtool
