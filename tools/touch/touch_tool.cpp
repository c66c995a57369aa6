#include "tools/touch/touch_tool.h"

#include <algorithm>
#include <memory>

#include "platform/base/regular_file.h"
#include "platform/kernel/kernel.h"
#include "protocol/orvalis_protocol.h"
#include "tools/touch/check_command.h"
#include "tools/touch/checks/script_stream.h"
#include "tools/touch/companion.h"
#include "tools/touch/device_source.h"
#include "tools/touch/evemu_replay.h"
#include "tools/touch/pacer.h"
#include "tools/touch/queue_sink.h"
#include "tools/touch/record/recorder.h"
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

// Where the messages go when nothing is sent to OrvalisView (a recording run): counted.
class UnsentSink : public TouchSink {
 public:
  explicit UnsentSink(std::ostream* err) : err_(err) {}
  bool SendFrame(const TouchPoint*, std::uint32_t, std::string*) override { return true; }
  bool SendBytes(std::uint32_t, std::string*) override { return true; }
  void Warn(const std::string& text) override { *err_ << plat::WarningLine(kProgram, text); }

 private:
  std::ostream* err_;
};

// Counts the events the source read, for the closing line of a recording run.
class EventCounter : public InputEventObserver {
 public:
  void OnDevice(const DeviceInfo&) override {}
  void OnEvent(const InputEvent&) override { ++events; }
  void OnEnd() override {}
  std::uint64_t events = 0;
};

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

// The observers see the frames as the events of the touch screen ScriptStream makes of
// them; a `bytes` line has none.
bool RunScript(const std::vector<ScriptStep>& steps, const std::string& path, Pacer* pacer,
               ScreenSize screen, const EventObservers& observers, TouchSink* sink,
               std::string* error) {
  std::unique_ptr<ObservedSource> observed;
  std::unique_ptr<ScriptStream> events;
  if (!observers.empty()) {
    observed = std::make_unique<ObservedSource>(observers, ScriptDevice(steps, screen));
    events = std::make_unique<ScriptStream>(observed.get());
  }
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
    if (plat::ReadRegularFile(options.path, {plat::kTextFileCap, plat::kTextLineCap}, &text,
                              &error) != 0)
      return Fail(err, error);
    if (!ParseTouchScript(text, &steps, &line, &error)) {
      return Fail(err, options.path + ":" + std::to_string(line) + ": " + error);
    }
  }
  Recording recording;
  if (options.source == SourceKind::kReplay) {
    if (!OpenRecording(options.path, options.descPath, options.deviceIndex, &recording, &error))
      return Fail(err, error);
    if (options.verbose) err << RecordingLine(recording);
  }
  if (options.describe) return RunDescribe(options, recording, out, err);

  // The observers of the raw events: whatever reads the source's events besides the
  // frame tracker.
  EventObservers observers;
  DeviceNamer namer(options.path, &err);
  if (options.verbose && options.source == SourceKind::kDevice) observers.push_back(&namer);
  std::unique_ptr<Recorder> recorder;
  EventCounter recorded;
  if (!options.recordPath.empty()) {
    recorder = MakeRecorder(options.recordPath, options.recordFormat, &error);
    if (!recorder) return Fail(err, error);
    observers.push_back(recorder.get());
    observers.push_back(&recorded);
  }
  if (options.check) {
    const int code = RunCheck(options, &recording, steps, observers, out, err, stop);
    std::string closeError;
    if (recorder && !recorder->Close(&closeError)) return Fail(err, closeError);
    return code;
  }
  // A run that feeds OrvalisView checks the driver on the way.
  CheckOptions checkOptions;
  if (!MakeCheckOptions(options, &stop, &checkOptions, &error)) return Fail(err, error);
  DriverChecks checks(checkOptions);
  const bool checking = FeedsViewer(options) && (options.source == SourceKind::kDevice ||
                                                 options.source == SourceKind::kReplay ||
                                                 options.source == SourceKind::kScript);
  if (checking) observers.push_back(&checks);

  const bool feed = FeedsViewer(options);
  QueueSink queue(options.gestures ? options.className : std::string(), &err);
  UnsentSink unsent(&err);
  TouchSink& sink = feed ? static_cast<TouchSink&>(queue) : unsent;
  if (feed && !queue.Open(&error)) return Fail(err, error);
  if (options.companion &&
      !companion.Announce(options.className, options.waitWindowS, &out, &error)) {
    return Fail(err, error);
  }

  ClockPacer clock(&stop);
  Pacer* pacer = options.fast ? nullptr : &clock;
  const std::uint32_t timeBase = plat::GetTickCount();
  bool ok = true;
  switch (options.source) {
    case SourceKind::kDevice: {
      DeviceOptions device;
      device.screen = options.screen;
      device.timeBase = timeBase;
      device.observers = observers;
      ok = RunDevice(options.path, device, stop, &sink, &error);
      break;
    }
    case SourceKind::kReplay: {
      ReplayOptions replay;
      replay.screen = options.screen;
      replay.pacer = pacer;
      replay.timeBase = timeBase;
      replay.observers = observers;
      ok = ReplayRecording(&recording, replay, &sink, &error);
      break;
    }
    case SourceKind::kScript:
      ok = RunScript(steps, options.path, pacer, options.screen, observers, &sink, &error);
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
  const std::uint64_t unread = feed ? queue.Close() : 0;
  // The recording is closed cleanly whatever ended the source: what was read is kept.
  std::string closeError;
  const bool closed = !recorder || recorder->Close(&closeError);
  if (!ok) return Fail(err, error);
  if (!closed) return Fail(err, closeError);
  if (checking) WarnFailedChecks(checks, err);
  if (recorder) {
    out << kProgram << ": " << recorded.events << " events recorded to " << options.recordPath
        << std::endl;
  }
  const std::uint64_t sent = queue.messagesSent();
  if (!feed) return stop.load(std::memory_order_relaxed) ? kExitInterrupted : kExitOk;
  if (unread != 0) {
    return Fail(err, std::to_string(std::min(unread, sent)) + " of " + std::to_string(sent) +
                         " messages were not read: is OrvalisView running?");
  }
  out << "orvalis-touch: " << sent << " messages sent to \"" << kTouchQueueName << '"' << std::endl;
  return stop.load(std::memory_order_relaxed) ? kExitInterrupted : kExitOk;
}

}  // namespace touchtool
