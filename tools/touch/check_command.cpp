/*
 * Runs the driver checks over a touch source without feeding OrvalisView, and prints a device's
 * description or a run's failed checks. RunCheck turns the command line into CheckOptions, hangs
 * DriverChecks and the other observers on one SourceRun, and lets the source push its events
 * through them. Only after the run does it read the verdicts, write the report folder and the
 * JSON, print the table and take the exit code. Helpers hand their errors back as text in *error,
 * which RunCheck and RunDescribe print through Fail.
 */
#include "tools/touch/check_command.h"

#include <memory>

#include "platform/base/command_line.h"
#include "platform/base/output_file.h"
#include "tools/touch/checks/check_registry.h"
#include "tools/touch/checks/check_report.h"
#include "tools/touch/checks/device_description.h"
#include "tools/touch/checks/root_contact_sizes.h"
#include "tools/touch/guide/session_touches.h"
#include "tools/touch/record/recorder.h"
#include "tools/touch/report/check_page.h"
#include "tools/touch/report/report_folder.h"
#include "tools/touch/touch_tool.h"
#include "tools/touch/unsent_sink.h"

namespace touchtool {

namespace {

int Fail(std::ostream& err, const std::string& text) {
  err << plat::ErrorLine(kProgram, text, {});
  return kExitFailed;
}

bool WriteJson(const std::string& path, const std::string& json, std::ostream& out,
               std::string* error) {
  // "-" sends the JSON to `out` instead of a file. Only the file path can fail here, and its error
  // is prefixed with the option's name.
  if (path == "-") {
    out << json << std::flush;
    return true;
  }
  if (plat::WriteOutputFile(path, json, error)) return true;
  *error = "--json " + *error;
  return false;
}

}  // namespace

// Starts from default options, so nothing of an earlier call stays in *checks. It keeps the
// pointer `stop`, so the flag must outlive the checks made from these options.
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
  // The command line's rate yields only to a thresholds file, and only when --min-rate was not
  // given. With min-rate 90 in the file, 90 stays; adding --min-rate 120 makes it 120. Without a
  // file, options.minRateHz is used whether it was given or not.
  if (controls.minRateGiven || controls.thresholdsPath.empty()) {
    checks->thresholds.minRateHz = options.minRateHz;
  }
  checks->strict = controls.strict;
  checks->skip = controls.skip;
  checks->only = controls.only;
  checks->fromTouchPoints = options.source == SourceKind::kScript;
  checks->stopped = stop;
  // Without a root, contactSizes stays empty, which turns off the root part of size-range.
  if (options.rootDir.empty()) return true;
  ContactSizeRange sizes;
  if (!ReadRootContactSizes(options.rootDir, options.screen, &sizes, error)) return false;
  checks->contactSizes = sizes;
  return true;
}

int RunCheck(TouchSource* source, const EventObservers& also, std::ostream& out, std::ostream& err,
             const std::atomic<bool>& stop) {
  const ToolOptions& options = source->options();
  CheckOptions checkOptions;
  std::string error;
  if (!MakeCheckOptions(options, &stop, &checkOptions, &error)) return Fail(err, error);
  DriverChecks checks(checkOptions);
  SourceRun run;
  run.observers = {&checks};
  run.observers.insert(run.observers.end(), also.begin(), also.end());
  run.track = false;  // the frames at the times the delays give, without waiting for them
  // --report: the contacts for the page's plots, and the session to replay.
  SessionTouches touches;
  std::unique_ptr<Recorder> session;
  // The folder and the recorder are made before the source runs, so a path that cannot be written
  // fails at once and not after a long live session.
  if (!options.reportDir.empty()) {
    if (!MakeReportFolder(options.reportDir, &error)) return Fail(err, error);
    session = MakeRecorder(ReportPath(options.reportDir, "session.yml"),
                           RecordFormat::kLibinputYaml, &error);
    if (!session) return Fail(err, error);
    run.observers.push_back(&touches);
    run.observers.push_back(session.get());
  }
  UnsentSink discard(nullptr);  // --check prints its own findings only
  const bool ok = source->Run(run, stop, &discard, &error);
  std::string closeError;
  // Closed before the run's own result is looked at, so the recording is ended even when the
  // source failed. If both fail, the close error is the one printed.
  if (session && !session->Close(&closeError)) return Fail(err, closeError);
  if (!ok) return Fail(err, error);
  // These two tests keep a run that checked nothing from ending as a pass: first a device of the
  // wrong kind, then a source that gave no events.
  if (!checks.notTouch().empty()) return Fail(err, "not a touch device: " + checks.notTouch());
  if (checks.report().events == 0) return Fail(err, source->path() + ": no events");
  // Written whether or not checks failed; a failed check shows in the exit code, not as an error
  // here.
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

int RunDescribe(const TouchSource& source, std::ostream& out, std::ostream& err) {
  DeviceInfo device;
  std::string error;
  if (!source.Describe(&device, &error)) return Fail(err, error);
  out << DescribeDevice(device) << std::flush;
  return kExitOk;
}

// For a device that is not a touch device there are no verdicts to list, so a single line says why
// and the rest is skipped. This returns nothing: failed checks do not change the exit code through
// here.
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
