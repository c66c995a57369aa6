/*
 * Measures contact sizes and positions against the axis ranges the device declares. Reset looks up
 * the axes by role and clears the tallies. OnEvent then catches single values outside their range
 * as they arrive, while OnFrame looks at whole contacts for zero sizes, a minor axis above the
 * major, jumps and sizes the root does not accept. Finish turns the tallies into results and
 * pushes the same six names in the same order whichever axes exist.
 */
#include "tools/touch/checks/axis_checks.h"

#include <linux/input-event-codes.h>

#include <algorithm>

#include "tools/touch/touch_scale.h"

namespace touchtool {

namespace {

constexpr int kSizeCodes[] = {ABS_MT_TOUCH_MAJOR, ABS_MT_TOUCH_MINOR, ABS_MT_WIDTH_MAJOR,
                              ABS_MT_WIDTH_MINOR};

// Bits in Contact::marks, a word shared with ContactChecks, which holds bits 0 and 1. A new mark
// needs a bit that no group uses.
constexpr std::uint32_t kMarkZero = 1u << 8;
constexpr std::uint32_t kMarkMinorOverMajor = 1u << 9;

bool IsSizeCode(int code) {
  return std::find(std::begin(kSizeCodes), std::end(kSizeCodes), code) != std::end(kSizeCodes);
}

}  // namespace

void AxisChecks::Reset(const DeviceInfo& device, const ContactStream& stream,
                       const CheckOptions& options) {
  device_ = device;
  rootSizes_ = options.contactSizes;
  // From 0 to 4: how many of the codes above the device declares, whether or not the stream gives
  // them a role.
  sizeAxes_ = static_cast<int>(std::count_if(std::begin(kSizeCodes), std::end(kSizeCodes),
                                             [&](int code) { return device.Declares(code); }));
  major_ = stream.axisOf(kRoleMajor);
  minor_ = stream.axisOf(kRoleMinor);
  x_ = stream.axisOf(kRoleX);
  y_ = stream.axisOf(kRoleY);
  jumpLimit_ = PlaneLimit(device, x_, y_, kJumpMm, kJumpSpanShare);
  largestJump_ = 0;
  zero_ = minorOverMajor_ = sizeOutside_ = rootOutside_ = positionOutside_ = jumps_ = Tally{};
}

// Both ends belong to the range: with 0..255 declared, 255 passes and 256 does not. An undeclared
// axis has no range, so no value is outside it.
bool AxisChecks::OutOfRange(int code, std::int32_t value) const {
  const AxisRange& axis = device_.Axis(code);
  return axis.declared && (value < axis.minimum || value > axis.maximum);
}

void AxisChecks::OnEvent(const InputEvent& event, std::int64_t timeUs,
                         const ContactStream& stream) {
  if (event.type != EV_ABS) return;
  const bool position = event.code == stream.codeOf(kRoleX) || event.code == stream.codeOf(kRoleY);
  const bool size = IsSizeCode(event.code);
  if ((!position && !size) || !OutOfRange(event.code, event.value)) return;
  // There may be no current contact when the value arrives; the fault is then kept with tracking
  // id -1, which stands for none.
  const Contact* c = stream.currentContact();
  (position ? positionOutside_ : sizeOutside_)
      .Add(timeUs, stream.currentSlot(), c ? c->trackingId : -1);
}

void AxisChecks::OnFrame(const ContactFrame& frame, const ContactStream&) {
  for (std::size_t i = 0; i < frame.downCount; ++i) {
    Contact& c = *frame.down[i];
    if (c.moved) {
      // Widened to 64 bits before subtracting, so that coordinates far apart cannot overflow. The
      // ratio is a multiple of the limit: 1 is still allowed, 1.2 is a jump.
      const double ratio =
          jumpLimit_.Ratio(std::int64_t{c.now.x} - c.before.x, std::int64_t{c.now.y} - c.before.y);
      if (ratio > 1) {
        jumps_.Add(frame.timeUs, c.slot, c.trackingId);
        largestJump_ = std::max(largestJump_, ratio);
      }
    }
    // Comes after the jump test, so a device without a major axis still has its jumps counted.
    if (major_ < 0) continue;
    const bool zero = c.now.major == 0 || (minor_ >= 0 && c.now.minor == 0);
    // The mark makes this one occurrence per contact: a contact that reports zero in 50 frames
    // adds 1, not 50.
    if (zero && (c.marks & kMarkZero) == 0) {
      c.marks |= kMarkZero;
      zero_.Add(frame.timeUs, c.slot, c.trackingId);
    }
    if (minor_ >= 0 && c.now.minor > c.now.major && (c.marks & kMarkMinorOverMajor) == 0) {
      c.marks |= kMarkMinorOverMajor;
      minorOverMajor_.Add(frame.timeUs, c.slot, c.trackingId);
    }
    // Tested only when the size changed, so a steady bad size is counted once, yet each change to
    // another bad size counts again.
    if (rootSizes_ && c.sizeChanged) CheckRootSize(c, frame.timeUs);
  }
}

// The contact's size as the program sends it (cxContact, cyContact), against the root's.
void AxisChecks::CheckRootSize(const Contact& c, std::int64_t timeUs) {
  // OnFrame calls this only with rootSizes_ set and major_ valid; both are used here without a
  // test.
  const ScreenSize& screen = rootSizes_->screen;
  const AxisRange& major = device_.Axis(major_);
  const std::uint32_t cx = ScaleSize(c.now.major, major, device_.Axis(x_), screen.width);
  // Without a minor axis the contact is taken as round: the major size serves for the height too,
  // scaled by the y axis and the screen's height.
  const std::uint32_t cy =
      minor_ >= 0 ? ScaleSize(c.now.minor, device_.Axis(minor_), device_.Axis(y_), screen.height)
                  : ScaleSize(c.now.major, major, device_.Axis(y_), screen.height);
  const std::uint32_t low = rootSizes_->minimum, high = rootSizes_->maximum;
  // Both limits are inclusive, and a contact with width and height both outside still adds one
  // occurrence.
  if (cx < low || cy < low || cx > high || cy > high) {
    rootOutside_.Add(timeUs, c.slot, c.trackingId);
  }
}

void AxisChecks::Finish(const ContactStream&, std::vector<CheckResult>* results) {
  CheckResult present;
  present.name = "size-present";
  present.figure = sizeAxes_;
  present.threshold = 1;
  present.figureText = std::to_string(sizeAxes_) + " size axes";
  present.thresholdText = ">= 1";
  present.verdict = sizeAxes_ > 0 ? Verdict::kPass : Verdict::kFail;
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
    // The earlier of the two first faults is reported: an axis fault at 900 us and a root fault at
    // 400 us give the root's. On a tie the axis fault stays.
    const bool rootFirst = rootOutside_.first() &&
                           (!sizes.first() || rootOutside_.first()->timeUs < sizes.first()->timeUs);
    CheckResult range = CountedCheck("size-range", sizes);
    // CountedCheck saw only the axis tally, so count, figure, text and verdict are all redone from
    // the sum: 2 axis faults and 3 root faults give 5.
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
}

}  // namespace touchtool
