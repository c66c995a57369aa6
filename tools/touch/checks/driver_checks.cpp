#include "tools/touch/checks/driver_checks.h"

#include <algorithm>

#include "tools/touch/checks/check_registry.h"
#include "tools/touch/checks/check_report.h"
#include "tools/touch/checks/device_kind.h"

namespace touchtool {

namespace {

std::string ProtocolName(const ContactStream& stream) {
  switch (stream.mode()) {
    case ContactStream::Mode::kSlots:
      return "protocol B (slots)";
    case ContactStream::Mode::kReports:
      return stream.trackingIds() ? "protocol A with tracking ids" : "protocol A";
    default:
      return "single touch";
  }
}

// What a stream made from TouchPoints cannot show: it has no kernel buffer to overflow,
// its times come from delays that never run backwards, and its BTN_TOUCH, slots and
// major and minor sizes (TouchPoints carry width and height) are made up with it.
constexpr const char* kKernelOnlyChecks[] = {
    "dropped-frames",      "timestamps", "max-contacts",       "btn-touch",
    "size-minor-gt-major", "axis-range", "tracking-id-change", "device-properties"};

// Has to run after the groups' Finish, since it overwrites results already in the list. Threshold
// and occurrences go too, so that no finding remains beside the not-applicable verdict.
void MarkKernelOnlyChecks(std::vector<CheckResult>* results) {
  for (CheckResult& r : *results) {
    if (std::find(std::begin(kKernelOnlyChecks), std::end(kKernelOnlyChecks), r.name) ==
        std::end(kKernelOnlyChecks)) {
      continue;
    }
    r.verdict = Verdict::kNotApplicable;
    r.threshold.reset();
    r.thresholdText.clear();
    r.note = "a script's TouchPoints do not show it";
    r.occurrences = 0;
    r.first.reset();
  }
}

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The registry's order and units, the kinds each check applies to, --strict and
// --skip or --only over the groups' results.
void Settle(const CheckOptions& options, std::uint32_t kind, std::vector<CheckResult>* results) {
  std::stable_sort(results->begin(), results->end(),
                   [](const CheckResult& a, const CheckResult& b) {
                     return CheckOrder(a.name) < CheckOrder(b.name);
                   });
  std::vector<CheckResult> kept;
  for (CheckResult& r : *results) {
    if (Listed(options.skip, r.name) || (!options.only.empty() && !Listed(options.only, r.name))) {
      continue;
    }
    const CheckInfo* info = FindCheck(r.name);
    if (info && (info->kinds & kind) == 0) {
      r = NotApplicable(info->name, std::string("a ") + DeviceKindName(kind) + ": " + info->notFor);
    }
    if (info) {
      r.unit = info->unit;
      r.description = info->description;
    }
    if (options.strict && r.verdict == Verdict::kWarn) {
      r.verdict = Verdict::kFail;
      r.note += std::string(r.note.empty() ? "" : "; ") + "a warning, failed by --strict";
    }
    kept.push_back(std::move(r));
  }
  *results = std::move(kept);
}

}  // namespace

DriverChecks::DriverChecks(CheckOptions options) : options_(options) {
  // An empty device makes the groups ready even if events come before OnDevice.
  OnDevice(DeviceInfo{});
}

DriverChecks::DriverChecks(const DeviceInfo& device, CheckOptions options) : options_(options) {
  OnDevice(device);
}

void DriverChecks::OnDevice(const DeviceInfo& device) {
  device_ = device;
  notTouch_.clear();
  kind_ = ClassifyDevice(device_, &notTouch_);
  stream_.Reset(device_, options_.thresholds.pausePeriods);
  for (CheckGroup* g : groups_) g->Reset(device_, kind_, stream_, options_);
  events_ = 0;
  started_ = finished_ = false;
  startUs_ = lastUs_ = 0;
  report_ = CheckReport{};
}

void DriverChecks::OnEvent(const InputEvent& event) {
  if (finished_ || kind_ == 0) return;
  ++events_;
  const std::int64_t absoluteUs = event.TimeUs();
  if (!started_) {
    started_ = true;
    startUs_ = absoluteUs;
  }
  const std::int64_t timeUs = absoluteUs - startUs_;
  lastUs_ = std::max(lastUs_, timeUs);
  const Place at{timeUs, event.line};
  const bool frameEnded = stream_.Feed(event, at);
  for (CheckGroup* g : groups_) g->OnEvent(event, at, stream_);
  if (frameEnded) {
    for (CheckGroup* g : groups_) g->OnFrame(stream_.frame(), stream_);
  }
}

void DriverChecks::OnEnd() {
  if (finished_) return;
  finished_ = true;
  report_.device = device_;
  report_.events = events_;
  report_.notTouch = notTouch_;
  if (kind_ == 0) return;
  report_.kind = DeviceKindName(kind_);
  report_.eventsAfterLastReport = stream_.pendingEvents();
  report_.protocol = ProtocolName(stream_);
  report_.slots = stream_.mode() == ContactStream::Mode::kSlots ? stream_.declaredSlots() : 0;
  report_.frames = stream_.frames();
  report_.contacts = stream_.contacts();
  report_.durationUs = lastUs_;
  for (CheckGroup* g : groups_) g->Finish(stream_, &report_.checks);
  if (options_.fromTouchPoints) {
    report_.protocol = "TouchPoints of a script";
    MarkKernelOnlyChecks(&report_.checks);
  }
  Settle(options_, kind_, &report_.checks);
  // The recording's own timestamps: its times are whole microseconds below a second.
  for (CheckResult& r : report_.checks) {
    if (!r.first) continue;
    const std::int64_t us = startUs_ + r.first->at.timeUs;
    r.first->sec = us / 1000000;
    r.first->usec = us % 1000000;
  }
}

std::string DriverChecks::Table() const {
  return ChecksTable(report_);
}
std::string DriverChecks::Json() const {
  return ChecksJson(report_);
}
std::vector<std::string> DriverChecks::FailedChecks() const {
  return FailedCheckLines(report_);
}
int DriverChecks::ExitCode() const {
  return ChecksExitCode(report_);
}

}  // namespace touchtool
