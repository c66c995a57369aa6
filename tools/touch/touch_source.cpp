#include "tools/touch/touch_source.h"

#include "platform/base/command_line.h"
#include "platform/base/regular_file.h"
#include "tools/touch/device_list.h"
#include "tools/touch/device_source.h"
#include "tools/touch/evemu_replay.h"
#include "tools/touch/script_source.h"
#include "tools/touch/touch_point_parse.h"
#include "tools/touch/touch_tool.h"

namespace touchtool {

namespace {

// --verbose for a recording: the format found, the device replayed and those passed over.
std::string RecordingLine(const Recording& r) {
  std::string line = std::string(kProgram) + ": " + r.path + ": " + RecordFormatName(r.format) +
                     ", device " + QuotedName(r.device.name);
  for (std::size_t i = 0; i < r.skipped.size(); ++i) {
    line += (i == 0 ? "; passed over: " : ", ") + std::to_string(r.skipped[i].index) + " " +
            QuotedName(r.skipped[i].name);
  }
  return line + "\n";
}

// --verbose for a live device: its name once it is open.
class DeviceNamer : public InputEventObserver {
 public:
  DeviceNamer(const std::string& path, std::ostream* err) : path_(path), err_(err) {}
  void OnDevice(const DeviceInfo& device) override {
    *err_ << kProgram << ": " << path_ << ": evdev device " << QuotedName(device.name) << "\n";
  }
  void OnEvent(const InputEvent&) override {}
  void OnEnd() override {}

 private:
  std::string path_;
  std::ostream* err_;
};

// A recording's events to the observers alone.
bool ReadRecordingEvents(Recording* recording, const EventObservers& observers,
                         const std::atomic<bool>& stop, std::string* error) {
  const ObservedSource observed(observers, recording->device);
  InputEvent event;
  for (;;) {
    switch (recording->events->Next(&event, error)) {
      case ReadStatus::kEvent:
        observed.Event(event);
        break;
      case ReadStatus::kEnd:
        return true;
      case ReadStatus::kError:
        return false;
    }
    if (stop.load(std::memory_order_relaxed)) return true;
  }
}

}  // namespace

int TouchSource::Open(const ToolOptions& options, std::ostream& err) {
  options_ = &options;
  err_ = &err;
  std::string error;
  for (std::size_t i = 0; i < options.points.size(); ++i) {
    TouchPoint point;
    if (!ParseTouchPoint(options.points[i], &point, &error)) {
      err << plat::ErrorLine(kProgram, "send: point " + std::to_string(i + 1), error)
          << plat::UsageHint(kProgram);
      return kExitUsage;
    }
    points_.push_back(point);
  }
  if (options.source == SourceKind::kScript) {
    std::string text;
    int line = 0;
    if (plat::ReadRegularFile(options.path, {plat::kTextFileCap, plat::kTextLineCap}, &text,
                              &error) != 0) {
      err << plat::ErrorLine(kProgram, error, {});
      return kExitFailed;
    }
    if (!ParseTouchScript(text, &steps_, &line, &error)) {
      err << plat::ErrorLine(kProgram, options.path + ":" + std::to_string(line) + ": " + error,
                             {});
      return kExitFailed;
    }
  }
  devicePath_ = options.path;
  if (options.source == SourceKind::kDevice &&
      (options.path == "auto" || !options.deviceName.empty())) {
    DeviceScan scan;
    if (!ScanInputDevices(kInputDir, &scan, &error) ||
        !ChooseDevice(scan, options.deviceName, &devicePath_, &error)) {
      err << plat::ErrorLine(kProgram, error, {});
      return kExitFailed;
    }
    if (options.verbose) err << kProgram << ": chose " << devicePath_ << "\n";
  }
  if (options.source == SourceKind::kReplay) {
    if (!OpenRecording(options.path, options.descPath, options.deviceIndex, &recording_, &error)) {
      err << plat::ErrorLine(kProgram, error, {});
      return kExitFailed;
    }
    for (const std::string& warning : recording_.warnings)
      err << plat::WarningLine(kProgram, warning);
    if (options.verbose) err << RecordingLine(recording_);
  }
  return kExitOk;
}

bool TouchSource::Describe(DeviceInfo* device, std::string* error) const {
  if (options_->source == SourceKind::kDevice) return ReadDeviceInfo(devicePath_, device, error);
  *device = recording_.device;
  return true;
}

bool TouchSource::Run(const SourceRun& run, const std::atomic<bool>& stop, TouchSink* sink,
                      std::string* error) {
  const ToolOptions& options = *options_;
  const ScreenSize screen = run.screen ? *run.screen : options.screen;
  EventObservers observers = run.observers;
  DeviceNamer namer(devicePath_, err_);
  if (options.verbose && options.source == SourceKind::kDevice) observers.push_back(&namer);
  switch (options.source) {
    case SourceKind::kDevice: {
      DeviceOptions device;
      device.screen = screen;
      device.timeBase = run.timeBase;
      device.observers = observers;
      return RunDevice(devicePath_, device, stop, sink, error);
    }
    case SourceKind::kReplay: {
      if (!run.track) return ReadRecordingEvents(&recording_, observers, stop, error);
      ReplayOptions replay;
      replay.screen = screen;
      replay.pacer = run.pacer;
      replay.timeBase = run.timeBase;
      replay.observers = observers;
      return ReplayRecording(&recording_, replay, sink, error);
    }
    case SourceKind::kScript:
      return RunScript(steps_, options.path, run.pacer, screen, observers, sink, error);
    case SourceKind::kSendPoints:
      return sink->SendFrame(points_.data(), static_cast<std::uint32_t>(points_.size()), error);
    case SourceKind::kSendBytes:
      return sink->SendBytes(options.bytes, error);
    case SourceKind::kNone:
      break;
  }
  return true;
}

}  // namespace touchtool
