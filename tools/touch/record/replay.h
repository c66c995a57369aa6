// Replays the events of a recording in user space, one message per SYN_REPORT frame,
// at the recording's own pace or as fast as the sink takes them.
#pragma once
#include <cstdint>
#include <string>

#include "tools/touch/device_info.h"
#include "tools/touch/frame_tracker.h"
#include "tools/touch/pacer.h"
#include "tools/touch/record/event_reader.h"
#include "tools/touch/record/observed_source.h"
#include "tools/touch/touch_sink.h"

namespace touchtool {

struct ReplayOptions {
  ScreenSize screen;
  Pacer* pacer = nullptr;      // null: as fast as the sink takes it
  std::uint32_t timeBase = 0;  // dwTime of the first event; later ones keep their distance
  EventObservers observers;    // see every event before the frame tracker does
};

// The recording's end lifts every contact still down. A SYN_DROPPED goes to the
// observers only: the events after it are the resynchronised state, as on a live device. False with
// the reader's "NAME:LINE: reason", the tracker's or the sink's reason.
bool ReplayEvents(EventReader* events, const DeviceInfo& device, const ReplayOptions& options,
                  TouchSink* sink, std::string* error);

}  // namespace touchtool
