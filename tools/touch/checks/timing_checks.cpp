/*
 * Gathers the time between frames while contacts move and turns it into four results at the end.
 * OnFrame and OnEvent just collect; Finish does the computing. The order in Finish matters:
 * RateResult needs the overall median and fills counted_, which GapsResult then reads. lengths_ is
 * scratch space that each of these steps refills, so nothing in it outlives a step. Reset has to
 * come before a new stream, or its figures would mix with the last one's.
 */
#include "tools/touch/checks/timing_checks.h"

#include <linux/input-event-codes.h>

#include <algorithm>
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

}  // namespace

void TimingChecks::Reset(const DeviceInfo&, const ContactStream&, const CheckOptions& options) {
  minRateHz_ = options.minRateHz;
  intervals_.clear();
  intervals_.reserve(8192);
  counted_.clear();
  medianIntervalUs_ = 0;
  dropped_ = backwards_ = Tally{};
}

void TimingChecks::OnEvent(const InputEvent& event, std::int64_t timeUs, const ContactStream&) {
  // The two -1 stand for slot and tracking id, as a dropped buffer belongs to no single contact.
  if (event.type == EV_SYN && event.code == SYN_DROPPED) dropped_.Add(timeUs, -1, -1);
}

void TimingChecks::OnFrame(const ContactFrame& frame, const ContactStream&) {
  // Frames with equal times give no interval and are no error; a negative length is counted but
  // not stored. The upper limit, about 35 minutes in microseconds, keeps the cast below from
  // overflowing.
  const std::int64_t length = frame.timeUs - frame.previousTimeUs;
  if (length < 0) backwards_.Add(frame.timeUs, -1, -1);
  if (length <= 0 || length > std::numeric_limits<std::int32_t>::max()) return;
  for (std::size_t i = 0; i < frame.downCount; ++i) {
    const Contact& c = *frame.down[i];
    if (!c.movedInPrevious) continue;
    // Two fingers moving in one frame store the same length twice, so the overall median weighs a
    // frame by its moving contacts.
    intervals_.push_back(
        {frame.timeUs, static_cast<std::int32_t>(length), c.serial, c.slot, c.trackingId});
  }
}

void TimingChecks::Finish(const ContactStream&, std::vector<CheckResult>* results) {
  lengths_.clear();
  for (const Interval& i : intervals_) lengths_.push_back(i.lengthUs);
  // The 0 is never divided by: RateResult returns early when no contact has enough intervals.
  medianIntervalUs_ = lengths_.empty() ? 0 : Median(&lengths_);
  results->push_back(RateResult());
  results->push_back(GapsResult());
  results->push_back(CountedCheck("dropped-frames", dropped_));
  results->push_back(CountedCheck("timestamps", backwards_));
}

CheckResult TimingChecks::RateResult() {
  constexpr const char* kName = "report-rate";
  // Per contact, in the order the contacts went down.
  std::vector<Interval> byContact = intervals_;
  // Being stable, the sort keeps a contact's intervals in the order of the frames, so the one at
  // `begin` is its first.
  std::stable_sort(byContact.begin(), byContact.end(),
                   [](const Interval& a, const Interval& b) { return a.serial < b.serial; });
  struct ContactRate {
    double hz;
    const Interval* firstInterval;
  };
  std::vector<ContactRate> rates;
  std::size_t contactsMoving = 0;
  for (std::size_t begin = 0; begin < byContact.size();) {
    std::size_t end = begin;
    while (end < byContact.size() && byContact[end].serial == byContact[begin].serial) ++end;
    ++contactsMoving;
    if (end - begin >= kMinIntervals) {
      counted_.insert(counted_.end(), byContact.begin() + static_cast<std::ptrdiff_t>(begin),
                      byContact.begin() + static_cast<std::ptrdiff_t>(end));
      lengths_.clear();
      for (std::size_t i = begin; i < end; ++i) lengths_.push_back(byContact[i].lengthUs);
      // A median of 8000 us gives 125 Hz. Lengths are above 0 because OnFrame drops the others.
      // The pointer stays valid as byContact is not changed after the sort.
      rates.push_back({1e6 / Median(&lengths_), &byContact[begin]});
    }
    begin = end;
  }
  if (rates.empty()) {
    return NotApplicable(
        kName, "no contact moved through " + std::to_string(kMinIntervals) + " reports in a row");
  }
  // Back from contact order to time order, so that GapsResult tallies its gaps as they happened.
  std::stable_sort(counted_.begin(), counted_.end(),
                   [](const Interval& a, const Interval& b) { return a.endUs < b.endUs; });
  // Includes contacts too short for a rate of their own, so it can lie outside the range of the
  // rates below.
  const double overall = 1e6 / medianIntervalUs_;

  CheckResult r;
  r.name = kName;
  Tally slow;  // contacts below the rate, by their first moving interval
  std::sort(rates.begin(), rates.end(), [](const ContactRate& a, const ContactRate& b) {
    return a.firstInterval->endUs < b.firstInterval->endUs;
  });
  double lowest = rates.front().hz;
  for (const ContactRate& c : rates) {
    lowest = std::min(lowest, c.hz);
    if (c.hz < minRateHz_) {
      slow.Add(c.firstInterval->endUs, c.firstInterval->slot, c.firstInterval->trackingId);
    }
  }
  r.figure = lowest;
  r.threshold = minRateHz_;
  r.figureText = FormatFigure(lowest) + " Hz";
  r.thresholdText = ">= " + FormatFigure(minRateHz_) + " Hz";
  // The slowest contact decides, however good the overall rate is; a rate equal to the minimum
  // passes.
  r.verdict = lowest < minRateHz_ ? Verdict::kFail : Verdict::kPass;
  r.note = "overall " + FormatFigure(overall) + " Hz; " + std::to_string(rates.size()) + " of " +
           std::to_string(contactsMoving) + " moving contacts with " +
           std::to_string(kMinIntervals) + " intervals or more";
  r.occurrences = slow.count();
  r.first = slow.first();
  return r;
}

CheckResult TimingChecks::GapsResult() {
  constexpr const char* kName = "report-gaps";
  // The same intervals as the rate's: a contact needs a few to tell a gap from a pause.
  if (counted_.empty()) {
    return NotApplicable(
        kName, "no contact moved through " + std::to_string(kMinIntervals) + " reports in a row");
  }
  lengths_.clear();
  for (const Interval& i : counted_) lengths_.push_back(i.lengthUs);
  const std::size_t n = lengths_.size();
  const double median = Median(&lengths_);
  std::sort(lengths_.begin(), lengths_.end());
  // The rank is 95 % of n rounded up: 30 intervals give rank 29, index 28. This needs the sort
  // above, as Median leaves the values only partly ordered.
  const double p95 = lengths_[(n * 95 + 99) / 100 - 1];  // nearest rank
  const double longest = lengths_.back();
  Tally gaps;
  for (const Interval& i : counted_) {
    // With a median of 8 ms the limit is 14 ms, so an interval of 16 ms counts and one of 12 ms
    // does not. The median is that of all counted contacts together.
    if (i.lengthUs >= kLongFactor * median) gaps.Add(i.endUs, i.slot, i.trackingId);
  }
  const double share = 100.0 * static_cast<double>(gaps.count()) / static_cast<double>(n);

  CheckResult r;
  r.name = kName;
  r.figure = share;
  r.threshold = kMaxLongShare;
  r.figureText = FormatFigure(share) + " % of 2 periods or more";
  r.thresholdText = "<= " + FormatFigure(kMaxLongShare) + " %";
  // The limit itself passes: 2 gaps in 40 intervals are 5 %, 3 are 7.5 % and fail.
  r.verdict = share > kMaxLongShare ? Verdict::kFail : Verdict::kPass;
  r.note = "median " + Ms(median) + ", p95 " + Ms(p95) + ", longest " + Ms(longest) + " over " +
           std::to_string(n) + " intervals with fingers moving";
  r.occurrences = gaps.count();
  r.first = gaps.first();
  return r;
}

}  // namespace touchtool
