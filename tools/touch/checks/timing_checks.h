// How the device reports in time: report-rate and report-gaps over the intervals in
// which fingers move, dropped-frames (SYN_DROPPED) and timestamps running backwards.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/touch/checks/check_group.h"

namespace touchtool {

class TimingChecks : public CheckGroup {
 public:
  static constexpr std::size_t kMinIntervals = 10;  // per contact, for a rate of its own
  static constexpr double kMaxLongShare = 5;        // % of intervals with a report missing
  // A lost report makes an interval of two report periods: twice the median, give or
  // take the timing's jitter, so strictly over 2x would catch about half of them. From
  // 1.75x on an interval counts as two periods or more; the 1.5x of devices that
  // alternate two polling intervals (8 and 12 ms) stays below.
  static constexpr double kLongFactor = 1.75;

  void Reset(const DeviceInfo& device, const ContactStream& stream,
             const CheckOptions& options) override;
  void OnEvent(const InputEvent& event, std::int64_t timeUs, const ContactStream& stream) override;
  void OnFrame(const ContactFrame& frame, const ContactStream& stream) override;
  void Finish(const ContactStream& stream, std::vector<CheckResult>* results) override;

 private:
  // The time between two frames in both of which one contact's position changed.
  struct Interval {
    std::int64_t endUs;  // the frame that ends it
    std::int32_t lengthUs;
    std::uint32_t serial;
    int slot;
    std::int32_t trackingId;
  };

  CheckResult RateResult();
  CheckResult GapsResult();

  double medianIntervalUs_ = 0;  // of all moving intervals
  double minRateHz_ = 60;
  std::vector<Interval> intervals_;
  std::vector<Interval> counted_;      // of the contacts with kMinIntervals or more
  std::vector<std::int32_t> lengths_;  // scratch for medians
  Tally dropped_, backwards_;
};

}  // namespace touchtool
