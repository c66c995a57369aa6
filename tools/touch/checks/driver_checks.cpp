/*
 * Runs the check groups over one stream of events and gathers their results. OnDevice resets the
 * stream and the groups, OnEvent passes an event through the stream and then to the groups, and
 * OnEnd collects the groups' results into report_. The output methods read report_, which stays
 * empty until OnEnd has run.
 */
#include "tools/touch/checks/driver_checks.h"

#include <algorithm>

#include "tools/touch/checks/check_report.h"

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
constexpr const char* kKernelOnlyChecks[] = {"dropped-frames", "timestamps", "max-contacts",
                                             "btn-touch", "size-minor-gt-major"};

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
  stream_.Reset(device_);
  for (CheckGroup* g : groups_) g->Reset(device_, stream_, options_);
  started_ = finished_ = false;
  startUs_ = lastUs_ = 0;
  report_ = CheckReport{};
}

void DriverChecks::OnEvent(const InputEvent& event) {
  if (finished_) return;
  const std::int64_t absoluteUs = event.TimeUs();
  if (!started_) {
    started_ = true;
    startUs_ = absoluteUs;
  }
  const std::int64_t timeUs = absoluteUs - startUs_;
  // Timestamps may run backwards: with events at 1000, 5000 and 4000 the times are 0, 4000 and
  // 3000, and the duration stays 4000.
  lastUs_ = std::max(lastUs_, timeUs);
  // Feed comes before the groups, so in OnEvent they see the stream with this event already
  // applied. For the SYN_REPORT that ends a frame, OnFrame follows once all groups have had
  // OnEvent.
  const bool frameEnded = stream_.Feed(event, timeUs);
  for (CheckGroup* g : groups_) g->OnEvent(event, timeUs, stream_);
  if (frameEnded) {
    for (CheckGroup* g : groups_) g->OnFrame(stream_.frame(), stream_);
  }
}

void DriverChecks::OnEnd() {
  if (finished_) return;
  finished_ = true;
  report_.device = device_;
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
