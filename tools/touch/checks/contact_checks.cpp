/*
 * Follows touch contacts through a run and gives one result for each of seven checks on their
 * identity and life. Reset must come first; then OnEvent sees the single events of a frame, for
 * faults the finished frame may not show, and OnFrame compares the contacts once the frame is
 * complete. Marks set on the contacts themselves carry what was already counted from frame to
 * frame. Finish judges what needs the whole run, such as the median report period and the contacts
 * still down.
 */
#include "tools/touch/checks/contact_checks.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdint>

namespace touchtool {

namespace {

// Notes this group keeps on a contact.
constexpr std::uint32_t kMarkDuplicate = 1u << 0;
// Set once a contact is counted as stuck, so that neither a later disagreement nor the end of the
// run counts it again.
constexpr std::uint32_t kMarkStuck = 1u << 1;

// A tally's first occurrence, of two, that came first.
Tally Merged(const Tally& a, const Tally& b) {
  // The tallies are not added up: the result carries the count of just one of them, so callers
  // that need the sum set it themselves.
  if (!b.first()) return a;
  if (!a.first()) return b;
  return a.first()->timeUs() <= b.first()->timeUs() ? a : b;
}

}  // namespace

void ContactChecks::Reset(const DeviceInfo& device, std::uint32_t kind, const ContactStream& stream,
                          const CheckOptions& options) {
  thresholds_ = options.thresholds;
  touchKey_ = device.touchKey || device.HasCode(EV_KEY, BTN_TOUCH);
  touchpad_ = kind == kKindTouchpad;
  stopped_ = options.stopped;
  bounceLimit_ = PlaneLimit(device, stream.axisOf(kRoleX), stream.axisOf(kRoleY),
                            thresholds_.bounceMm, thresholds_.bounceSpanShare / 100);
  // Empty places start as taken, so CheckBounce cannot match a contact against a lift that never
  // happened.
  lifts_.fill(Lift{0, 0, 0, 0, true});
  nextLift_ = 0;
  disagreement_ = Disagreement::kNone;
  disagreeingFrames_ = 0;
  disagreementCounted_ = false;
  touchKeyInFrame_ = false;
  recentCount_ = recentNext_ = 0;
  left_.clear();
  mostDown_ = 0;
  short_.clear();
  busyIntervals_.clear();
  busyIntervals_.reserve(8192);
  previousBusy_ = false;
  previousUs_ = 0;
  duplicates_ = idChanges_ = bounces_ = stuckUp_ = beyondSlots_ = touchKeyValues_ =
      touchKeyWithout_ = Tally{};
}

void ContactChecks::OnEvent(const InputEvent& event, const Place& at, const ContactStream& stream) {
  if (event.type == EV_KEY && event.code == BTN_TOUCH) {
    // Kept so that CheckTouchKey can date a disagreement from the key event instead of the end of
    // its frame.
    touchKeyAt_ = at;
    touchKeyInFrame_ = true;
    if (event.value != 0 && event.value != 1) touchKeyValues_.Add(at, -1, -1);
  }
  if (stream.mode() != ContactStream::Mode::kSlots || event.type != EV_ABS) return;
  // Slots count from 0: with 10 declared, 9 is the last valid number and 10 is an occurrence.
  if (event.code == ABS_MT_SLOT && (event.value < 0 || event.value >= stream.declaredSlots())) {
    beyondSlots_.Add(at, event.value, -1);
  }
  if (stream.replacedId()) idChanges_.Add(at, stream.currentSlot(), event.value);
}

// The median of up to 16 recent busy intervals, so one long pause hardly moves it: 8000, 8000 and
// 40000 us give 8000. With fewer than three it returns 0, which CheckTouchKey takes as unknown.
double ContactChecks::RecentPeriodUs() const {
  if (recentCount_ < 3) return 0;
  // nth_element reorders its range, and the ring must keep its order for the oldest entry to be
  // overwritten next, so it works on a copy.
  std::array<std::int64_t, 16> recent = recentUs_;
  const auto middle = recent.begin() + static_cast<std::ptrdiff_t>(recentCount_ / 2);
  std::nth_element(recent.begin(), middle,
                   recent.begin() + static_cast<std::ptrdiff_t>(recentCount_));
  return static_cast<double>(*middle);
}

void ContactChecks::OnFrame(const ContactFrame& frame, const ContactStream& stream) {
  mostDown_ = std::max(mostDown_, frame.downCount);
  const bool busy = frame.downCount > 0;
  const std::int64_t sincePrevious = frame.timeUs - previousUs_;
  // Only time between two frames that both end with contacts down tells the report period; the
  // idle time between touches would inflate it. Repeated or backward timestamps are dropped, and
  // so are intervals too long for the 32-bit store, about 36 minutes.
  if (busy && previousBusy_ && sincePrevious > 0 && sincePrevious < INT32_MAX) {
    busyIntervals_.push_back(static_cast<std::int32_t>(sincePrevious));
    recentUs_[recentNext_] = sincePrevious;
    recentNext_ = (recentNext_ + 1) % recentUs_.size();
    recentCount_ = std::min(recentCount_ + 1, recentUs_.size());
  }
  previousBusy_ = busy;
  previousUs_ = frame.timeUs;
  if (stream.mode() == ContactStream::Mode::kReports && stream.declaredSlots() > 0 &&
      static_cast<std::int64_t>(frame.downCount) > stream.declaredSlots()) {
    beyondSlots_.Add(frame.at, -1, -1);
  }
  if (stream.trackingIds()) CheckDuplicates(frame);

  // Lifts first, so that a contact replaced within one frame counts as a bounce.
  for (std::size_t i = 0; i < frame.endedCount; ++i) {
    const Contact& c = frame.ended[i];
    lifts_[nextLift_] = Lift{frame.timeUs, c.now.x, c.now.y, c.serial, false};
    nextLift_ = (nextLift_ + 1) % lifts_.size();
    // Down in frame 7 and up in frame 7 or 8 makes a candidate only. Whether the second case was
    // short enough depends on the report period, which Finish works out.
    if (frame.index - c.downFrame <= 1) {
      short_.push_back({Occurrence{c.downAt, c.slot, c.trackingId}, frame.timeUs - c.downUs,
                        frame.index == c.downFrame});
    }
  }
  for (std::size_t i = 0; i < frame.endedCount; ++i) {
    // A contact that began and ended in this frame is checked from the ended list. Its own lift is
    // already in the ring, but the serial test in CheckBounce keeps it from matching itself.
    if (frame.ended[i].downFrame == frame.index) CheckBounce(frame.ended[i], frame.at);
  }
  for (std::size_t i = 0; i < frame.downCount; ++i) {
    if (frame.down[i]->began) CheckBounce(*frame.down[i], frame.at);
  }
  if (touchKey_ && !touchpad_ && stream.mode() != ContactStream::Mode::kSingleTouch) {
    CheckTouchKey(frame);
  }
  touchKeyInFrame_ = false;
  // Rebuilt as copies after each frame, so Finish finds the contacts of the last one. This must
  // follow CheckTouchKey, which may have just set the stuck mark.
  left_.clear();
  for (std::size_t i = 0; i < frame.downCount; ++i) {
    const Contact& c = *frame.down[i];
    left_.push_back({c.changedAt, c.slot, c.trackingId, (c.marks & kMarkStuck) != 0});
  }
}

// BTN_TOUCH against the contacts: a disagreement that lasts more than stuckPeriods
// report periods (of the recent busy frames; frames while none is known) counts once.
void ContactChecks::CheckTouchKey(const ContactFrame& frame) {
  Disagreement now = Disagreement::kNone;
  if (!frame.touchKey && frame.downCount > 0) now = Disagreement::kUpWithContacts;
  if (frame.touchKey && frame.downCount == 0) now = Disagreement::kDownWithout;
  // A direct change from one kind of disagreement to the other also restarts the clock and may be
  // counted anew.
  if (now != disagreement_) {
    disagreement_ = now;
    // From the BTN_TOUCH event that began it, when it came in this frame.
    disagreeingSince_ = touchKeyInFrame_ ? touchKeyAt_ : frame.at;
    disagreeingFrames_ = 0;
    disagreementCounted_ = false;
  }
  if (now == Disagreement::kNone) return;
  ++disagreeingFrames_;
  if (disagreementCounted_) return;
  const double periodUs = RecentPeriodUs();
  // With 3 periods of 8000 us, a disagreement counts once it has lasted more than 24000 us; with
  // no known period, at its fourth frame.
  const bool tooLong = periodUs > 0
                           ? static_cast<double>(frame.timeUs - disagreeingSince_.timeUs) >
                                 thresholds_.stuckPeriods * periodUs
                           : static_cast<double>(disagreeingFrames_) > thresholds_.stuckPeriods;
  if (!tooLong) return;
  disagreementCounted_ = true;
  if (now == Disagreement::kDownWithout) {
    touchKeyWithout_.Add(disagreeingSince_, -1, -1);
    return;
  }
  for (std::size_t i = 0; i < frame.downCount; ++i) {
    Contact& c = *frame.down[i];
    if ((c.marks & kMarkStuck) != 0) continue;
    c.marks |= kMarkStuck;
    stuckUp_.Add(disagreeingSince_, c.slot, c.trackingId);
  }
}

// A new contact close to where another lifted shortly before: the same finger, lost.
void ContactChecks::CheckBounce(const Contact& c, const Place& at) {
  const double limitUs = thresholds_.bounceMs * 1000;
  for (Lift& lift : lifts_) {
    if (lift.taken || lift.serial >= c.serial) continue;
    const std::int64_t since = at.timeUs - lift.timeUs;
    if (since < 0 || static_cast<double>(since) > limitUs) continue;
    // Widened to 64 bits before subtracting, since the difference of two 32-bit coordinates can
    // overflow. A ratio above 1 is beyond the limit.
    if (bounceLimit_.Ratio(std::int64_t{c.now.x} - lift.x, std::int64_t{c.now.y} - lift.y) > 1)
      continue;
    // One lift explains one new contact, and the return keeps a contact near several lifts to a
    // single bounce.
    lift.taken = true;
    bounces_.Add(at, c.slot, c.trackingId);
    return;
  }
}

// One occurrence per pair of contacts that come to hold the same id.
void ContactChecks::CheckDuplicates(const ContactFrame& frame) {
  std::array<bool, ContactStream::kMaxSlots + ContactStream::kMaxReports> paired{};
  for (std::size_t i = 0; i < frame.downCount; ++i) {
    for (std::size_t j = i + 1; j < frame.downCount; ++j) {
      const Contact& a = *frame.down[i];
      const Contact& b = *frame.down[j];
      if (a.trackingId != b.trackingId) continue;
      // A pair already marked on both sides is an old one. Marks change only after the loops, so
      // three unmarked contacts that share an id in one frame count as three pairs.
      if (((a.marks & b.marks) & kMarkDuplicate) == 0) {
        duplicates_.Add(frame.at, b.slot, b.trackingId);
      }
      paired[i] = paired[j] = true;
    }
  }
  for (std::size_t i = 0; i < frame.downCount; ++i) {
    Contact& c = *frame.down[i];
    // Clearing the mark when the ids part lets a later clash count again.
    c.marks = paired[i] ? (c.marks | kMarkDuplicate) : (c.marks & ~kMarkDuplicate);
  }
}

void ContactChecks::Finish(const ContactStream& stream, std::vector<CheckResult>* results) {
  const bool slots = stream.mode() == ContactStream::Mode::kSlots;
  if (stream.trackingIds()) {
    results->push_back(CountedCheck("duplicate-tracking-id", duplicates_));
  } else {
    results->push_back(NotApplicable("duplicate-tracking-id", "the device gives no tracking ids"));
  }
  if (slots && stream.trackingIds()) {
    results->push_back(CountedCheck("tracking-id-change", idChanges_));
  } else {
    results->push_back(NotApplicable("tracking-id-change", "no slots with tracking ids"));
  }
  results->push_back(CountedCheck("contact-bounce", bounces_,
                                  "a new contact within " + FormatFigure(thresholds_.bounceMs) +
                                      " ms and " + bounceLimit_.Describe() + " of a lift"));

  double periodUs = 0;
  if (busyIntervals_.size() >= 10) {
    auto middle = busyIntervals_.begin() + static_cast<std::ptrdiff_t>(busyIntervals_.size() / 2);
    std::nth_element(busyIntervals_.begin(), middle, busyIntervals_.end());
    periodUs = *middle;
  }
  Tally singleFrame;
  for (const ShortContact& c : short_) {
    // With a period of 8000 us the limit is 12000: a life of 8000 us counts, a still tap of 100000
    // us does not.
    if (c.oneFrame || (periodUs > 0 && static_cast<double>(c.lifeUs) <= 1.5 * periodUs)) {
      singleFrame.Add(c.down.at, c.down.slot, c.down.trackingId);
    }
  }
  CheckResult single;
  single.name = "single-frame-contacts";
  // Without contacts there is no share to judge, and the division below would be by zero.
  if (stream.contacts() == 0) {
    results->push_back(NotApplicable(single.name.c_str(), "no contacts"));
  } else {
    const double share = 100.0 * static_cast<double>(singleFrame.count()) / stream.contacts();
    single.figure = share;
    single.threshold = thresholds_.maxSingleFrame;
    single.figureText = FormatFigure(share) + " %";
    single.thresholdText = "<= " + FormatFigure(thresholds_.maxSingleFrame) + " %";
    single.verdict = share > thresholds_.maxSingleFrame ? Verdict::kFail : Verdict::kPass;
    single.note = std::to_string(singleFrame.count()) + " of " + std::to_string(stream.contacts()) +
                  " contacts";
    single.occurrences = singleFrame.count();
    single.first = singleFrame.first();
    results->push_back(single);
  }

  // Still down at the end of a source that ended normally: in the order last changed.
  std::vector<const Left*> left;
  for (const Left& l : left_) {
    if (!l.stuck) left.push_back(&l);
  }
  // A Tally keeps the first occurrence added, so sorting makes that the contact unchanged for
  // longest.
  std::sort(left.begin(), left.end(),
            [](const Left* a, const Left* b) { return a->changedAt.timeUs < b->changedAt.timeUs; });
  const bool stopped = stopped_ && stopped_->load(std::memory_order_relaxed);
  const bool cut = stream.pendingEvents() > 0;
  Tally atEnd;
  // When the source was stopped or cut inside a report, the lifts may simply not have been seen,
  // so these contacts go into the note but not the count.
  if (!stopped && !cut) {
    for (const Left* c : left) atEnd.Add(c->changedAt, c->slot, c->trackingId);
  }
  std::string note;
  if (stuckUp_.count() > 0) {
    note = std::to_string(stuckUp_.count()) + " down while BTN_TOUCH was 0 for more than " +
           FormatFigure(thresholds_.stuckPeriods) + " report periods";
  }
  if (!left.empty()) {
    if (!note.empty()) note += ", ";
    note +=
        std::to_string(left.size()) + (stopped ? " down when the source was stopped (not counted)"
                                       : cut   ? " down where the recording is cut (not counted)"
                                               : " down at the end");
  }
  if (touchpad_ && touchKey_) {
    note += std::string(note.empty() ? "" : "; ") + "BTN_TOUCH not compared (a touchpad)";
  }
  CheckResult stuck = CountedCheck("stuck-contacts", Merged(stuckUp_, atEnd), note);
  // Replaces what CountedCheck took from one tally: 2 stuck during the run and 1 at the end must
  // give 3, in the figure, its text and the verdict alike.
  stuck.occurrences = stuckUp_.count() + atEnd.count();
  stuck.figure = static_cast<double>(stuck.occurrences);
  stuck.figureText = std::to_string(stuck.occurrences);
  stuck.verdict = stuck.occurrences > 0 ? Verdict::kFail : Verdict::kPass;
  results->push_back(stuck);

  results->push_back(MaxContactsResult(stream));

  if (!touchKey_) {
    results->push_back(NotApplicable("btn-touch", "the device declares no BTN_TOUCH"));
  } else {
    CheckResult key = CountedCheck("btn-touch", Merged(touchKeyValues_, touchKeyWithout_));
    // Summed over both tallies for the same reason as in stuck-contacts.
    key.occurrences = touchKeyValues_.count() + touchKeyWithout_.count();
    key.figure = static_cast<double>(key.occurrences);
    key.figureText = std::to_string(key.occurrences);
    key.verdict = key.occurrences > 0 ? Verdict::kFail : Verdict::kPass;
    if (key.occurrences > 0) {
      key.note = std::to_string(touchKeyValues_.count()) + " values other than 0 or 1, " +
                 std::to_string(touchKeyWithout_.count()) + " times 1 without a contact for " +
                 "more than " + FormatFigure(thresholds_.stuckPeriods) + " report periods";
    }
    results->push_back(key);
  }
}

CheckResult ContactChecks::MaxContactsResult(const ContactStream& stream) const {
  const bool single = stream.mode() == ContactStream::Mode::kSingleTouch;
  const std::int64_t declared = single ? 1 : stream.declaredSlots();
  CheckResult r;
  r.name = "max-contacts";
  r.figure = static_cast<double>(mostDown_);
  r.figureText = std::to_string(mostDown_) + " at once";
  if (declared <= 0) {
    r.verdict = Verdict::kNotApplicable;
    r.note = "the device declares no slots";
    return r;
  }
  r.threshold = static_cast<double>(declared);
  r.thresholdText = std::to_string(declared) + (single ? " (single touch)" : " slots");
  // The verdict comes from the recorded violations, not from the figure: one contact in slot 12 of
  // 10 declared fails although only 1 was down at once.
  r.verdict = beyondSlots_.count() > 0 ? Verdict::kFail : Verdict::kPass;
  if (beyondSlots_.count() > 0) {
    r.note = stream.mode() == ContactStream::Mode::kSlots ? "a slot beyond the declared ones"
                                                          : "more contacts than slots";
  }
  if (declared > ContactStream::kMaxSlots && !single) {
    r.note += std::string(r.note.empty() ? "" : "; ") + "only the first " +
              std::to_string(ContactStream::kMaxSlots) + " slots are followed";
  }
  r.occurrences = beyondSlots_.count();
  r.first = beyondSlots_.first();
  return r;
}

}  // namespace touchtool
