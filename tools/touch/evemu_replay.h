// Replays an evemu recording in user space: the device description read with
// evemu_read, the events with evemu_read_event, one message per SYN_REPORT frame.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/touch/device_info.h"
#include "tools/touch/frame_tracker.h"
#include "tools/touch/pacer.h"
#include "tools/touch/touch_sink.h"

namespace touchtool {

struct ReplayOptions {
  ScreenSize screen;
  Pacer* pacer = nullptr;      // null: as fast as the sink takes it
  std::uint32_t timeBase = 0;  // dwTime of the first event; later ones keep their distance
};

// Reads a description from `desc` (named `descName` in messages). False with a reason.
bool ReadEvemuDescription(std::FILE* desc, const std::string& descName, DeviceInfo* device,
                          std::string* error);

// Replays the events of `events` for `device`. The recording's end lifts every contact
// still down. False with "NAME:LINE: reason" for a bad line, or the sink's reason.
bool ReplayEvemuEvents(std::FILE* events, const std::string& eventsName, const DeviceInfo& device,
                       const ReplayOptions& options, TouchSink* sink, std::string* error);

// Both from files: `descPath` empty when the recording holds its own description.
bool ReplayEvemuFile(const std::string& eventsPath, const std::string& descPath,
                     const ReplayOptions& options, TouchSink* sink, std::string* error);

}  // namespace touchtool
