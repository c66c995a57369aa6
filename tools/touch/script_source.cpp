#include "tools/touch/script_source.h"

#include <memory>

#include "tools/touch/checks/script_stream.h"

namespace touchtool {

namespace {

// Sends one frame of a script, with its events to the observers when there are any.
bool SendScriptFrame(const std::vector<TouchPoint>& points, std::uint64_t atMs,
                     ScriptStream* events, TouchSink* sink, std::string* error) {
  const auto count = static_cast<std::uint32_t>(points.size());
  if (events) events->Frame(points.data(), count, atMs);
  return sink->SendFrame(points.data(), count, error);
}

// A script stopped early lifts the contacts its last frame left down, as the end of a
// recording does.
bool LiftContacts(std::vector<TouchPoint> down, std::uint64_t atMs, ScriptStream* events,
                  TouchSink* sink, std::string* error) {
  if (down.empty()) return true;
  for (TouchPoint& p : down) p.dwFlags = kTouchFlagUp;
  return SendScriptFrame(down, atMs, events, sink, error);
}

}  // namespace

bool RunScript(const std::vector<ScriptStep>& steps, const std::string& path, Pacer* pacer,
               ScreenSize screen, const EventObservers& observers, TouchSink* sink,
               std::string* error) {
  std::unique_ptr<ObservedSource> observed;
  std::unique_ptr<ScriptStream> events;
  if (!observers.empty()) {
    observed = std::make_unique<ObservedSource>(observers, ScriptDevice(steps, screen));
    events = std::make_unique<ScriptStream>(observed.get());
  }
  std::unique_ptr<PacerIdleHook> idle;
  if (observed) idle = std::make_unique<PacerIdleHook>(pacer, *observed);
  std::uint64_t atMs = 0;
  std::vector<TouchPoint> down;
  for (const ScriptStep& step : steps) {
    atMs += step.delayMs;
    if (pacer && !pacer->WaitUntil(atMs))
      return LiftContacts(std::move(down), atMs, events.get(), sink, error);
    const bool sent = step.rawBytes ? sink->SendBytes(step.bytes, error)
                                    : SendScriptFrame(step.points, atMs, events.get(), sink, error);
    if (!sent) {
      *error = path + ":" + std::to_string(step.line) + ": " + *error;
      return false;
    }
    if (step.rawBytes) continue;
    down.clear();
    for (const TouchPoint& p : step.points)
      if ((p.dwFlags & kTouchFlagUp) == 0) down.push_back(p);
  }
  return true;
}

}  // namespace touchtool
