// What one driver check found: its verdict, its figure against its threshold, and how
// often its fault occurred with the first occurrence; and the whole run's result.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/touch/device_info.h"

namespace touchtool {

enum class Verdict { kPass, kWarn, kFail, kNotApplicable };

// Where an event is: its time from the stream's start, and the line of its recording
// that holds it (see InputEvent).
struct Place {
  std::int64_t timeUs = 0;
  std::int64_t line = 0;  // 0: not from a file
};

struct Occurrence {
  Place at;
  int slot = -1;                 // -1: none
  std::int32_t trackingId = -1;  // -1: none
  // The event's own timestamp, as the recording writes it (set when the run ends).
  std::int64_t sec = 0, usec = 0;
  std::int64_t timeUs() const { return at.timeUs; }
};

// Counts a check's occurrences and keeps the first.
class Tally {
 public:
  void Add(const Place& at, int slot, std::int32_t trackingId) {
    if (count_++ == 0) first_ = Occurrence{at, slot, trackingId, 0, 0};
  }
  std::uint64_t count() const { return count_; }
  const std::optional<Occurrence>& first() const { return first_; }

 private:
  std::uint64_t count_ = 0;
  std::optional<Occurrence> first_;
};

struct CheckResult {
  std::string name;
  std::string unit;         // of the figure, from the registry
  std::string description;  // what the check looks at, from the registry
  Verdict verdict = Verdict::kNotApplicable;
  std::optional<double> figure;     // in the unit of figureText; none when not measured
  std::optional<double> threshold;  // in the same unit
  std::string figureText;           // for the table, with its unit
  std::string thresholdText;
  std::string note;  // what the figure leaves out; empty for none
  std::uint64_t occurrences = 0;
  std::optional<Occurrence> first;
};

struct CheckReport {
  DeviceInfo device;
  std::string kind;      // "touch screen", "touchpad", "tablet touch"
  std::string notTouch;  // why the device is no touch device; then there are no checks
  std::uint64_t events =
      0;  // The source ended inside a report: its events after the last SYN_REPORT.
  std::uint64_t eventsAfterLastReport = 0;
  std::string protocol;  // how the device reports contacts, in words
  int slots = 0;         // declared slots, 0 for none
  std::uint64_t frames = 0;
  std::uint32_t contacts = 0;
  std::int64_t durationUs = 0;
  std::vector<CheckResult> checks;
};

}  // namespace touchtool
