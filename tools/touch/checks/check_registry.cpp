/*
 * Holds the fixed tables of driver checks and of their tunable thresholds, and looks rows up by
 * name. The command line validates check names through FindCheck, and threshold files are read
 * against kThresholds. Results are tied to the table by name alone, so a check renamed here must
 * be renamed in the group that reports it.
 */
#include "tools/touch/checks/check_registry.h"

#include <iterator>

namespace touchtool {

namespace {

using G = CheckGroupId;

// The position of a row is its rank in CheckOrder, so moving a row changes that order. Each row
// gives the name, the group, what is checked, the unit of the figure, the device kinds it applies
// to and a reason for the kinds left out. btn-touch is the only row limited to some kinds.
constexpr CheckInfo kChecks[] = {
    {"report-rate", G::kTiming, "the device's report rate while contacts move beyond the fuzz",
     "Hz", kAllKinds, ""},
    {"report-gaps", G::kTiming, "reports missing where a moving contact was due one", "%",
     kAllKinds, ""},
    {"dropped-frames", G::kTiming, "SYN_DROPPED: the kernel's buffer overflowed", "count",
     kAllKinds, ""},
    {"timestamps", G::kTiming, "a report earlier than the one before it", "count", kAllKinds, ""},
    {"duplicate-tracking-id", G::kContacts, "two contacts with one tracking id in a report",
     "count", kAllKinds, ""},
    {"tracking-id-change", G::kContacts, "a slot's tracking id replaced without -1 between",
     "count", kAllKinds, ""},
    {"contact-bounce", G::kContacts, "a new contact just after a lift at the same place", "count",
     kAllKinds, ""},
    {"single-frame-contacts", G::kContacts, "contacts that live a single report", "%", kAllKinds,
     ""},
    {"stuck-contacts", G::kContacts,
     "a contact down at the end, or down for long while BTN_TOUCH is 0", "count", kAllKinds, ""},
    {"max-contacts", G::kContacts, "the most contacts at once against the declared slots",
     "contacts", kAllKinds, ""},
    {"btn-touch", G::kContacts, "BTN_TOUCH other than 0 or 1, or 1 for long with no contact",
     "count", kKindTouchScreen | kKindTabletTouch,
     "a touchpad's BTN_TOUCH follows pressure, not the contacts"},
    {"size-present", G::kAxes, "the device declares a contact size axis (warns without)", "axes",
     kAllKinds, ""},
    {"size-zero", G::kAxes, "a contact size of 0 that the device sent", "count", kAllKinds, ""},
    {"size-minor-gt-major", G::kAxes, "a minor size larger than the major", "count", kAllKinds, ""},
    {"size-range", G::kAxes, "a size outside its axis's range (or the device root's)", "count",
     kAllKinds, ""},
    {"position-range", G::kAxes, "a position outside its axis's range", "count", kAllKinds, ""},
    {"position-jumps", G::kAxes, "a contact moving too far from one report to the next", "count",
     kAllKinds, ""},
    {"axis-range", G::kAxes, "pressure, orientation, distance and other axes against their range",
     "count", kAllKinds, ""},
    {"device-properties", G::kDevice,
     "INPUT_PROP_DIRECT, position resolution, BTN_TOOL_* against the contacts, semi-MT", "faults",
     kAllKinds, ""},
};

// Each row ties a name in the file to a Thresholds member, with the lowest and highest value
// accepted. Some lower bounds matter to the arithmetic: a gap-factor of 1 would make every
// punctual interval a gap, and a jump limit of 0 could not serve as the unit for the size of a
// jump. As an example of the factor, at 100 Hz a period is 10 ms, so 1.5 makes a gap of any
// interval of 15 ms or more.
constexpr ThresholdInfo kThresholds[] = {
    {"min-rate", &Thresholds::minRateHz, 1, 100000,
     "report-rate: the lowest cadence that passes, Hz (also --min-rate)"},
    {"gap-factor", &Thresholds::gapFactor, 1.1, 100,
     "report-gaps: an interval this many report periods long or more is a gap"},
    {"max-gap-share", &Thresholds::maxGapShare, 0, 100,
     "report-gaps: the share of gaps that passes, %"},
    {"min-intervals", &Thresholds::minIntervals, 2, 1e6,
     "report-rate, report-gaps: moving intervals needed for a verdict"},
    {"bounce-ms", &Thresholds::bounceMs, 0, 10000,
     "contact-bounce: how soon after a lift a new contact is the same finger, ms"},
    {"bounce-mm", &Thresholds::bounceMm, 0, 1000, "contact-bounce: and how close to it, mm"},
    {"bounce-span-share", &Thresholds::bounceSpanShare, 0, 100,
     "contact-bounce: the same as a share of the span, % (no resolution)"},
    {"max-single-frame", &Thresholds::maxSingleFrame, 0, 100,
     "single-frame-contacts: the share that passes, %"},
    {"stuck-periods", &Thresholds::stuckPeriods, 1, 1000,
     "stuck-contacts, btn-touch: report periods that BTN_TOUCH may disagree"},
    {"pause-periods", &Thresholds::pausePeriods, 1, 1000,
     "protocol A: report periods without contacts that end every contact"},
    {"jump-mm", &Thresholds::jumpMm, 0.1, 10000, "position-jumps: the farthest move, mm"},
    {"jump-span-share", &Thresholds::jumpSpanShare, 0.1, 100,
     "position-jumps: the same as a share of the span, % (no resolution)"},
};

}  // namespace

// The span views a constant table with static storage, so it stays valid for the whole run.
std::span<const CheckInfo> CheckRegistry() {
  return kChecks;
}

// Exact match, case included; null for an unknown name. The pointer leads into the table, so
// callers never free it.
const CheckInfo* FindCheck(std::string_view name) {
  for (const CheckInfo& c : kChecks) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// The row's index: "report-rate" is 0 and "timestamps" is 3. An unknown name gets the table's
// size, 19, which sorts it after every known check instead of failing.
std::size_t CheckOrder(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kChecks); ++i) {
    if (name == kChecks[i].name) return i;
  }
  return std::size(kChecks);
}

std::span<const ThresholdInfo> ThresholdRegistry() {
  return kThresholds;
}

// Takes text that is already loaded; `file` is the path it came from. The same table that
// ThresholdRegistry hands out decides what is accepted, so the two cannot drift apart.
bool ParseThresholds(std::string_view text, const std::string& file, Thresholds* thresholds,
                     std::string* error) {
  return ReadThresholdFile<Thresholds>(text, file, kThresholds, thresholds, error);
}

}  // namespace touchtool
