/*
 * Follows contacts from touch to lift and looks for faults in their life: shared tracking ids,
 * bounces, contacts of a single frame, contacts that stay down, too many at once and a BTN_TOUCH
 * that disagrees. OnEvent tests raw values, and OnFrame compares each frame with the previous one,
 * with recent lifts and with marks left on the contacts. Some verdicts need the whole stream, such
 * as the usual frame interval, so OnFrame only gathers candidates for them and Finish decides.
 * Reset must run first, as it sets the limits and empties the lift ring.
 */
#include "tools/touch/checks/contact_checks.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdint>

namespace touchtool {

namespace {

// Notes this group keeps on a contact.
constexpr std::uint32_t kMarkDuplicate = 1u << 0;
constexpr std::uint32_t kMarkStuck = 1u << 1;

}  // namespace

void ContactChecks::Reset(const DeviceInfo& device, const ContactStream& stream,
                          const CheckOptions& options) {
  touchKey_ = device.touchKey || device.HasCode(EV_KEY, BTN_TOUCH);
  stopped_ = options.stopped;
  bounceLimit_ =
      PlaneLimit(device, stream.axisOf(kRoleX), stream.axisOf(kRoleY), kBounceMm, kBounceSpanShare);
  // Entries start as taken, so that CheckBounce cannot match a lift that never happened.
  lifts_.fill(Lift{0, 0, 0, 0, true});
  nextLift_ = 0;
  disagreeing_ = false;
  mostDown_ = 0;
  short_.clear();
  busyIntervals_.clear();
  busyIntervals_.reserve(8192);
  previousBusy_ = false;
  previousUs_ = 0;
  duplicates_ = bounces_ = stuck_ = beyondSlots_ = touchKeyFaults_ = Tally{};
}

void ContactChecks::OnEvent(const InputEvent& event, std::int64_t timeUs,
                            const ContactStream& stream) {
  // A key event can also carry 2, the kernel's autorepeat value; for BTN_TOUCH anything but 0 and
  // 1 counts as a fault.
  if (event.type == EV_KEY && event.code == BTN_TOUCH && event.value != 0 && event.value != 1) {
    touchKeyFaults_.Add(timeUs, -1, -1);
  }
  // Slots are numbered from 0: with 10 declared, 9 is valid and 10 is counted.
  if (stream.mode() == ContactStream::Mode::kSlots && event.type == EV_ABS &&
      event.code == ABS_MT_SLOT && (event.value < 0 || event.value >= stream.declaredSlots())) {
    beyondSlots_.Add(timeUs, event.value, -1);
  }
}

void ContactChecks::OnFrame(const ContactFrame& frame, const ContactStream& stream) {
  mostDown_ = std::max(mostDown_, frame.downCount);
  const bool busy = frame.downCount > 0;
  const std::int64_t sincePrevious = frame.timeUs - previousUs_;
  // Only the time between two neighbouring frames that both have contacts counts; a pause with no
  // finger down would distort the period. The upper bound keeps the cast to 32 bits exact.
  if (busy && previousBusy_ && sincePrevious > 0 && sincePrevious < INT32_MAX) {
    busyIntervals_.push_back(static_cast<std::int32_t>(sincePrevious));
  }
  previousBusy_ = busy;
  previousUs_ = frame.timeUs;
  // In this mode the number of contacts is held against the declared slots instead of a slot
  // number, and each frame with too many adds an occurrence.
  if (stream.mode() == ContactStream::Mode::kReports && stream.declaredSlots() > 0 &&
      frame.downCount > static_cast<std::size_t>(stream.declaredSlots())) {
    beyondSlots_.Add(frame.timeUs, -1, -1);
  }
  if (stream.trackingIds()) CheckDuplicates(frame);

  // Lifts first, so that a contact replaced within one frame counts as a bounce.
  for (std::size_t i = 0; i < frame.endedCount; ++i) {
    const Contact& c = frame.ended[i];
    // The ring overwrites its oldest lift when full, so a bounce can only be matched against the
    // most recent ones.
    lifts_[nextLift_] = Lift{frame.timeUs, c.now.x, c.now.y, c.serial, false};
    nextLift_ = (nextLift_ + 1) % lifts_.size();
    // Down in frame 10 and gone in frame 10 or 11 means seen in one frame at most. These are only
    // candidates: Finish compares their life with the frame period, which is not known yet.
    if (frame.index - c.downFrame <= 1) {
      short_.push_back({Occurrence{c.downUs, c.slot, c.trackingId}, frame.timeUs - c.downUs,
                        frame.index == c.downFrame});
    }
  }
  // Contacts that began and ended within this same frame are tested here, once all lifts are in
  // the ring; the serial test keeps them from matching their own.
  for (std::size_t i = 0; i < frame.endedCount; ++i) {
    if (frame.ended[i].downFrame == frame.index) CheckBounce(frame.ended[i], frame.timeUs);
  }
  for (std::size_t i = 0; i < frame.downCount; ++i) {
    Contact& c = *frame.down[i];
    if (c.began) CheckBounce(c, frame.timeUs);
    // Down before this frame and still down after it, though BTN_TOUCH went to 0.
    if (frame.touchReleased && !c.began && (c.marks & kMarkStuck) == 0) {
      // Counts the contact once however often the key is released, and keeps Finish from counting
      // it again among those left down.
      c.marks |= kMarkStuck;
      stuck_.Add(frame.timeUs, c.slot, c.trackingId);
    }
  }

  if (touchKey_ && stream.mode() != ContactStream::Mode::kSingleTouch) {
    const bool agrees = frame.touchKey == (frame.downCount > 0);
    // Only the change from agreeing to disagreeing counts: a mismatch that lasts 20 frames is one
    // fault, and a new one needs a frame that agrees in between.
    if (!agrees && !disagreeing_) touchKeyFaults_.Add(frame.timeUs, -1, -1);
    disagreeing_ = !agrees;
  }
}

// A new contact close to where another lifted shortly before: the same finger, lost.
void ContactChecks::CheckBounce(const Contact& c, std::int64_t timeUs) {
  for (Lift& lift : lifts_) {
    // A lift accounts for one bounce at most. The serial test leaves out the contact's own lift
    // and those of contacts that came after it.
    if (lift.taken || lift.serial >= c.serial) continue;
    const std::int64_t since = timeUs - lift.timeUs;
    if (since < 0 || since > kBounceUs) continue;
    if (bounceLimit_.Ratio(std::int64_t{c.now.x} - lift.x, std::int64_t{c.now.y} - lift.y) > 1)
      continue;
    lift.taken = true;
    bounces_.Add(timeUs, c.slot, c.trackingId);
    return;
  }
}

// One occurrence per pair of contacts that come to hold the same id.
void ContactChecks::CheckDuplicates(const ContactFrame& frame) {
  // Indexed by position in frame.down, not by slot.
  std::array<bool, ContactStream::kMaxSlots + ContactStream::kMaxReports> paired{};
  for (std::size_t i = 0; i < frame.downCount; ++i) {
    for (std::size_t j = i + 1; j < frame.downCount; ++j) {
      const Contact& a = *frame.down[i];
      const Contact& b = *frame.down[j];
      if (a.trackingId != b.trackingId) continue;
      // Two marked contacts with the same id were counted in an earlier frame. Marks are written
      // only after the loops, so three contacts that come to share an id in one frame count as
      // three pairs.
      if (((a.marks & b.marks) & kMarkDuplicate) == 0) {
        duplicates_.Add(frame.timeUs, b.slot, b.trackingId);
      }
      paired[i] = paired[j] = true;
    }
  }
  for (std::size_t i = 0; i < frame.downCount; ++i) {
    Contact& c = *frame.down[i];
    // The mark goes as soon as the id is unique again, so a later clash counts anew.
    c.marks = paired[i] ? (c.marks | kMarkDuplicate) : (c.marks & ~kMarkDuplicate);
  }
}

void ContactChecks::Finish(const ContactStream& stream, std::vector<CheckResult>* results) {
  if (stream.trackingIds()) {
    results->push_back(CountedCheck("duplicate-tracking-id", duplicates_));
  } else {
    results->push_back(NotApplicable("duplicate-tracking-id", "the device gives no tracking ids"));
  }
  results->push_back(CountedCheck("contact-bounce", bounces_,
                                  "a new contact within " + FormatFigure(kBounceUs / 1000.0) +
                                      " ms and " + bounceLimit_.Describe() + " of a lift"));

  double periodUs = 0;
  // The median keeps a few long gaps from shifting the period. With fewer than 10 intervals it
  // stays 0, and only contacts that began and ended in the same frame count below. nth_element
  // reorders the intervals, whose order is not needed any more.
  if (busyIntervals_.size() >= 10) {
    auto middle = busyIntervals_.begin() + static_cast<std::ptrdiff_t>(busyIntervals_.size() / 2);
    std::nth_element(busyIntervals_.begin(), middle, busyIntervals_.end());
    periodUs = *middle;
  }
  Tally singleFrame;
  for (const ShortContact& c : short_) {
    // With a period of 10000 us, a life of up to 15000 us counts as a single frame. A contact that
    // lasted 40000 us between two frames does not, since frames may have been missing.
    if (c.oneFrame || (periodUs > 0 && static_cast<double>(c.lifeUs) <= 1.5 * periodUs)) {
      singleFrame.Add(c.down.timeUs, c.down.slot, c.down.trackingId);
    }
  }
  CheckResult single;
  single.name = "single-frame-contacts";
  // Also keeps the share below from dividing by zero.
  if (stream.contacts() == 0) {
    results->push_back(NotApplicable(single.name.c_str(), "no contacts"));
  } else {
    const double share = 100.0 * static_cast<double>(singleFrame.count()) / stream.contacts();
    single.figure = share;
    single.threshold = kMaxSingleFrameShare;
    single.figureText = FormatFigure(share) + " %";
    single.thresholdText = "<= " + FormatFigure(kMaxSingleFrameShare) + " %";
    // A share exactly at the limit passes.
    single.verdict = share > kMaxSingleFrameShare ? Verdict::kFail : Verdict::kPass;
    single.note = std::to_string(singleFrame.count()) + " of " + std::to_string(stream.contacts()) +
                  " contacts";
    single.occurrences = singleFrame.count();
    single.first = singleFrame.first();
    results->push_back(single);
  }

  // Still down at the end: in the order they were last seen.
  std::vector<const Contact*> left;
  const ContactFrame& last = stream.frame();
  for (std::size_t i = 0; stream.frames() > 0 && i < last.downCount; ++i) {
    if ((last.down[i]->marks & kMarkStuck) == 0) left.push_back(last.down[i]);
  }
  // Tally keeps the first fault it is given, so the contact that has been silent longest must be
  // added first.
  std::sort(left.begin(), left.end(),
            [](const Contact* a, const Contact* b) { return a->lastChangeUs < b->lastChangeUs; });
  // A copy, so that adding the contacts left down does not alter the tally kept by OnFrame.
  Tally stuck = stuck_;
  // A null stopped_ means the source is never taken as cut off. Relaxed order is enough because
  // only the flag's own value matters.
  const bool cutOff = stopped_ && stopped_->load(std::memory_order_relaxed);
  if (!cutOff) {
    for (const Contact* c : left) stuck.Add(c->lastChangeUs, c->slot, c->trackingId);
  }
  std::string note;
  if (!left.empty()) {
    note = std::to_string(left.size()) +
           (cutOff ? " down when the source was stopped (not counted)" : " down at the end");
  }
  results->push_back(CountedCheck("stuck-contacts", stuck, note));

  results->push_back(MaxContactsResult(stream));

  if (touchKey_) {
    results->push_back(CountedCheck("btn-touch", touchKeyFaults_));
  } else {
    results->push_back(NotApplicable("btn-touch", "the device declares no BTN_TOUCH"));
  }
}

CheckResult ContactChecks::MaxContactsResult(const ContactStream& stream) const {
  const bool single = stream.mode() == ContactStream::Mode::kSingleTouch;
  const int declared = single ? 1 : stream.declaredSlots();
  CheckResult r;
  r.name = "max-contacts";
  r.figure = static_cast<double>(mostDown_);
  r.figureText = std::to_string(mostDown_) + " at once";
  // The figure is filled in before this return, so the table still shows how many contacts were
  // down at once.
  if (declared <= 0) {
    r.verdict = Verdict::kNotApplicable;
    r.note = "the device declares no slots";
    return r;
  }
  r.threshold = declared;
  r.thresholdText = std::to_string(declared) + (single ? " (single touch)" : " slots");
  // The verdict rests on the faults counted in OnEvent and OnFrame, not on mostDown_: one contact
  // in slot 12 of a device with 10 slots fails, though the figure says 1.
  r.verdict = beyondSlots_.count() > 0 ? Verdict::kFail : Verdict::kPass;
  if (beyondSlots_.count() > 0) {
    r.note = stream.mode() == ContactStream::Mode::kSlots ? "a slot beyond the declared ones"
                                                          : "more contacts than slots";
  }
  r.occurrences = beyondSlots_.count();
  r.first = beyondSlots_.first();
  return r;
}

}  // namespace touchtool
