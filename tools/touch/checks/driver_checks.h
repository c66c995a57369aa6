// The driver checks over one touch source: fed every raw event (as an observer of the
// source, or by hand), finished when the source ends, then asked for the result as a
// table, JSON, or one line per failed check.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/touch/checks/axis_checks.h"
#include "tools/touch/checks/check_group.h"
#include "tools/touch/checks/check_result.h"
#include "tools/touch/checks/contact_checks.h"
#include "tools/touch/checks/contact_stream.h"
#include "tools/touch/checks/device_checks.h"
#include "tools/touch/checks/timing_checks.h"
#include "tools/touch/input_event_observer.h"

namespace touchtool {

class DriverChecks : public InputEventObserver {
 public:
  explicit DriverChecks(CheckOptions options = {});
  DriverChecks(const DeviceInfo& device, CheckOptions options);
  DriverChecks(const DriverChecks&) = delete;
  DriverChecks& operator=(const DriverChecks&) = delete;

  // Starts over for this device.
  void OnDevice(const DeviceInfo& device) override;
  void OnEvent(const InputEvent& event) override;
  // Ends the run: report() holds the result. Later events are ignored.
  void OnEnd() override;

  bool finished() const { return finished_; }
  const CheckReport& report() const { return report_; }
  std::string Table() const;
  std::string Json() const;
  std::vector<std::string> FailedChecks() const;
  int ExitCode() const;
  // Not a touch device: why (the checks did not run); empty for a touch device.
  const std::string& notTouch() const { return notTouch_; }

 private:
  CheckOptions options_;
  DeviceInfo device_;
  ContactStream stream_;
  TimingChecks timing_;
  ContactChecks contacts_;
  AxisChecks axes_;
  DeviceChecks deviceChecks_;
  CheckGroup* groups_[4] = {&timing_, &contacts_, &axes_, &deviceChecks_};
  std::uint32_t kind_ = 0;
  std::string notTouch_;
  std::uint64_t events_ = 0;
  bool started_ = false;
  bool finished_ = false;
  std::int64_t startUs_ = 0;
  std::int64_t lastUs_ = 0;
  CheckReport report_;
};

}  // namespace touchtool
