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

}  // namespace

DriverChecks::DriverChecks(CheckOptions options) : options_(options) {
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
  lastUs_ = std::max(lastUs_, timeUs);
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
