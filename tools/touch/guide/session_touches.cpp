/*
 * Gathers the contacts that the stream finds in the raw events into one list, with a sample for
 * each frame a contact was down in. When Feed reports a finished frame, ended contacts are closed
 * first, then those down are extended or opened. OnDevice starts afresh, and OnEnd freezes the
 * list until the next OnDevice.
 */
#include "tools/touch/guide/session_touches.h"

#include <algorithm>

namespace touchtool {

void SessionTouches::OnDevice(const DeviceInfo& device) {
  device_ = device;
  stream_.Reset(device);
  started_ = false;
  ended_ = false;
  contacts_.clear();
  open_.clear();
  frames_.clear();
}

TouchContact* SessionTouches::Find(std::uint32_t serial) {
  for (std::size_t i : open_) {
    if (contacts_[i].serial == serial) return &contacts_[i];
  }
  return nullptr;
}

void SessionTouches::OnEvent(const InputEvent& event) {
  if (ended_) return;
  if (!started_) {
    started_ = true;
    startUs_ = event.TimeUs();
  }
  const Place at{event.TimeUs() - startUs_, event.line};
  if (!stream_.Feed(event, at)) return;
  const ContactFrame& frame = stream_.frame();
  frames_.push_back(frame.timeUs);
  for (std::size_t i = 0; i < frame.endedCount; ++i) {
    const Contact& c = frame.ended[i];
    TouchContact* t = Find(c.serial);
    if (!t) {  // came and went within the frame
      contacts_.push_back({c.serial, c.trackingId, c.slot, c.downUs, frame.timeUs, {}});
      // push_back can move the contacts in memory, so the pointer is taken anew; open_ holds
      // indices rather than pointers for the same reason.
      t = &contacts_.back();
      t->samples.push_back({frame.timeUs, c.now.x, c.now.y, c.now.major, true});
      continue;
    }
    t->upUs = frame.timeUs;
    const std::size_t index = static_cast<std::size_t>(t - contacts_.data());
    open_.erase(std::find(open_.begin(), open_.end(), index));
  }
  for (std::size_t i = 0; i < frame.downCount; ++i) {
    const Contact& c = *frame.down[i];
    TouchContact* t = Find(c.serial);
    if (!t) {
      // Noted before the push, while size() is still the index the new contact will get.
      open_.push_back(contacts_.size());
      contacts_.push_back({c.serial, c.trackingId, c.slot, c.downUs, frame.timeUs, {}});
      t = &contacts_.back();
    }
    t->upUs = frame.timeUs;
    const bool moved =
        t->samples.empty() || t->samples.back().x != c.now.x || t->samples.back().y != c.now.y;
    t->samples.push_back({frame.timeUs, c.now.x, c.now.y, c.now.major, moved});
  }
}

void SessionTouches::OnEnd() {
  if (ended_) return;
  ended_ = true;
  // The sort below can move contacts, which would leave these indices pointing at the wrong ones.
  open_.clear();
  std::stable_sort(
      contacts_.begin(), contacts_.end(),
      [](const TouchContact& a, const TouchContact& b) { return a.serial < b.serial; });
}

}  // namespace touchtool
