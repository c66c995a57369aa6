// A reader of the raw event stream: every source (a live device, a recording, a script)
// hands each evdev event to its observers before the frame tracker turns frames into
// messages, so the driver checks and the recorders see exactly what the source gave.
#pragma once
#include <cstdint>

#include "tools/touch/device_info.h"

namespace touchtool {

struct InputEvent {
  std::int64_t sec = 0;  // the event's own time: kernel timestamp or the recording's
  std::int64_t usec = 0;
  std::uint16_t type = 0;
  std::uint16_t code = 0;
  std::int32_t value = 0;
  std::int64_t line = 0;  // the line of its recording that holds it, from 1; 0: no file

  std::int64_t TimeUs() const { return sec * 1000000 + usec; }
};

class InputEventObserver {
 public:
  virtual ~InputEventObserver() = default;
  // Once, before the first event: the device as its description declares it.
  virtual void OnDevice(const DeviceInfo& device) = 0;
  // Every event, SYN_REPORT and SYN_DROPPED included, in the order read.
  virtual void OnEvent(const InputEvent& event) = 0;
  // The source has nothing to read just now (a live device between touches); called
  // at least every 50 ms while it waits.
  virtual void OnIdle() {}
  // The source ended (or was interrupted); no more events follow.
  virtual void OnEnd() = 0;
};

}  // namespace touchtool
