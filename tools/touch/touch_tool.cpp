#include "tools/touch/touch_tool.h"
#include "tools/touch/view_screen.h"

#include <algorithm>
#include <memory>

#include "platform/base/regular_file.h"
#include "platform/kernel/kernel.h"
#include "protocol/orvalis_protocol.h"
#include "tools/touch/check_command.h"
#include "tools/touch/companion.h"
#include "tools/touch/device_source.h"
#include "tools/touch/evemu_replay.h"
#include "tools/touch/guide_command.h"
#include "tools/touch/pacer.h"
#include "tools/touch/queue_sink.h"
#include "tools/touch/record/recorder.h"
#include "tools/touch/script_source.h"
#include "tools/touch/tool_options.h"
#include "tools/touch/touch_point_parse.h"
#include "tools/touch/touch_script.h"
#include "tools/touch/unsent_sink.h"

namespace touchtool {

namespace {

// `text` names what failed and says why, as "WHAT: WHY".
int Fail(std::ostream& err, const std::string& text) {
  err << plat::ErrorLine(kProgram, text, {});
  return kExitFailed;
}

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

// A recording is put in place when its source ended well (or was stopped); after a
// failed one, what was read stays in FILE.partial, and the source's error says so.
bool CloseRecording(Recorder* recorder, bool sourceOk, std::string* sourceError,
                    std::string* error) {
  if (sourceOk) return recorder->Close(error);
  std::string kept;
  if (!recorder->CloseUnfinished(&kept, error)) return false;
  *sourceError += " (what was read is kept in " + kept + ")";
  return true;
}

}  // namespace

int RunTouchTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::atomic<bool>& stop) {
  if (!args.empty() && args[0] == "guide") {
    return RunGuideCommand(std::vector<std::string>(args.begin() + 1, args.end()), out, err, stop);
  }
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
    for (const std::string& warning : recording.warnings)
      err << plat::WarningLine(kProgram, warning);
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
    // The check has said why it failed; the recording is kept as FILE.partial then.
    std::string note;
    if (recorder && !CloseRecording(recorder.get(), code != kExitFailed, &note, &closeError))
      return Fail(err, closeError);
    return code;
  }
  // A run that feeds OrvalisView checks the driver on the way.
  CheckOptions checkOptions;
  if (!MakeCheckOptions(options, &stop, &checkOptions, &error)) return Fail(err, error);
  DriverChecks checks(checkOptions);
  const bool feed = FeedsViewer(options);
  const bool checking =
      feed && (options.source == SourceKind::kDevice || options.source == SourceKind::kReplay ||
               options.source == SourceKind::kScript);
  if (checking) observers.push_back(&checks);

  QueueSink queue(options.gestures ? options.className : std::string(), &err);
  UnsentSink unsent(&err);
  TouchSink& sink = feed ? static_cast<TouchSink&>(queue) : unsent;
  if (feed && !queue.Open(&error)) return Fail(err, error);
  if (options.companion &&
      !companion.Announce(options.className, options.waitWindowS, &out, &error)) {
    return Fail(err, error);
  }

  ScreenSize screen = options.screen;
  const bool scales = options.source == SourceKind::kDevice ||
                      options.source == SourceKind::kReplay ||
                      options.source == SourceKind::kScript;
  if (feed && scales) ChooseViewScreen(options.className, options.screenGiven, &screen, err);

  ClockPacer clock(&stop);
  Pacer* pacer = options.fast ? nullptr : &clock;
  const std::uint32_t timeBase = plat::GetTickCount();
  bool ok = true;
  switch (options.source) {
    case SourceKind::kDevice: {
      DeviceOptions device;
      device.screen = screen;
      device.timeBase = timeBase;
      device.observers = observers;
      ok = RunDevice(options.path, device, stop, &sink, &error);
      break;
    }
    case SourceKind::kReplay: {
      ReplayOptions replay;
      replay.screen = screen;
      replay.pacer = pacer;
      replay.timeBase = timeBase;
      replay.observers = observers;
      ok = ReplayRecording(&recording, replay, &sink, &error);
      break;
    }
    case SourceKind::kScript:
      ok = RunScript(steps, options.path, pacer, screen, observers, &sink, &error);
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
  const bool closed = !recorder || CloseRecording(recorder.get(), ok, &error, &closeError);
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
