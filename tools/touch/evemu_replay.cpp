#include "tools/touch/evemu_replay.h"

#include <evemu.h>
#include <linux/input.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace touchtool {

namespace {

struct EvemuDeleter {
  void operator()(evemu_device* d) const { evemu_delete(d); }
};
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The line that ends at `position` (the line a failed read just consumed), 1-based.
long LineEndingAt(std::FILE* file, long position) {
  if (position <= 0 || std::fseek(file, 0, SEEK_SET) != 0) return 1;
  long line = 1;
  for (long i = 0; i + 1 < position; ++i) {
    const int c = std::fgetc(file);
    if (c == EOF) break;
    if (c == '\n') ++line;
  }
  return line;
}

FilePtr OpenFile(const std::string& path, std::string* error) {
  FilePtr file(std::fopen(path.c_str(), "r"));
  if (!file) *error = path + ": " + std::strerror(errno);
  return file;
}

}  // namespace

bool ReadEvemuDescription(std::FILE* desc, const std::string& descName, DeviceInfo* device,
                          std::string* error) {
  std::unique_ptr<evemu_device, EvemuDeleter> dev(evemu_new(nullptr));
  if (!dev) {
    *error = "out of memory for an evemu device";
    return false;
  }
  if (evemu_read(dev.get(), desc) <= 0) {
    *error = descName + ": not an evemu device description";
    return false;
  }
  *device = DeviceInfo{};
  const char* name = evemu_get_name(dev.get());
  device->name = name ? name : "";
  device->source = SourceNumber(evemu_get_id_vendor(dev.get()), evemu_get_id_product(dev.get()));
  for (int code = 0; code < kAxisCount; ++code) {
    if (!evemu_has_event(dev.get(), EV_ABS, code)) continue;
    AxisRange& axis = device->axes[static_cast<std::size_t>(code)];
    axis.declared = true;
    axis.minimum = evemu_get_abs_minimum(dev.get(), code);
    axis.maximum = evemu_get_abs_maximum(dev.get(), code);
    axis.value = evemu_get_abs_current_value(dev.get(), code);
  }
  device->touchKey = evemu_has_event(dev.get(), EV_KEY, BTN_TOUCH) != 0;
  if (!FrameTracker::Supports(*device, error)) {
    *error = descName + ": " + *error;
    return false;
  }
  return true;
}

bool ReplayEvemuEvents(std::FILE* events, const std::string& eventsName, const DeviceInfo& device,
                       const ReplayOptions& options, TouchSink* sink, std::string* error) {
  FrameTracker tracker(device, options.screen, sink);
  bool first = true;
  std::uint64_t firstMs = 0;
  std::uint64_t offsetMs = 0;
  for (;;) {
    input_event ev;
    const int read = evemu_read_event(events, &ev);
    if (read == 0) break;
    if (read < 0) {
      *error = eventsName + ":" + std::to_string(LineEndingAt(events, std::ftell(events))) +
               ": not an evemu event line";
      return false;
    }
    const std::uint64_t ms = static_cast<std::uint64_t>(ev.input_event_sec) * 1000 +
                             static_cast<std::uint64_t>(ev.input_event_usec) / 1000;
    if (first) {
      first = false;
      firstMs = ms;
    }
    // Time never runs backwards within a replay, whatever the recording says.
    if (ms >= firstMs && ms - firstMs > offsetMs) offsetMs = ms - firstMs;
    const std::uint32_t timeMs = options.timeBase + static_cast<std::uint32_t>(offsetMs);
    if (ev.type == EV_SYN && ev.code == SYN_REPORT && options.pacer &&
        !options.pacer->WaitUntil(offsetMs)) {
      break;  // stopped: the contacts still down are lifted below
    }
    if (!tracker.Feed(ev.type, ev.code, ev.value, timeMs, error)) return false;
  }
  return tracker.Finish(options.timeBase + static_cast<std::uint32_t>(offsetMs), error);
}

bool ReplayEvemuFile(const std::string& eventsPath, const std::string& descPath,
                     const ReplayOptions& options, TouchSink* sink, std::string* error) {
  FilePtr events = OpenFile(eventsPath, error);
  if (!events) return false;
  DeviceInfo device;
  if (descPath.empty()) {
    if (!ReadEvemuDescription(events.get(), eventsPath, &device, error)) {
      *error += " (give the description with --desc FILE)";
      return false;
    }
  } else {
    FilePtr desc = OpenFile(descPath, error);
    if (!desc || !ReadEvemuDescription(desc.get(), descPath, &device, error)) return false;
  }
  return ReplayEvemuEvents(events.get(), eventsPath, device, options, sink, error);
}

}  // namespace touchtool
