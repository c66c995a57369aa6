#include "tools/touch/guide_command.h"

#include <memory>

#include "platform/base/command_line.h"
#include "platform/base/number_text.h"
#include "platform/base/output_file.h"
#include "platform/base/regular_file.h"
#include "platform/port/port.h"
#include "tools/touch/checks/check_report.h"
#include "tools/touch/checks/device_description.h"
#include "tools/touch/device_source.h"
#include "tools/touch/guide/guide_output.h"
#include "tools/touch/guide/guide_run.h"
#include "tools/touch/guide/live_guide.h"
#include "tools/touch/guide/session_touches.h"
#include "tools/touch/guide/view_prompter.h"
#include "tools/touch/record/recorder.h"
#include "tools/touch/record/recording.h"
#include "tools/touch/record/replay.h"
#include "tools/touch/report/guide_page.h"
#include "tools/touch/report/report_folder.h"
#include "tools/touch/script_source.h"
#include "tools/touch/touch_script.h"
#include "tools/touch/touch_tool.h"
#include "tools/touch/unsent_sink.h"

namespace touchtool {

namespace {

constexpr const char* kUsage =
    "Usage: orvalis-touch guide [OPTION...] SOURCE\n"
    "Validates a plan of touches (taps, held fingers, strokes, fingers together, a drumroll)\n"
    "against what a touch screen reports, and fits its calibration.\n"
    "\n"
    "SOURCE is one of:\n"
    "  --device PATH        a live evdev device, until Ctrl-C\n"
    "  --replay FILE        a recording (evemu, or libinput record YAML); with --desc FILE\n"
    "                       for an evemu events file, --device-index N for a YAML device\n"
    "  --script FILE        a touch script\n"
    "\n"
    "Options:\n"
    "  --plan FILE          the plan: one step a line (default: the built-in default plan)\n"
    "  --thresholds FILE    NAME=VALUE lines that override the validators' thresholds\n"
    "  --size-mm WxH        the surface's size in mm, for a device that declares no resolution\n"
    "  --json FILE          the result as JSON (- for stdout, which then holds nothing else)\n"
    "  --report DIR         report.html, report.json, session.yml and calibration.rules\n"
    "  -h, --help           this text\n"
    "\n"
    "Exit status: 0 every step passed, 3 a step failed, 1 an error, 2 wrong usage.\n";

int Fail(std::ostream& err, const std::string& text) {
  err << plat::ErrorLine(kProgram, text, {});
  return kExitFailed;
}

bool ReadText(const std::string& path, std::string* text, std::string* error) {
  return plat::ReadRegularFile(path, {plat::kTextFileCap, plat::kTextLineCap}, text, error) == 0;
}

bool WriteFile(const std::string& path, const std::string& text, const std::string& what,
               std::string* error) {
  if (plat::WriteOutputFile(path, text, error)) return true;
  *error = what + " " + *error;
  return false;
}

// The source's events into `observers` as fast as they come.
bool RunSource(const ToolOptions& source, const EventObservers& observers,
               const std::atomic<bool>& stop, std::string* error) {
  UnsentSink discard(nullptr);
  switch (source.source) {
    case SourceKind::kDevice: {
      DeviceOptions device;
      device.screen = source.screen;
      device.observers = observers;
      return RunDevice(source.path, device, stop, &discard, error);
    }
    case SourceKind::kReplay: {
      Recording recording;
      if (!OpenRecording(source.path, source.descPath, source.deviceIndex, &recording, error))
        return false;
      ReplayOptions replay;
      replay.screen = source.screen;
      replay.observers = observers;
      return ReplayEvents(recording.events.get(), recording.device, replay, &discard, error);
    }
    case SourceKind::kScript: {
      std::string text;
      int line = 0;
      std::vector<ScriptStep> steps;
      if (!ReadText(source.path, &text, error)) return false;
      if (!ParseTouchScript(text, &steps, &line, error)) {
        *error = source.path + ":" + std::to_string(line) + ": " + *error;
        return false;
      }
      return RunScript(steps, source.path, nullptr, source.screen, observers, &discard, error);
    }
    default:
      *error = "no source";
      return false;
  }
}

// Hears each step as it ends, live or when the whole session is validated: prints its
// line, shows its verdict and the next step's prompt. Steps that ended live are not told
// again at the end.
struct StepPrinter {
  std::ostream* out;
  GuidePrompter* prompter;
  const Plan* plan;
  std::size_t told = 0;  // steps told so far
};

void PrintStep(const StepResult& step, void* context) {
  auto* p = static_cast<StepPrinter*>(context);
  if (step.index <= p->told) return;
  p->told = step.index;
  if (p->out) *p->out << StepLine(step) << "\n" << std::flush;
  if (!p->prompter) return;
  p->prompter->ShowVerdict(step.index, step.verdict, step.summary);
  if (step.index < p->plan->steps.size()) {
    p->prompter->ShowStep(
        MakePrompt(p->plan->steps[step.index], step.index + 1, p->plan->steps.size()));
  }
}

// Shows the first step's prompt once the source has started and the plan fits the device.
class FirstPrompt : public InputEventObserver {
 public:
  FirstPrompt(GuidePrompter* prompter, const LiveGuide* live) : prompter_(prompter), live_(live) {}
  void OnDevice(const DeviceInfo&) override {
    const Plan& plan = live_->plan();
    if (prompter_) prompter_->ShowStep(MakePrompt(plan.steps[0], 1, plan.steps.size()));
  }
  void OnEvent(const InputEvent&) override {}
  void OnEnd() override {}

 private:
  GuidePrompter* prompter_;
  const LiveGuide* live_;
};

}  // namespace

const char* GuideUsage() {
  return kUsage;
}

bool ParseGuideOptions(const std::vector<std::string>& args, GuideOptions* guide,
                       ToolOptions* source, std::string* error) {
  *guide = GuideOptions{};
  *source = ToolOptions{};
  // Each option that takes a value, and what the value is.
  static const struct {
    const char* name;
    const char* what;
  } kValued[] = {{"--plan", "a file"},          {"--report", "a folder"}, {"--json", "a file"},
                 {"--thresholds", "a file"},    {"--size-mm", "WxH"},     {"--device", "a file"},
                 {"--replay", "a file"},        {"--script", "a file"},   {"--desc", "a file"},
                 {"--device-index", "a number"}};
  plat::ArgReader reader(args);
  while (reader.More()) {
    const std::string a = reader.Next();
    if (a == "-h" || a == "--help") {
      if (!reader.NoValue(error)) return false;
      guide->help = true;
      return true;
    }
    const char* what = nullptr;
    for (const auto& o : kValued) {
      if (a == o.name) what = o.what;
    }
    if (!what) {
      *error = "guide: unknown argument \"" + a + "\"";
      return false;
    }
    std::string v;
    if (!reader.Value(what, &v, error)) return false;
    if (v.empty()) {
      *error = "guide: " + a + ": an empty value";
      return false;
    }
    const auto setSource = [&](SourceKind kind) {
      if (source->source != SourceKind::kNone) {
        *error = "guide: give one source only (--device, --replay or --script)";
        return false;
      }
      source->source = kind;
      source->path = v;
      return true;
    };
    if (a == "--plan") {
      guide->planPath = v;
    } else if (a == "--report") {
      guide->reportDir = v;
    } else if (a == "--json") {
      guide->jsonPath = v;
    } else if (a == "--thresholds") {
      guide->thresholdsPath = v;
    } else if (a == "--size-mm") {
      if (!ParseSizeMm(v, &guide->sizeMm)) {
        *error = "guide: --size-mm " + v + ": not WxH in millimetres (1 to 10000 each)";
        return false;
      }
    } else if (a == "--device") {
      if (!setSource(SourceKind::kDevice)) return false;
    } else if (a == "--replay") {
      if (!setSource(SourceKind::kReplay)) return false;
    } else if (a == "--script") {
      if (!setSource(SourceKind::kScript)) return false;
    } else if (a == "--desc") {
      source->descPath = v;
    } else {
      std::uint64_t n = 0;
      if (!plat::ParseUnsignedNumber(v, 1023, &n)) {
        *error = "guide: --device-index " + v + ": not a number from 0 to 1023";
        return false;
      }
      source->deviceIndex = static_cast<int>(n);
    }
  }
  if (source->source == SourceKind::kNone) {
    *error = "guide: no source given (--device, --replay or --script)";
    return false;
  }
  if ((!source->descPath.empty() || source->deviceIndex >= 0) &&
      source->source != SourceKind::kReplay) {
    *error = "guide: --desc and --device-index go with --replay";
    return false;
  }
  return true;
}

int RunGuide(const GuideOptions& guide, const ToolOptions& source, GuidePrompter* prompter,
             std::ostream& out, std::ostream& err, const std::atomic<bool>& stop) {
  std::string error, text;
  Plan plan;
  const std::string planName = guide.planPath.empty() ? "default.plan" : guide.planPath;
  if (!guide.planPath.empty() && !ReadText(guide.planPath, &text, &error)) return Fail(err, error);
  if (!ParsePlan(guide.planPath.empty() ? DefaultPlanText() : text, planName, &plan, &error))
    return Fail(err, error);
  GuideThresholds thresholds;
  if (!guide.thresholdsPath.empty() &&
      (!ReadText(guide.thresholdsPath, &text, &error) ||
       !ParseGuideThresholds(text, guide.thresholdsPath, &thresholds, &error)))
    return Fail(err, error);

  const bool jsonOnStdout = guide.jsonPath == "-";
  std::unique_ptr<Recorder> recorder;
  if (!guide.reportDir.empty()) {
    if (!MakeReportFolder(guide.reportDir, &error)) return Fail(err, error);
    recorder = MakeRecorder(ReportPath(guide.reportDir, "session.yml"), RecordFormat::kLibinputYaml,
                            &error);
    if (!recorder) return Fail(err, error);
  }
  SessionTouches touches;
  StepPrinter printer{jsonOnStdout ? nullptr : &out, prompter, &plan};
  LiveGuide live(plan, touches, guide.sizeMm, thresholds, PrintStep, &printer);
  printer.plan = &live.plan();  // prompts with the finger counts fitted to the device
  FirstPrompt first(prompter, &live);
  EventObservers observers{&touches, &live, &first};
  if (recorder) observers.push_back(recorder.get());
  const bool ran = RunSource(source, observers, stop, &error);
  std::string closeError;
  if (recorder && !recorder->Close(&closeError)) return Fail(err, closeError);
  if (!ran) return Fail(err, error);

  DeviceSpace space;
  if (!space.Set(touches.device(), touches.xAxis(), touches.yAxis(), guide.sizeMm, &error))
    return Fail(err, source.path + ": " + error);
  if (!space.fromResolution() && !jsonOnStdout) {
    out << kProgram << ": " << QuotedName(touches.device().name)
        << " declares no resolution: millimetres from --size-mm\n";
  }
  const std::vector<std::string> notes = FitPlanToTouches(&plan, touches);
  const GuideRun run = ValidatePlan(plan, touches, space, thresholds, PrintStep, &printer);

  GuideSummary summary;
  summary.device = touches.device();
  summary.planPath = planName;
  summary.frames = touches.frameTimesUs().size();
  summary.contacts = static_cast<std::uint32_t>(touches.contacts().size());
  summary.durationUs = touches.frameTimesUs().empty() ? 0 : touches.frameTimesUs().back();
  const std::string json = GuideJson(run, summary);
  if (!guide.jsonPath.empty()) {
    if (jsonOnStdout) {
      out << json << std::flush;
    } else if (!WriteFile(guide.jsonPath, json, "--json", &error)) {
      return Fail(err, error);
    }
  }
  if (!jsonOnStdout) {
    for (const std::string& note : notes) out << note << "\n";
    out << GuideTable(run, summary) << CalibrationText(run.calibration, summary.device.name)
        << std::flush;
  }
  if (!guide.reportDir.empty()) {
    const GuidePageInput page{
        &run, &summary, &touches, &space, &plan, &thresholds, DescribeDevice(touches.device())};
    const std::string& dir = guide.reportDir;
    if (!WriteReportFile(dir, "report.html", GuidePage(page), &error) ||
        !WriteReportFile(dir, "report.json", json, &error) ||
        (run.calibration.valid &&
         !WriteReportFile(dir, "calibration.rules", UdevRule(run.calibration, summary.device.name),
                          &error)))
      return Fail(err, error);
    if (!jsonOnStdout) out << kProgram << ": report written to " << guide.reportDir << "\n";
  }
  return run.ExitCode();
}

int RunGuideCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const std::atomic<bool>& stop) {
  GuideOptions guide;
  ToolOptions source;
  std::string error;
  if (!ParseGuideOptions(args, &guide, &source, &error)) {
    err << plat::ErrorLine(kProgram, error, {}) << plat::UsageHint(kProgram);
    return kExitUsage;
  }
  if (guide.help) {
    out << GuideUsage();
    return kExitOk;
  }
  // A live source with OrvalisView running shows its prompts there; a recording, or a
  // run without a view, is validated without them.
  if (source.source != SourceKind::kReplay && plat::PortClassRunning(source.className)) {
    ViewPrompter view(source.className, &err);
    return RunGuide(guide, source, &view, out, err, stop);
  }
  OfflinePrompter offline;
  return RunGuide(guide, source, &offline, out, err, stop);
}

}  // namespace touchtool
