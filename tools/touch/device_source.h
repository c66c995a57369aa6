// A live evdev touch device, read with libevdev (protocol A devices through mtdev),
// until the device goes away or `stop` becomes non-zero (SIGINT, SIGTERM).
#pragma once
#include <atomic>
#include <string>

#include "tools/touch/frame_tracker.h"
#include "tools/touch/touch_sink.h"

namespace touchtool {

bool RunDevice(const std::string& path, ScreenSize screen, std::uint32_t timeBase,
               const std::atomic<bool>& stop, TouchSink* sink, std::string* error);

}  // namespace touchtool
