// One slot of contacts, as a slotted device or a single-touch device keeps it: the values
// carry over from contact to contact as the kernel's do, and a contact that begins and
// ends within one frame is still sent, as a tap.
#pragma once
#include <cstdint>

#include "tools/touch/trackers/contact_axes.h"
#include "tools/touch/trackers/frame_points.h"

namespace touchtool {

struct TrackedSlot {
  AxisValues now;                 // the values of the slot now
  AxisValues sent;                // as last sent
  std::int32_t currentId = -1;    // the contact in the slot now
  std::int32_t downId = -1;       // the contact sent in the last frame
  std::int32_t transientId = -1;  // a contact that began and ended within this frame
  AxisValues transient;

  // The slot's contact is now `id` (-1: none).
  void SetContact(std::int32_t id);
  // Adds the slot's points to the frame (the lift of the last contact, a tap, the
  // contact now) and takes the frame as sent.
  void AddTo(FramePoints* frame, const ContactAxes& axes, std::uint32_t timeMs);
};

}  // namespace touchtool
