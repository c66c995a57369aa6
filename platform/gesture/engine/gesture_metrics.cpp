/*
 * Reads gesture thresholds from text and lays them over the values the caller passes in. Loading
 * fetches the file under size caps and hands its text to the parser, which cuts it into lines,
 * finds each name in one table and stores the number through the table's member pointer. The
 * result is copied to the caller only after the last line has passed, so a failure changes nothing
 * but the error text.
 */
#include "platform/gesture/engine/gesture_metrics.h"

#include <charconv>

#include "platform/base/regular_file.h"
#include "platform/base/trim.h"

namespace plat {

namespace {

// Ties a name in the file to the member it sets. A new metric needs a row in the table below and
// no change to the parser.
struct MetricField {
  const char* name;
  std::uint32_t GestureMetrics::*field;
};

constexpr MetricField kFields[] = {
    {"slop_mils", &GestureMetrics::slopMils},
    {"select_max_ms", &GestureMetrics::selectMaxMs},
    {"hold_ms", &GestureMetrics::holdMs},
    {"double_select_ms", &GestureMetrics::doubleSelectMs},
    {"double_select_mils", &GestureMetrics::doubleSelectMils},
    {"flick_max_ms", &GestureMetrics::flickMaxMs},
    {"flick_min_travel_mils", &GestureMetrics::flickMinTravelMils},
    {"flick_min_speed_dp", &GestureMetrics::flickMinSpeedDp},
    {"flick_window_ms", &GestureMetrics::flickWindowMs},
    {"flick_stale_ms", &GestureMetrics::flickStaleMs},
    {"rotate_threshold_deg", &GestureMetrics::rotateThresholdDeg},
};

}  // namespace

bool ParseGestureMetrics(std::string_view text, const std::string& source, GestureMetrics* metrics,
                         std::string* error) {
  // Work goes on in a copy. Metrics the text doesn't name keep the caller's values, and a name
  // given twice takes the later one.
  GestureMetrics parsed = *metrics;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    auto fail = [&](const std::string& what) {
      *error = source + ":" + std::to_string(lineNumber) + ": " + what;
      return false;
    };
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("expected 'name = value'");
    std::string_view name = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    const MetricField* field = nullptr;
    for (const MetricField& f : kFields)
      if (name == f.name) field = &f;
    if (!field) return fail("unknown metric '" + std::string(name) + "'");
    std::uint32_t number = 0;
    // Reading into an unsigned 32-bit number refuses a sign and anything above 4294967295. The end
    // pointer must also reach the end of the value: "50px" yields 50 but stops at the 'p', so it
    // is refused.
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec != std::errc() || ptr != value.data() + value.size() || value.empty())
      return fail("bad value '" + std::string(value) + "' for " + std::string(name) +
                  " (expected a whole number)");
    parsed.*(field->field) = number;
  }
  *metrics = parsed;
  return true;
}

bool LoadGestureMetrics(const std::string& path, GestureMetrics* metrics, std::string* error) {
  std::string text;
  if (ReadRegularFile(path, ReadCaps{kTextFileCap, kTextLineCap}, &text, error) != 0) return false;
  return ParseGestureMetrics(text, path, metrics, error);
}

}  // namespace plat
