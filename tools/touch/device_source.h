// A live evdev touch device, read with libevdev (protocol A devices through mtdev),
// until the device goes away or `stop` becomes non-zero (SIGINT, SIGTERM).
#pragma once
#include <atomic>
#include <string>

#include "tools/touch/frame_tracker.h"
#include "tools/touch/record/observed_source.h"
#include "tools/touch/touch_sink.h"

namespace touchtool {

struct DeviceOptions {
  ScreenSize screen;
  std::uint32_t timeBase = 0;  // dwTime of the first event; later ones keep their distance
  // See every event as the kernel gave it (SYN_DROPPED and libevdev's resynchronisation
  // included) with its kernel timestamp, before mtdev and the frame tracker.
  EventObservers observers;
};

bool RunDevice(const std::string& path, const DeviceOptions& options, const std::atomic<bool>& stop,
               TouchSink* sink, std::string* error);

// The device at `path` as the kernel declares it, without reading its events.
bool ReadDeviceInfo(const std::string& path, DeviceInfo* device, std::string* error);

}  // namespace touchtool
