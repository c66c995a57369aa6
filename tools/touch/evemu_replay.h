// Replays a recording in user space (evemu, or libinput record YAML found from the
// content), one message per SYN_REPORT frame.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/touch/device_info.h"
#include "tools/touch/record/recording.h"
#include "tools/touch/record/replay.h"
#include "tools/touch/touch_sink.h"

namespace touchtool {

// Reads an evemu description from `desc` (named `descName` in messages): false with a
// reason, also when the frame tracker cannot use the device.
bool ReadEvemuDescription(std::FILE* desc, const std::string& descName, DeviceInfo* device,
                          std::string* error);

// Replays the evemu events of `events` for `device`. The recording's end lifts every
// contact still down. False with "NAME:LINE: reason" for a bad line, or the sink's reason.
bool ReplayEvemuEvents(std::FILE* events, const std::string& eventsName, const DeviceInfo& device,
                       const ReplayOptions& options, TouchSink* sink, std::string* error);

// An opened recording, from its current event on.
bool ReplayRecording(Recording* recording, const ReplayOptions& options, TouchSink* sink,
                     std::string* error);

// From files, any format: `descPath` empty when the recording holds its own description.
bool ReplayEvemuFile(const std::string& eventsPath, const std::string& descPath,
                     const ReplayOptions& options, TouchSink* sink, std::string* error);

}  // namespace touchtool
