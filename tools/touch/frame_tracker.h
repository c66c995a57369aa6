// Turns a device's evdev events into one message per SYN_REPORT frame in which a contact
// is down or lifts (a frame without contacts makes none). The kind of device
// picks the tracker (tools/touch/trackers/): per-slot tracking for multi-touch devices
// with slots, nearest-neighbour identifiers for devices that report contacts without them
// (SYN_MT_REPORT), and BTN_TOUCH with ABS_X and ABS_Y for single-touch devices. Positions
// and sizes are scaled from the declared axis ranges to the screen in quarter pixels.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "protocol/orvalis_protocol.h"
#include "tools/touch/device_info.h"
#include "tools/touch/screen_size.h"
#include "tools/touch/touch_sink.h"
#include "tools/touch/trackers/contact_axes.h"
#include "tools/touch/trackers/device_tracker.h"
#include "tools/touch/trackers/frame_points.h"

namespace touchtool {

class FrameTracker {
 public:
  enum class Mode { kSlots, kUnnamedContacts, kSingleTouch };
  static constexpr int kMaxSlots = kMaxTrackedContacts;

  // False (with a reason) when the device declares no touch position axes.
  static bool Supports(const DeviceInfo& device, std::string* error);

  FrameTracker(const DeviceInfo& device, ScreenSize screen, TouchSink* sink);

  // One event. `timeMs` is the event's time in milliseconds (it becomes dwTime).
  // False when the sink failed; *error says why.
  bool Feed(std::uint16_t type, std::uint16_t code, std::int32_t value, std::uint32_t timeMs,
            std::string* error);
  // The source ended: contacts still down are sent lifted.
  bool Finish(std::uint32_t timeMs, std::string* error);
  // A gap in the events (a resynchronisation by the caller): forget the partial frame.
  void DropPartialFrame();

  Mode mode() const { return mode_; }

 private:
  bool SendFrame(std::string* error);

  TouchSink* sink_;
  Mode mode_;
  std::unique_ptr<DeviceTracker> tracker_;
  FramePoints frame_;
  bool dropping_ = false;  // after SYN_DROPPED, until the next SYN_REPORT
  bool warnedTooMany_ = false;
};

}  // namespace touchtool
