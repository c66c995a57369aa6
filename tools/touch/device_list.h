// The evdev devices that can touch, as `orvalis-touch list` shows them and --device auto
// and --device-name choose among them: what kind each is, its slots and its size.
#pragma once
#include <string>
#include <vector>

#include "tools/touch/device_info.h"

namespace touchtool {

inline constexpr char kInputDir[] = "/dev/input";

enum class TouchKind { kNone, kTouchScreen, kTouchpad, kTablet, kPen };

// kNone for a device that reports no absolute position (a keyboard, a mouse).
TouchKind KindOf(const DeviceInfo& device);
const char* KindName(TouchKind kind);

struct ListedDevice {
  std::string path;
  DeviceInfo info;
  TouchKind kind = TouchKind::kNone;
};

// One line: "PATH: KIND, N slots, W x H mm, "NAME"" (the size "size unknown" without a
// resolution, "no slots" for protocol A and single touch).
std::string ListLine(const ListedDevice& device);

// Touch screens first, then touchpads, tablets and pens; each kind in the order of the
// nodes' numbers (event2 before event10).
void SortListed(std::vector<ListedDevice>* devices);

struct DeviceScan {
  std::vector<ListedDevice> devices;    // those that can touch, sorted
  std::vector<std::string> unreadable;  // "PATH: reason" for nodes that would not open
};
// Reads every event node of `dir`. False with "DIR: reason" when the folder cannot be read.
bool ScanInputDevices(const std::string& dir, DeviceScan* scan, std::string* error);

// --device auto (`name` empty: the only touch screen) or --device-name NAME (the one
// device whose name holds NAME): its path, or false with a reason naming the candidates.
bool ChooseDevice(const DeviceScan& scan, const std::string& name, std::string* path,
                  std::string* error);

}  // namespace touchtool
