/*
 * Judges contact sizes, positions and other absolute axes against the ranges the device declares,
 * and each move between frames against a largest step. Reset caches the axes and clears the
 * tallies; OnEvent then tests raw values for range faults, while OnFrame tests whole contacts for
 * jumps, zero sizes, a minor above the major and the root's limits. Both collect into tallies,
 * which Finish turns into results. Reset has to come first, since it fills the device, the axis
 * codes and the jump limit that the others read.
 */
#include "tools/touch/checks/axis_checks.h"

#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>

#include <algorithm>

#include "tools/touch/touch_scale.h"

namespace touchtool {

namespace {

constexpr int kSizeCodes[] = {ABS_MT_TOUCH_MAJOR, ABS_MT_TOUCH_MINOR, ABS_MT_WIDTH_MAJOR,
                              ABS_MT_WIDTH_MINOR};

// Bits in Contact::marks that make these two faults count once per contact, not once per frame:
// while the mark stays set, a contact with major 0 in 50 frames adds 1 to zero_.
constexpr std::uint32_t kMarkZero = 1u << 8;
constexpr std::uint32_t kMarkMinorOverMajor = 1u << 9;

bool IsSizeCode(int code) {
  return std::find(std::begin(kSizeCodes), std::end(kSizeCodes), code) != std::end(kSizeCodes);
}

// Axes whose values are not a measure with a range: slot numbers (max-contacts) and
// tracking ids (-1 ends a contact whatever the range says); and the positions.
bool IsOtherAxis(int code) {
  switch (code) {
    case ABS_X:
    case ABS_Y:
    case ABS_MT_POSITION_X:
    case ABS_MT_POSITION_Y:
    case ABS_MT_TOOL_X:
    case ABS_MT_TOOL_Y:
    case ABS_MT_SLOT:
    case ABS_MT_TRACKING_ID:
      return false;
    default:
      return !IsSizeCode(code);
  }
}

// libevdev gives null for a code it has no name for, which must not reach std::string; such a code
// reads "axis 42".
std::string AxisCodeName(int code) {
  const char* name = libevdev_event_code_get_name(EV_ABS, static_cast<unsigned>(code));
  return name ? name : "axis " + std::to_string(code);
}

}  // namespace

void AxisChecks::Reset(const DeviceInfo& device, std::uint32_t, const ContactStream& stream,
                       const CheckOptions& options) {
  device_ = device;
  rootSizes_ = options.contactSizes;
  sizeAxes_ = static_cast<int>(std::count_if(std::begin(kSizeCodes), std::end(kSizeCodes),
                                             [&](int code) { return device.Declares(code); }));
  major_ = stream.axisOf(kRoleMajor);
  minor_ = stream.axisOf(kRoleMinor);
  x_ = stream.axisOf(kRoleX);
  y_ = stream.axisOf(kRoleY);
  // jumpSpanShare is a percentage and PlaneLimit gets a fraction, so 25 becomes 0.25. The share
  // serves devices whose axes have no resolution to turn into mm.
  jumpLimit_ =
      PlaneLimit(device, x_, y_, options.thresholds.jumpMm, options.thresholds.jumpSpanShare / 100);
  largestJump_ = 0;
  zero_ = minorOverMajor_ = sizeOutside_ = rootOutside_ = positionOutside_ = jumps_ =
      otherOutside_ = Tally{};
  // -1 means none seen yet, as 0 is itself a valid axis code. firstOtherValue_ needs no reset
  // because it is read only once a code is set.
  firstOtherCode_ = -1;
  otherAxes_ = 0;
  for (int code = 0; code < kAxisCount; ++code) {
    if (device.Declares(code) && IsOtherAxis(code)) ++otherAxes_;
  }
}

// Both ends are inside: on 0..1079, 1079 passes and 1080 does not. An axis the device never
// declared has no range, so it is never outside.
bool AxisChecks::OutOfRange(int code, std::int32_t value) const {
  const AxisRange& axis = device_.Axis(code);
  return axis.declared && (value < axis.minimum || value > axis.maximum);
}

void AxisChecks::OnEvent(const InputEvent& event, const Place& at, const ContactStream& stream) {
  if (event.type != EV_ABS || !OutOfRange(event.code, event.value)) return;
  // Only the codes the stream uses for X and Y count as positions. If a device sends ABS_X beside
  // the ABS_MT_POSITION_X in use, a bad ABS_X falls through all three branches and is not counted.
  const bool position = event.code == stream.codeOf(kRoleX) || event.code == stream.codeOf(kRoleY);
  const Contact* c = stream.currentContact();
  const int slot = stream.currentSlot();
  // There may be no contact in the current slot; the fault is still counted, with tracking id -1.
  const std::int32_t id = c ? c->trackingId : -1;
  if (position) {
    positionOutside_.Add(at, slot, id);
  } else if (IsSizeCode(event.code)) {
    sizeOutside_.Add(at, slot, id);
  } else if (IsOtherAxis(event.code)) {
    // Tested before Add, while the count is still 0, so the kept code and value belong to the
    // tally's first occurrence, the one Finish names in its note.
    if (otherOutside_.count() == 0) {
      firstOtherCode_ = event.code;
      firstOtherValue_ = event.value;
    }
    otherOutside_.Add(at, slot, id);
  }
}

void AxisChecks::OnFrame(const ContactFrame& frame, const ContactStream&) {
  for (std::size_t i = 0; i < frame.downCount; ++i) {
    Contact& c = *frame.down[i];
    // A contact that did not move is skipped, so `before` is compared only where there is a step
    // to measure.
    if (c.moved) {
      const double ratio =
          jumpLimit_.Ratio(std::int64_t{c.now.x} - c.before.x, std::int64_t{c.now.y} - c.before.y);
      // The ratio is the move as a multiple of the limit: 30 mm against a limit of 20 mm gives
      // 1.5. A move of exactly the limit passes. The subtraction is done in 64 bits because two
      // far apart 32-bit positions can differ by more than an int32 holds.
      if (ratio > 1) {
        jumps_.Add(frame.at, c.slot, c.trackingId);
        largestJump_ = std::max(largestJump_, ratio);
      }
    }
    // Without a major axis the remaining tests are skipped, even if a minor is declared; Finish
    // reports them as not applicable on the same condition.
    if (major_ < 0) continue;
    // Only sizes the device sent: one it never sent for the slot is unknown, not 0.
    const bool majorKnown = c.now.Known(kRoleMajor);
    const bool minorKnown = minor_ >= 0 && c.now.Known(kRoleMinor);
    const bool zero = (majorKnown && c.now.major == 0) || (minorKnown && c.now.minor == 0);
    if (zero && (c.marks & kMarkZero) == 0) {
      c.marks |= kMarkZero;
      zero_.Add(frame.at, c.slot, c.trackingId);
    }
    // Both sizes must be known, and equal ones pass, as a round contact has minor equal to major.
    if (majorKnown && minorKnown && c.now.minor > c.now.major &&
        (c.marks & kMarkMinorOverMajor) == 0) {
      c.marks |= kMarkMinorOverMajor;
      minorOverMajor_.Add(frame.at, c.slot, c.trackingId);
    }
    // Only on a change of size, so a contact resting at one bad size is not counted again in each
    // frame. majorKnown is needed because CheckRootSize reads the major without asking.
    if (rootSizes_ && c.sizeChanged && majorKnown) CheckRootSize(c, frame.at);
  }
}

// The contact's size as the program sends it (cxContact, cyContact), against the root's.
void AxisChecks::CheckRootSize(const Contact& c, const Place& at) {
  const ScreenSize& screen = rootSizes_->screen;
  const AxisRange& major = device_.Axis(major_);
  const std::uint32_t cx = ScaleSize(c.now.major, major, device_.Axis(x_), screen.width);
  // With no known minor the contact is taken as round: the major gives the height too, but scaled
  // by the Y axis and the screen's height, so cx and cy can still differ.
  const std::uint32_t cy =
      minor_ >= 0 && c.now.Known(kRoleMinor)
          ? ScaleSize(c.now.minor, device_.Axis(minor_), device_.Axis(y_), screen.height)
          : ScaleSize(c.now.major, major, device_.Axis(y_), screen.height);
  const std::uint32_t low = rootSizes_->minimum, high = rootSizes_->maximum;
  // The limits themselves are accepted. A contact outside in both width and height is one
  // occurrence, not two.
  if (cx < low || cy < low || cx > high || cy > high) {
    rootOutside_.Add(at, c.slot, c.trackingId);
  }
}

// Adds seven results on every path, in the order of the registry's table; a check that cannot run
// still adds its not applicable entry.
void AxisChecks::Finish(const ContactStream&, std::vector<CheckResult>* results) {
  CheckResult present;
  present.name = "size-present";
  present.figure = sizeAxes_;
  present.threshold = 1;
  present.figureText = std::to_string(sizeAxes_) + " size axes";
  present.thresholdText = ">= 1";
  // The protocol leaves contact sizes optional: without them the program sends none.
  present.verdict = sizeAxes_ > 0 ? Verdict::kPass : Verdict::kWarn;
  if (sizeAxes_ == 0) present.note = "the device declares no contact size axis";
  results->push_back(present);

  if (major_ < 0) {
    const char* why = "no contact size axis";
    results->push_back(NotApplicable("size-zero", why));
    results->push_back(NotApplicable("size-minor-gt-major", why));
    results->push_back(NotApplicable("size-range", why));
  } else {
    results->push_back(CountedCheck("size-zero", zero_));
    if (minor_ >= 0) {
      results->push_back(CountedCheck("size-minor-gt-major", minorOverMajor_));
    } else {
      results->push_back(NotApplicable("size-minor-gt-major", "no minor size axis"));
    }
    // Outside the declared axis ranges, or the root's sizes: one check, both counted.
    Tally sizes = sizeOutside_;
    // Picks the earlier of the two first occurrences, so the result points at where the trouble
    // began: an axis fault at 500 ms and a root fault at 200 ms give the one at 200 ms. On equal
    // times the axis fault stays.
    const bool rootFirst =
        rootOutside_.first() &&
        (!sizes.first() || rootOutside_.first()->timeUs() < sizes.first()->timeUs());
    // CountedCheck sees only the axis faults, so the figure, its text and the verdict have to be
    // set again after the root's are added. With 0 axis and 3 root faults it starts as a pass and
    // ends as a fail with 3. A size outside both ranges counts in each.
    CheckResult range = CountedCheck("size-range", sizes);
    range.occurrences += rootOutside_.count();
    if (rootFirst) range.first = rootOutside_.first();
    range.figure = static_cast<double>(range.occurrences);
    range.figureText = std::to_string(range.occurrences);
    range.verdict = range.occurrences > 0 ? Verdict::kFail : Verdict::kPass;
    if (rootSizes_) {
      range.note = std::to_string(sizeOutside_.count()) + " outside the axis ranges, " +
                   std::to_string(rootOutside_.count()) + " outside " +
                   std::to_string(rootSizes_->minimum) + ".." +
                   std::to_string(rootSizes_->maximum) + " quarter pixels at " +
                   std::to_string(rootSizes_->screen.width) + "x" +
                   std::to_string(rootSizes_->screen.height);
    }
    results->push_back(range);
  }

  results->push_back(CountedCheck("position-range", positionOutside_));
  results->push_back(CountedCheck(
      "position-jumps", jumps_,
      jumps_.count() > 0
          ? "largest " + jumpLimit_.Describe(largestJump_) + ", limit " + jumpLimit_.Describe()
          : "limit " + jumpLimit_.Describe()));

  if (otherAxes_ == 0) {
    results->push_back(NotApplicable("axis-range", "no axis other than position and size"));
  } else {
    std::string note = std::to_string(otherAxes_) + " axes";
    if (firstOtherCode_ >= 0) {
      const AxisRange& a = device_.Axis(firstOtherCode_);
      note += "; first " + AxisCodeName(firstOtherCode_) + " " + std::to_string(firstOtherValue_) +
              " outside " + std::to_string(a.minimum) + ".." + std::to_string(a.maximum);
    }
    results->push_back(CountedCheck("axis-range", otherOutside_, note));
  }
}

}  // namespace touchtool
