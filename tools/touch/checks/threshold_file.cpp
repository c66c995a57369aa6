#include "tools/touch/checks/threshold_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/base/echo_text.h"
#include "platform/base/trim.h"

namespace touchtool {

namespace {

// How much of a name or a value from the file a message quotes.
constexpr std::size_t kQuoted = 64;

std::string RangeText(const ThresholdRange& r) {
  char text[96];
  std::snprintf(text, sizeof text, r.aboveMinimum ? "above %g and up to %g" : "from %g to %g",
                r.minimum, r.maximum);
  return text;
}

}  // namespace

bool ReadThresholdSettings(std::string_view text, const std::string& file,
                           std::span<const ThresholdRange> ranges,
                           std::vector<ThresholdSetting>* settings, std::string* error) {
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    const auto fail = [&](const std::string& what) {
      *error = file + ":" + std::to_string(lineNumber) + ": " + what;
      return false;
    };
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    line = plat::Trim(line);
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail("not a NAME=VALUE line");
    const std::string_view name = plat::Trim(line.substr(0, equals));
    const std::string_view value = plat::Trim(line.substr(equals + 1));
    std::size_t index = 0;
    while (index < ranges.size() && name != ranges[index].name) ++index;
    if (index == ranges.size()) {
      std::string names;
      for (const ThresholdRange& r : ranges)
        names += (names.empty() ? "" : ", ") + std::string(r.name);
      return fail("unknown threshold " + plat::QuotedText(name.substr(0, kQuoted)) + " (" + names +
                  ")");
    }
    const ThresholdRange& range = ranges[index];
    const std::string quoted = plat::QuotedText(value.substr(0, kQuoted));
    double number = 0;
    const auto [rest, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || ec != std::errc() || rest != value.data() + value.size() ||
        !std::isfinite(number)) {
      return fail(std::string(range.name) + ": " + quoted + " is not a number");
    }
    if (number < range.minimum || (range.aboveMinimum && number == range.minimum) ||
        number > range.maximum) {
      return fail(std::string(range.name) + ": " + quoted + " is not a number " + RangeText(range));
    }
    settings->push_back({index, number});
  }
  return true;
}

}  // namespace touchtool
