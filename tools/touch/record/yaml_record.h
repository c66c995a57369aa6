// Reads `libinput record` YAML files (version 1) with libyaml: the `devices` list, each
// with its `evdev` description (name, id, codes, absinfo, properties) and its `events`
// list, whose `evdev` entries hold [sec, usec, type, code, value] events.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tools/touch/device_info.h"
#include "tools/touch/record/event_reader.h"

namespace touchtool {

struct SkippedDevice {
  int index = 0;
  std::string name;
};

struct YamlRecording {
  int index = 0;  // the device chosen, 0-based in the `devices` list
  DeviceInfo device;
  std::vector<SkippedDevice> skipped;  // the other devices of the file
  std::unique_ptr<EventReader> events;
};

// Parses `text` (the file `name`); `deviceIndex` -1 picks the only device, or of several
// the first touch screen (a direct device with multi-touch or absolute position axes).
// False with "NAME:LINE: reason". The descriptions are read at once; the events are
// parsed from `text` as the reader is asked for them, so `text` must outlive it.
bool ReadYamlRecording(const std::string& text, const std::string& name, int deviceIndex,
                       YamlRecording* recording, std::string* error);

// The same for the file open on `fd` (a regular file; the caller's handle passes to the
// recording), read as the parser goes, never whole: at most plat::kRecordingFileCap
// bytes in lines of at most plat::kTextLineCap, as a file read in full would be.
bool ReadYamlRecordingFile(int fd, const std::string& name, int deviceIndex,
                           YamlRecording* recording, std::string* error);

// A direct touch device with positions: what a recording is replayed from by default.
bool IsTouchScreen(const DeviceInfo& device);

}  // namespace touchtool
