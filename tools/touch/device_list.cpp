#include "tools/touch/device_list.h"

#include <dirent.h>
#include <linux/input.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/touch/checks/check_group.h"
#include "tools/touch/device_source.h"

namespace touchtool {

namespace {

// The node's number: "event10" is 10; names without one sort after.
long NodeNumber(const std::string& path) {
  const std::size_t at = path.rfind("event");
  if (at == std::string::npos) return -1;
  char* end = nullptr;
  const long n = std::strtol(path.c_str() + at + 5, &end, 10);
  return end && *end == '\0' && end != path.c_str() + at + 5 ? n : -1;
}

// "344x194 mm" from the position axes' ranges and resolutions.
std::string SizeText(const DeviceInfo& d) {
  const int x = d.Declares(ABS_MT_POSITION_X) ? ABS_MT_POSITION_X : ABS_X;
  const int y = d.Declares(ABS_MT_POSITION_Y) ? ABS_MT_POSITION_Y : ABS_Y;
  const AxisRange& ax = d.Axis(x);
  const AxisRange& ay = d.Axis(y);
  if (!ax.declared || !ay.declared || ax.resolution <= 0 || ay.resolution <= 0)
    return "size unknown";
  const double w = (static_cast<double>(ax.maximum) - ax.minimum) / ax.resolution;
  const double h = (static_cast<double>(ay.maximum) - ay.minimum) / ay.resolution;
  return FormatFigure(w) + " x " + FormatFigure(h) + " mm";
}

std::string Candidates(const std::vector<const ListedDevice*>& devices) {
  std::string text;
  for (const ListedDevice* d : devices) {
    if (!text.empty()) text += ", ";
    text += d->path + " " + QuotedName(d->info.name);
  }
  return text;
}

}  // namespace

TouchKind KindOf(const DeviceInfo& d) {
  const bool position = d.Declares(ABS_X) || d.Declares(ABS_MT_POSITION_X);
  if (!position) return TouchKind::kNone;
  const bool direct = d.properties.test(INPUT_PROP_DIRECT);
  const bool pen = d.HasCode(EV_KEY, BTN_TOOL_PEN) || d.HasCode(EV_KEY, BTN_STYLUS);
  if (pen) return direct ? TouchKind::kPen : TouchKind::kTablet;
  if (direct) return TouchKind::kTouchScreen;
  const bool finger = d.HasCode(EV_KEY, BTN_TOOL_FINGER) || d.HasCode(EV_KEY, BTN_TOUCH) ||
                      d.properties.test(INPUT_PROP_POINTER);
  if (finger) return TouchKind::kTouchpad;
  return TouchKind::kNone;  // a joystick, an accelerometer
}

const char* KindName(TouchKind kind) {
  switch (kind) {
    case TouchKind::kTouchScreen:
      return "touch screen";
    case TouchKind::kTouchpad:
      return "touchpad";
    case TouchKind::kTablet:
      return "tablet";
    case TouchKind::kPen:
      return "pen";
    case TouchKind::kNone:
      break;
  }
  return "no touch";
}

std::string ListLine(const ListedDevice& device) {
  const DeviceInfo& d = device.info;
  std::string slots = "no slots";
  if (d.Declares(ABS_MT_SLOT)) {
    const AxisRange& slot = d.Axis(ABS_MT_SLOT);
    const long n = std::max(static_cast<long>(slot.maximum) - slot.minimum + 1, 0L);
    slots = std::to_string(n) + (n == 1 ? " slot" : " slots");
  }
  return device.path + ": " + KindName(device.kind) + ", " + slots + ", " + SizeText(d) + ", " +
         QuotedName(d.name);
}

void SortListed(std::vector<ListedDevice>* devices) {
  std::stable_sort(devices->begin(), devices->end(),
                   [](const ListedDevice& a, const ListedDevice& b) {
                     if (a.kind != b.kind) return a.kind < b.kind;
                     const long na = NodeNumber(a.path), nb = NodeNumber(b.path);
                     if (na != nb) return na >= 0 && (nb < 0 || na < nb);
                     return a.path < b.path;
                   });
}

bool ScanInputDevices(const std::string& dir, DeviceScan* scan, std::string* error) {
  *scan = DeviceScan{};
  DIR* folder = ::opendir(dir.c_str());
  if (!folder) {
    *error = dir + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> paths;
  while (const dirent* entry = ::readdir(folder)) {
    if (std::strncmp(entry->d_name, "event", 5) == 0) paths.push_back(dir + "/" + entry->d_name);
  }
  ::closedir(folder);
  for (const std::string& path : paths) {
    ListedDevice device;
    device.path = path;
    std::string why;
    if (!ReadDeviceInfo(path, &device.info, &why)) {
      scan->unreadable.push_back(why);
      continue;
    }
    device.kind = KindOf(device.info);
    if (device.kind != TouchKind::kNone) scan->devices.push_back(std::move(device));
  }
  SortListed(&scan->devices);
  std::sort(scan->unreadable.begin(), scan->unreadable.end());
  return true;
}

bool ChooseDevice(const DeviceScan& scan, const std::string& name, std::string* path,
                  std::string* error) {
  std::vector<const ListedDevice*> found;
  std::vector<const ListedDevice*> all;
  for (const ListedDevice& d : scan.devices) {
    all.push_back(&d);
    const bool match = name.empty() ? d.kind == TouchKind::kTouchScreen
                                    : d.info.name.find(name) != std::string::npos;
    if (match) found.push_back(&d);
  }
  const std::string asked =
      name.empty() ? std::string("--device auto") : "--device-name " + QuotedName(name);
  if (found.size() == 1) {
    *path = found[0]->path;
    return true;
  }
  if (found.empty()) {
    *error = asked + ": " + (name.empty() ? "no touch screen" : "no touch device of that name");
    *error += all.empty() ? " (no device that can touch could be read; see orvalis-touch list)"
                          : " among " + Candidates(all);
    return false;
  }
  *error = asked + ": " + std::to_string(found.size()) +
           (name.empty() ? " touch screens: " : " devices match: ") + Candidates(found) +
           "; choose one with --device PATH" + (name.empty() ? " or --device-name TEXT" : "");
  return false;
}

}  // namespace touchtool
