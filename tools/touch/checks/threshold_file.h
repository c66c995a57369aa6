// A threshold file: `name=value` lines that set named numbers of a struct of limits,
// blanks around either side allowed, '#' starting a comment, blank lines skipped. The
// driver checks and the guide's validators each read theirs with it, from a table of
// their thresholds with each one's range.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace touchtool {

// One threshold a file may set: its name, its field in `Limits`, the values it takes
// (minimum to maximum; above the minimum only when `aboveMinimum`) and one line on it.
template <typename Limits>
struct ThresholdField {
  const char* name;
  double Limits::*field;
  double minimum, maximum;
  const char* description;
  bool aboveMinimum = false;
};

// What the reader needs of a field, without the struct it belongs to.
struct ThresholdRange {
  const char* name;
  double minimum, maximum;
  bool aboveMinimum;
};

// One line's setting: the index of its field in the table and the value.
struct ThresholdSetting {
  std::size_t field;
  double value;
};

// Reads the lines against `ranges`, appending one setting a line in the file's order.
// False with "FILE:LINE: what is wrong" for the first bad line: a line with no '=', a
// name not in the table (the message lists the names), or a value that is no finite
// number or outside its range (the message quotes it).
bool ReadThresholdSettings(std::string_view text, const std::string& file,
                           std::span<const ThresholdRange> ranges,
                           std::vector<ThresholdSetting>* settings, std::string* error);

// Applies the file over *limits; on an error *limits is as it was.
template <typename Limits>
bool ReadThresholdFile(std::string_view text, const std::string& file,
                       std::span<const ThresholdField<Limits>> fields, Limits* limits,
                       std::string* error) {
  std::vector<ThresholdRange> ranges;
  ranges.reserve(fields.size());
  for (const ThresholdField<Limits>& f : fields) {
    ranges.push_back({f.name, f.minimum, f.maximum, f.aboveMinimum});
  }
  std::vector<ThresholdSetting> settings;
  if (!ReadThresholdSettings(text, file, ranges, &settings, error)) return false;
  for (const ThresholdSetting& s : settings) (*limits).*(fields[s.field].field) = s.value;
  return true;
}

}  // namespace touchtool
