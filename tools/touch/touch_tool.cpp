#include "tools/touch/touch_tool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/kernel/kernel.h"
#include "protocol/orvalis_protocol.h"
#include "tools/touch/companion.h"
#include "tools/touch/device_source.h"
#include "tools/touch/evemu_replay.h"
#include "tools/touch/pacer.h"
#include "tools/touch/queue_sink.h"
#include "tools/touch/tool_options.h"
#include "tools/touch/touch_point_parse.h"
#include "tools/touch/touch_script.h"

namespace touchtool {

namespace {

// `text` names what failed and says why, as "WHAT: WHY".
int Fail(std::ostream& err, const std::string& text) {
  err << plat::ErrorLine(kProgram, text, {});
  return kExitFailed;
}

bool ReadWholeFile(const std::string& path, std::string* text, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// A script stopped early lifts the contacts its last frame left down, as the end of a
// recording does.
bool LiftContacts(std::vector<TouchPoint> down, TouchSink* sink, std::string* error) {
  if (down.empty()) return true;
  for (TouchPoint& p : down) p.dwFlags = kTouchFlagUp;
  return sink->SendFrame(down.data(), static_cast<std::uint32_t>(down.size()), error);
}

bool RunScript(const std::vector<ScriptStep>& steps, const std::string& path, Pacer* pacer,
               TouchSink* sink, std::string* error) {
  std::uint64_t atMs = 0;
  std::vector<TouchPoint> down;
  for (const ScriptStep& step : steps) {
    atMs += step.delayMs;
    if (pacer && !pacer->WaitUntil(atMs)) return LiftContacts(std::move(down), sink, error);
    const bool sent = step.rawBytes
                          ? sink->SendBytes(step.bytes, error)
                          : sink->SendFrame(step.points.data(),
                                            static_cast<std::uint32_t>(step.points.size()), error);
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

}  // namespace

int RunTouchTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::atomic<bool>& stop) {
  ToolOptions options;
  std::string error;
  if (!ParseToolOptions(args, &options, &error)) {
    err << plat::ErrorLine(kProgram, error, {}) << plat::UsageHint(kProgram);
    return kExitUsage;
  }
  if (options.help) {
    out << ToolUsage();
    return kExitOk;
  }
  if (options.version) {
    out << plat::VersionLine(kProgram);
    return kExitOk;
  }

  // The companion holds the event before anything else can take time.
  Companion companion;
  if (options.companion && !companion.Hold(&err, &error)) return Fail(err, error);

  std::vector<TouchPoint> points;
  for (std::size_t i = 0; i < options.points.size(); ++i) {
    TouchPoint point;
    if (!ParseTouchPoint(options.points[i], &point, &error)) {
      err << plat::ErrorLine(kProgram, "send: point " + std::to_string(i + 1), error)
          << plat::UsageHint(kProgram);
      return kExitUsage;
    }
    points.push_back(point);
  }
  std::vector<ScriptStep> steps;
  if (options.source == SourceKind::kScript) {
    std::string text;
    int line = 0;
    if (!ReadWholeFile(options.path, &text, &error)) return Fail(err, error);
    if (!ParseTouchScript(text, &steps, &line, &error)) {
      return Fail(err, options.path + ":" + std::to_string(line) + ": " + error);
    }
  }

  QueueSink sink(options.gestures ? options.className : std::string(), &err);
  if (!sink.Open(&error)) return Fail(err, error);
  if (options.companion &&
      !companion.Announce(options.className, options.waitWindowS, &out, &error)) {
    return Fail(err, error);
  }

  ClockPacer clock(&stop);
  Pacer* pacer = options.fast ? nullptr : &clock;
  const std::uint32_t timeBase = plat::GetTickCount();
  bool ok = true;
  switch (options.source) {
    case SourceKind::kDevice:
      ok = RunDevice(options.path, options.screen, timeBase, stop, &sink, &error);
      break;
    case SourceKind::kEvemu: {
      ReplayOptions replay;
      replay.screen = options.screen;
      replay.pacer = pacer;
      replay.timeBase = timeBase;
      ok = ReplayEvemuFile(options.path, options.descPath, replay, &sink, &error);
      break;
    }
    case SourceKind::kScript:
      ok = RunScript(steps, options.path, pacer, &sink, &error);
      break;
    case SourceKind::kSendPoints:
      ok = sink.SendFrame(points.data(), static_cast<std::uint32_t>(points.size()), &error);
      break;
    case SourceKind::kSendBytes:
      ok = sink.SendBytes(options.bytes, &error);
      break;
    case SourceKind::kNone:
      break;
  }
  const std::uint64_t unread = sink.Close();
  if (!ok) return Fail(err, error);
  const std::uint64_t sent = sink.messagesSent();
  if (unread != 0) {
    return Fail(err, std::to_string(std::min(unread, sent)) + " of " + std::to_string(sent) +
                         " messages were not read: is OrvalisView running?");
  }
  out << "orvalis-touch: " << sent << " messages sent to \"" << kTouchQueueName << '"' << std::endl;
  return stop.load(std::memory_order_relaxed) ? kExitInterrupted : kExitOk;
}

}  // namespace touchtool
