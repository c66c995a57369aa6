#include "tools/touch/checks/timing_checks.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace touchtool {

namespace {

// The median of `values` (reordered), in their unit.
double Median(std::vector<std::int32_t>* values) {
  // Needs at least one value. nth_element puts the upper middle in place with nothing larger
  // before it, so for an even count the lower middle is the largest value in front. For 8, 12, 10,
  // 20 the upper is 12, the lower 10 and the median 11.
  const std::size_t n = values->size();
  auto middle = values->begin() + static_cast<std::ptrdiff_t>(n / 2);
  std::nth_element(values->begin(), middle, values->end());
  const double upper = *middle;
  if (n % 2 == 1) return upper;
  const double lower = *std::max_element(values->begin(), middle);
  return (lower + upper) / 2;
}

std::string Ms(double us) {
  return FormatFigure(us / 1000.0) + " ms";
}

std::string Why(double minIntervals) {
  return "fewer than " + FormatFigure(minIntervals, 0) +
         " intervals with a contact moving beyond the fuzz";
}

}  // namespace

void TimingChecks::Reset(const DeviceInfo& device, std::uint32_t, const ContactStream& stream,
                         const CheckOptions& options) {
  thresholds_ = options.thresholds;
  rawFuzzX_ = std::max(device.Axis(stream.axisOf(kRoleX)).fuzz, 0);
  rawFuzzY_ = std::max(device.Axis(stream.axisOf(kRoleY)).fuzz, 0);
  fuzzX_ = std::max(rawFuzzX_, 1);
  fuzzY_ = std::max(rawFuzzY_, 1);
  intervals_.clear();
  intervals_.reserve(1024);
  dropped_ = backwards_ = Tally{};
}

void TimingChecks::OnEvent(const InputEvent& event, const Place& at, const ContactStream&) {
  if (event.type == EV_SYN && event.code == SYN_DROPPED) dropped_.Add(at, -1, -1);
}

void TimingChecks::OnFrame(const ContactFrame& frame, const ContactStream&) {
  const std::int64_t length = frame.timeUs - frame.previousTimeUs;
  if (length < 0) backwards_.Add(frame.at, -1, -1);
  if (length <= 0 || length > std::numeric_limits<std::int32_t>::max()) return;
  for (std::size_t i = 0; i < frame.downCount; ++i) {
    const Contact& c = *frame.down[i];
    if (!c.movedInPrevious) continue;
    const double dx = std::fabs(static_cast<double>(std::int64_t{c.now.x} - c.before.x));
    const double dy = std::fabs(static_cast<double>(std::int64_t{c.now.y} - c.before.y));
    intervals_.push_back({frame.at, static_cast<std::int32_t>(length),
                          static_cast<float>(dx / fuzzX_), static_cast<float>(dy / fuzzY_),
                          dx > rawFuzzX_ || dy > rawFuzzY_, c.slot, c.trackingId});
  }
}

void TimingChecks::Finish(const ContactStream&, std::vector<CheckResult>* results) {
  lengths_.clear();
  for (const Interval& i : intervals_) {
    if (i.beyondFuzz) lengths_.push_back(i.lengthUs);
  }
  const std::size_t cadence = lengths_.size();
  const double periodUs =
      static_cast<double>(cadence) >= thresholds_.minIntervals ? Median(&lengths_) : 0;
  results->push_back(RateResult(periodUs, cadence));
  results->push_back(GapsResult(periodUs));
  results->push_back(CountedCheck("dropped-frames", dropped_));
  results->push_back(CountedCheck("timestamps", backwards_));
}

CheckResult TimingChecks::RateResult(double periodUs, std::size_t cadence) const {
  constexpr const char* kName = "report-rate";
  if (periodUs <= 0) return NotApplicable(kName, Why(thresholds_.minIntervals));
  const double hz = 1e6 / periodUs;
  CheckResult r;
  r.name = kName;
  r.figure = hz;
  r.threshold = thresholds_.minRateHz;
  r.figureText = FormatFigure(hz) + " Hz";
  r.thresholdText = ">= " + FormatFigure(thresholds_.minRateHz) + " Hz";
  r.verdict = hz < thresholds_.minRateHz ? Verdict::kFail : Verdict::kPass;
  r.note = "median " + Ms(periodUs) + " over " + std::to_string(cadence) +
           " intervals with a contact moving beyond the fuzz; " +
           std::to_string(intervals_.size() - cadence) + " with moves within the fuzz left out";
  return r;
}

CheckResult TimingChecks::GapsResult(double periodUs) {
  constexpr const char* kName = "report-gaps";
  if (periodUs <= 0) return NotApplicable(kName, Why(thresholds_.minIntervals));
  // Of the intervals in which the contact moved by more than the fuzz in every report
  // period (at its average speed across it), those of gapFactor periods or more.
  Tally gaps;
  lengths_.clear();
  for (const Interval& i : intervals_) {
    const double periods = i.lengthUs / periodUs;
    const double perPeriod = std::max(i.stepX, i.stepY) / std::max(periods, 1.0);
    const bool due = perPeriod > 1 || (perPeriod >= 1 && rawFuzzX_ == 0 && rawFuzzY_ == 0);
    if (!due && !(i.beyondFuzz && periods < thresholds_.gapFactor)) continue;
    lengths_.push_back(i.lengthUs);
    if (due && periods >= thresholds_.gapFactor) gaps.Add(i.end, i.slot, i.trackingId);
  }
  const std::size_t n = std::max<std::size_t>(lengths_.size(), 1);
  std::sort(lengths_.begin(), lengths_.end());
  const double longest = lengths_.empty() ? 0 : lengths_.back();
  const double share = 100.0 * static_cast<double>(gaps.count()) / static_cast<double>(n);

  CheckResult r;
  r.name = kName;
  r.figure = share;
  r.threshold = thresholds_.maxGapShare;
  r.figureText =
      FormatFigure(share) + " % of " + FormatFigure(thresholds_.gapFactor, 2) + " periods or more";
  r.thresholdText = "<= " + FormatFigure(thresholds_.maxGapShare) + " %";
  r.verdict = share > thresholds_.maxGapShare ? Verdict::kFail : Verdict::kPass;
  r.note = "median " + Ms(periodUs) + " (as report-rate), longest " + Ms(longest) + " over " +
           std::to_string(lengths_.size()) + " intervals in which a report was due";
  r.occurrences = gaps.count();
  r.first = gaps.first();
  return r;
}

}  // namespace touchtool
