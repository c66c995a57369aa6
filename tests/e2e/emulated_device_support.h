// The emulated evdev device node for end-to-end runs: the environment that makes a
// program, started with it, see kEmulatedNode as a device playing a recording.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace e2e {

inline constexpr char kEmulatedNode[] = "/dev/input/event-orvalis-emulated";

// The device emulates `recording` (with `desc` when it holds events only; "" when not);
// `extra` adds settings such as ORV_EVDEV_DROP_AT and ORV_EVDEV_DROP_COUNT.
EnvChanges EmulatedDevice(const std::string& recording, const std::string& desc,
                          const std::map<std::string, std::string>& extra = {});

// The test's end of a paced device: a socket at `path` that the device, given
// Settings(), connects to. Each pause it reaches is told here once the program has taken
// every event before it; Resume lets the device go on.
class DevicePacer {
 public:
  explicit DevicePacer(std::string path);
  ~DevicePacer();
  DevicePacer(const DevicePacer&) = delete;
  DevicePacer& operator=(const DevicePacer&) = delete;

  // ORV_EVDEV_PAUSE_AT and ORV_EVDEV_PACER for pauses before these event indices.
  std::map<std::string, std::string> Settings(const std::vector<std::size_t>& pauses) const;
  // The number (from 0) of the next pause the device reached; -1 when none came within
  // `timeoutMs` or the device went away.
  int NextPause(int timeoutMs = 20000);
  bool Resume();

 private:
  std::string path_;
  int listener_ = -1;
  int device_ = -1;
  std::string pending_;  // what the device sent beyond the last whole line
};

}  // namespace e2e
