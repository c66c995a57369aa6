#include "tools/touch/check_command.h"

#include <memory>

#include "platform/base/command_line.h"
#include "platform/base/output_file.h"
#include "tools/touch/checks/check_registry.h"
#include "tools/touch/checks/check_report.h"
#include "tools/touch/checks/device_description.h"
#include "tools/touch/checks/root_contact_sizes.h"
#include "tools/touch/device_source.h"
#include "tools/touch/guide/session_touches.h"
#include "tools/touch/record/recorder.h"
#include "tools/touch/report/check_page.h"
#include "tools/touch/report/report_folder.h"
#include "tools/touch/script_source.h"
#include "tools/touch/touch_tool.h"
#include "tools/touch/unsent_sink.h"

namespace touchtool {

namespace {

int Fail(std::ostream& err, const std::string& text) {
  err << plat::ErrorLine(kProgram, text, {});
  return kExitFailed;
}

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

bool WriteJson(const std::string& path, const std::string& json, std::ostream& out,
               std::string* error) {
  if (path == "-") {
    out << json << std::flush;
    return true;
  }
  if (plat::WriteOutputFile(path, json, error)) return true;
  *error = "--json " + *error;
  return false;
}

}  // namespace

bool MakeCheckOptions(const ToolOptions& options, const std::atomic<bool>* stop,
                      CheckOptions* checks, std::string* error) {
  *checks = CheckOptions{};
  const CheckControls& controls = options.checkControls;
  if (!controls.thresholdsPath.empty()) {
    std::string text;
    if (!ReadFileText(controls.thresholdsPath, &text, error) ||
        !ParseThresholds(text, controls.thresholdsPath, &checks->thresholds, error)) {
      return false;
    }
  }
  if (controls.minRateGiven || controls.thresholdsPath.empty()) {
    checks->thresholds.minRateHz = options.minRateHz;
  }
  checks->strict = controls.strict;
  checks->skip = controls.skip;
  checks->only = controls.only;
  checks->fromTouchPoints = options.source == SourceKind::kScript;
  checks->stopped = stop;
  if (options.rootDir.empty()) return true;
  ContactSizeRange sizes;
  if (!ReadRootContactSizes(options.rootDir, options.screen, &sizes, error)) return false;
  checks->contactSizes = sizes;
  return true;
}

int RunCheck(const ToolOptions& options, Recording* recording, const std::vector<ScriptStep>& steps,
             const EventObservers& also, std::ostream& out, std::ostream& err,
             const std::atomic<bool>& stop) {
  CheckOptions checkOptions;
  std::string error;
  if (!MakeCheckOptions(options, &stop, &checkOptions, &error)) return Fail(err, error);
  DriverChecks checks(checkOptions);
  EventObservers observers = {&checks};
  observers.insert(observers.end(), also.begin(), also.end());
  // --report: the contacts for the page's plots, and the session to replay.
  SessionTouches touches;
  std::unique_ptr<Recorder> session;
  if (!options.reportDir.empty()) {
    if (!MakeReportFolder(options.reportDir, &error)) return Fail(err, error);
    session = MakeRecorder(ReportPath(options.reportDir, "session.yml"),
                           RecordFormat::kLibinputYaml, &error);
    if (!session) return Fail(err, error);
    observers.push_back(&touches);
    observers.push_back(session.get());
  }
  UnsentSink discard(nullptr);  // --check prints its own findings only
  bool ok = true;
  switch (options.source) {
    case SourceKind::kDevice: {
      DeviceOptions device;
      device.screen = options.screen;
      device.observers = observers;
      ok = RunDevice(options.path, device, stop, &discard, &error);
      break;
    }
    case SourceKind::kReplay:
      ok = ReadRecordingEvents(recording, observers, stop, &error);
      break;
    case SourceKind::kScript:
      // The frames at the times the delays give, without waiting for them.
      ok = RunScript(steps, options.path, nullptr, options.screen, observers, &discard, &error);
      break;
    default:
      return Fail(err, "--check: no source to check");
  }
  std::string closeError;
  if (session && !session->Close(&closeError)) return Fail(err, closeError);
  if (!ok) return Fail(err, error);
  if (!checks.notTouch().empty()) return Fail(err, "not a touch device: " + checks.notTouch());
  if (checks.report().events == 0) return Fail(err, options.path + ": no events");
  if (session &&
      (!WriteReportFile(options.reportDir, "report.html",
                        CheckPage(checks.report(), touches, DescribeDevice(touches.device())),
                        &error) ||
       !WriteReportFile(options.reportDir, "report.json", checks.Json(), &error))) {
    return Fail(err, error);
  }
  if (!options.jsonPath.empty() && !WriteJson(options.jsonPath, checks.Json(), out, &error)) {
    return Fail(err, error);
  }
  // With the JSON on stdout, stdout holds nothing else.
  if (options.jsonPath != "-") out << checks.Table() << std::flush;
  return checks.ExitCode();
}

int RunDescribe(const ToolOptions& options, const Recording& recording, std::ostream& out,
                std::ostream& err) {
  DeviceInfo device = recording.device;
  std::string error;
  if (options.source == SourceKind::kDevice && !ReadDeviceInfo(options.path, &device, &error)) {
    return Fail(err, error);
  }
  out << DescribeDevice(device) << std::flush;
  return kExitOk;
}

void WarnFailedChecks(const DriverChecks& checks, std::ostream& err) {
  if (!checks.notTouch().empty()) {
    err << plat::WarningLine(kProgram,
                             "no driver checks: not a touch device: " + checks.notTouch());
    return;
  }
  for (const std::string& line : checks.FailedChecks()) {
    err << plat::WarningLine(kProgram, line);
  }
}

}  // namespace touchtool
