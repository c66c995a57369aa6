/*
 * Chooses one tracker when constructed, from the axes the device declares, and passes each event
 * to it until a SYN_REPORT asks for the finished frame. The tracker fills the shared frame_, and
 * SendFrame empties that and hands its points to the sink. After SYN_DROPPED, events are ignored
 * up to and including the next report. Finish goes the same way for the contacts left at the end
 * of the source.
 */
#include "tools/touch/frame_tracker.h"

#include <linux/input-event-codes.h>

#include "tools/touch/trackers/single_touch_tracker.h"
#include "tools/touch/trackers/slot_tracker.h"
#include "tools/touch/trackers/unnamed_contact_tracker.h"

namespace touchtool {

namespace {

FrameTracker::Mode ModeOf(const DeviceInfo& device) {
  // The slot axis is tested first because a device with slots normally declares ABS_MT_POSITION_X
  // as well and would otherwise be taken for one without.
  if (device.Declares(ABS_MT_SLOT)) return FrameTracker::Mode::kSlots;
  if (device.Declares(ABS_MT_POSITION_X)) return FrameTracker::Mode::kUnnamedContacts;
  return FrameTracker::Mode::kSingleTouch;
}

std::unique_ptr<DeviceTracker> MakeTracker(FrameTracker::Mode mode, const DeviceInfo& device,
                                           ScreenSize screen) {
  switch (mode) {
    case FrameTracker::Mode::kSlots:
      return std::make_unique<SlotTracker>(device, screen);
    case FrameTracker::Mode::kUnnamedContacts:
      return std::make_unique<UnnamedContactTracker>(device, screen);
    case FrameTracker::Mode::kSingleTouch:
      break;
  }
  return std::make_unique<SingleTouchTracker>(device, screen);
}

}  // namespace

bool FrameTracker::Supports(const DeviceInfo& device, std::string* error) {
  if ((device.Declares(ABS_MT_POSITION_X) && device.Declares(ABS_MT_POSITION_Y)) ||
      (device.Declares(ABS_X) && device.Declares(ABS_Y))) {
    return true;
  }
  *error = "device " + QuotedName(device.name) + " declares no touch position axes";
  return false;
}

// mode_ is declared before tracker_ in the class, so it is already set when MakeTracker reads it;
// keep that order.
FrameTracker::FrameTracker(const DeviceInfo& device, ScreenSize screen, TouchSink* sink)
    : sink_(sink), mode_(ModeOf(device)), tracker_(MakeTracker(mode_, device, screen)) {}

bool FrameTracker::Feed(std::uint16_t type, std::uint16_t code, std::int32_t value,
                        std::uint32_t timeMs, std::string* error) {
  if (type == EV_SYN && code == SYN_DROPPED) {
    DropPartialFrame();
    dropping_ = true;
    return true;
  }
  if (type == EV_SYN && code == SYN_REPORT) {
    // The report that ends a drop closes an incomplete frame, so it makes no message; tracking
    // resumes with the event after it.
    if (dropping_) {
      dropping_ = false;
      DropPartialFrame();
      return true;
    }
    // Every report makes a message while a contact is down or lifts, even when only an
    // axis a TouchPoint does not carry changed: the rate OrvalisView sees is the device's.
    tracker_->BuildFrame(timeMs, &frame_);
    return SendFrame(error);
  }
  if (dropping_) return true;
  tracker_->Event(type, code, value);
  return true;
}

bool FrameTracker::SendFrame(std::string* error) {
  // The count is taken before Clear, which empties the frame even when the sink then fails. The
  // points are still read through data() below, so this relies on Clear leaving them in place.
  const std::uint32_t count = frame_.count();
  frame_.Clear();
  if (count == 0) return true;
  std::uint32_t send = count;
  if (count > kMaxTouchPoints) {
    send = kMaxTouchPoints;
    if (!warnedTooMany_) {
      warnedTooMany_ = true;
      sink_->Warn("a frame holds " + std::to_string(count) +
                  " contacts: only the first 16 are sent (said once)");
    }
  }
  return sink_->SendFrame(frame_.data(), send, error);
}

bool FrameTracker::Finish(std::uint32_t timeMs, std::string* error) {
  // A source may end between SYN_DROPPED and its report; the last frame is built all the same.
  dropping_ = false;
  tracker_->BuildLastFrame(timeMs, &frame_);
  return SendFrame(error);
}

void FrameTracker::DropPartialFrame() {
  tracker_->DropPartialFrame();
}

}  // namespace touchtool
