// How the device reports in time: report-rate and report-gaps, seen through the kernel's
// filtering, dropped-frames (SYN_DROPPED) and timestamps running backwards.
//
// The kernel sends no report in which no value changed by more than its axis's fuzz, so
// a resting or slowly drifting finger makes long intervals that say nothing of the
// device. The device's report period is therefore the median interval over those in
// which a contact moved by more than the fuzz, and a long interval is a gap only where
// the contact moved so far across it that a report was due within it.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/touch/checks/check_group.h"

namespace touchtool {

class TimingChecks : public CheckGroup {
 public:
  void Reset(const DeviceInfo& device, std::uint32_t kind, const ContactStream& stream,
             const CheckOptions& options) override;
  void OnEvent(const InputEvent& event, const Place& at, const ContactStream& stream) override;
  void OnFrame(const ContactFrame& frame, const ContactStream& stream) override;
  void Finish(const ContactStream& stream, std::vector<CheckResult>* results) override;

 private:
  // The time between two frames in both of which one contact's position changed, and
  // how far it moved across it, in units of its axis's fuzz (of 1 without one).
  struct Interval {
    Place end;  // the frame that ends it
    std::int32_t lengthUs;
    float stepX, stepY;
    bool beyondFuzz;  // moved by more than the fuzz on an axis
    int slot;
    std::int32_t trackingId;
  };

  CheckResult RateResult(double periodUs, std::size_t cadence) const;
  CheckResult GapsResult(double periodUs);

  Thresholds thresholds_;
  double fuzzX_ = 1, fuzzY_ = 1;  // at least 1: a device unit
  std::int32_t rawFuzzX_ = 0, rawFuzzY_ = 0;
  std::vector<Interval> intervals_;
  std::vector<std::int32_t> lengths_;  // scratch for medians
  Tally dropped_, backwards_;
};

}  // namespace touchtool
