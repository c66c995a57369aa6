// Every driver check in one table: its name, the group that runs it, its place in the
// table, what it looks at in one line, the unit of its figure and the kinds of device it
// applies to. The engine orders and filters results by it, --skip and --only take its
// names, and the manual page's list of checks is checked against it. The thresholds a
// threshold file may set are listed here too, with their defaults and limits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tools/touch/checks/threshold_file.h"

namespace touchtool {

enum class CheckGroupId { kTiming, kContacts, kAxes, kDevice };

// What kind of touch device a description shows (see device_kind.h), as bits.
enum DeviceKindBit : std::uint32_t {
  kKindTouchScreen = 1u << 0,
  kKindTouchpad = 1u << 1,
  kKindTabletTouch = 1u << 2,
  kAllKinds = kKindTouchScreen | kKindTouchpad | kKindTabletTouch,
};

struct CheckInfo {
  const char* name;
  CheckGroupId group;
  const char* description;  // one line, for --help readers and the manual page
  const char* unit;         // of the figure: "Hz", "%", "count", ...
  std::uint32_t kinds;      // DeviceKindBit: the kinds it applies to
  const char* notFor;       // why it does not apply to the other kinds (empty: all)
};

// In the order of the table.
std::span<const CheckInfo> CheckRegistry();
// The check's entry, null for an unknown name.
const CheckInfo* FindCheck(std::string_view name);
// Its index in the registry (the table's order); the registry's size for none.
std::size_t CheckOrder(std::string_view name);

// The numbers the checks judge by; a threshold file (name=value lines) sets any of them.
struct Thresholds {
  double minRateHz = 60;       // report-rate: the device's cadence at least this
  double gapFactor = 1.75;     // report-gaps: an interval this many periods long is a gap
  double maxGapShare = 5;      // report-gaps: % of intervals that may be gaps
  double minIntervals = 10;    // report-rate, report-gaps: moving intervals for a verdict
  double bounceMs = 50;        // contact-bounce: a new contact this soon after a lift
  double bounceMm = 5;         // contact-bounce: and this close to it
  double bounceSpanShare = 2;  // contact-bounce: % of the span without a resolution
  double maxSingleFrame = 20;  // single-frame-contacts: % of all contacts
  double stuckPeriods = 3;     // stuck-contacts, btn-touch: report periods of disagreement
  double pausePeriods = 4;     // protocol A: a pause this long ends every contact
  double jumpMm = 50;          // position-jumps: a move this far between reports
  double jumpSpanShare = 25;   // position-jumps: % of the span without a resolution
};

using ThresholdInfo = ThresholdField<Thresholds>;
std::span<const ThresholdInfo> ThresholdRegistry();

// Reads a threshold file (threshold_file.h) over *thresholds.
bool ParseThresholds(std::string_view text, const std::string& file, Thresholds* thresholds,
                     std::string* error);

}  // namespace touchtool
