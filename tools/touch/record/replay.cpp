#include "tools/touch/record/replay.h"

#include <linux/input.h>

namespace touchtool {

bool ReplayEvents(EventReader* events, const DeviceInfo& device, const ReplayOptions& options,
                  TouchSink* sink, std::string* error) {
  const ObservedSource observed(options.observers, device);
  // Between reports the source is idle for as long as the pace waits.
  PacerIdleHook idle(options.pacer, observed);
  FrameTracker tracker(device, options.screen, sink);
  bool first = true;
  std::uint64_t firstMs = 0;
  std::uint64_t offsetMs = 0;
  for (;;) {
    InputEvent ev;
    const ReadStatus status = events->Next(&ev, error);
    if (status == ReadStatus::kEnd) break;
    if (status == ReadStatus::kError) return false;
    const std::uint64_t ms =
        static_cast<std::uint64_t>(ev.sec) * 1000 + static_cast<std::uint64_t>(ev.usec) / 1000;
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
    observed.Event(ev);
    // A SYN_DROPPED in a recording is followed by the state brought up to date, as
    // libevdev delivers it live and --record writes it: the tracker takes those events
    // as it took them live (it never saw the SYN_DROPPED), so the frames are the same.
    if (ev.type == EV_SYN && ev.code == SYN_DROPPED) continue;
    if (!tracker.Feed(ev.type, ev.code, ev.value, timeMs, error)) return false;
  }
  return tracker.Finish(options.timeBase + static_cast<std::uint32_t>(offsetMs), error);
}

}  // namespace touchtool
