/*
 * Reads a calibration matrix from text and applies it to screen points. Parsing narrows the text
 * to the part with the numbers, splits it at blanks and converts word by word. Applying divides a
 * point by the screen size, multiplies it by the matrix and scales the result back to pixels.
 */
#include "touch/contact_calibration.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

constexpr std::string_view kMatrixKey = "LIBINPUT_CALIBRATION_MATRIX";
constexpr double kCoordinateLimit = 2147483647.0;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The six numbers of a text that names the matrix: the quoted value after the key.
std::string_view MatrixPart(std::string_view text) {
  const std::size_t key = text.find(kMatrixKey);
  if (key == std::string_view::npos) return text;
  const std::size_t open = text.find('"', key);
  if (open == std::string_view::npos) return text.substr(key + kMatrixKey.size());
  const std::size_t close = text.find('"', open + 1);
  // Without a closing quote, npos as the length takes everything to the end of the text.
  return text.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
}

}  // namespace

bool ParseContactCalibration(std::string_view text, ContactCalibration* calibration,
                             std::string* error) {
  const std::string_view numbers = MatrixPart(text);
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < numbers.size()) {
    if (IsBlank(numbers[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < numbers.size() && !IsBlank(numbers[i])) ++i;
    words.push_back(numbers.substr(start, i - start));
  }
  if (words.size() != 6) {
    *error = "six numbers expected (a b c d e f), found " + std::to_string(words.size());
    return false;
  }
  // Filled as a copy, so a bad number leaves the caller's calibration untouched and a good parse
  // keeps its screen size.
  ContactCalibration parsed = *calibration;
  for (std::size_t n = 0; n < 6; ++n) {
    std::string_view w = words[n];
    // from_chars takes a leading minus but no plus.
    if (!w.empty() && w[0] == '+') w.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
    // The end check refuses trailing characters, as in "1.5x"; isfinite refuses "inf" and "nan",
    // which from_chars reads.
    if (w.empty() || ec != std::errc() || end != w.data() + w.size() || !std::isfinite(value)) {
      *error = "number " + std::to_string(n + 1) + " \"" + std::string(words[n]) +
               "\" is not a finite decimal number";
      return false;
    }
    parsed.m[n] = value;
  }
  parsed.on = true;
  *calibration = parsed;
  return true;
}

plat::Point CalibratePoint(const ContactCalibration& calibration, plat::Point point) {
  const std::int32_t width = calibration.screenWidth, height = calibration.screenHeight;
  // Without a positive screen size there is nothing to divide by, so the point stays.
  if (!calibration.on || width <= 0 || height <= 0) return point;
  // With the first row -1 0 1 on a screen 1920 wide, x 480 becomes 0.25, then 0.75, then 1440.
  const double x = static_cast<double>(point.x) / width;
  const double y = static_cast<double>(point.y) / height;
  const double* m = calibration.m;
  // Far outside the screen stays far outside, within the coordinates' range.
  const double cx =
      std::clamp((m[0] * x + m[1] * y + m[2]) * width, -kCoordinateLimit, kCoordinateLimit);
  const double cy =
      std::clamp((m[3] * x + m[4] * y + m[5]) * height, -kCoordinateLimit, kCoordinateLimit);
  return plat::Point{static_cast<std::int32_t>(std::lround(cx)),
                     static_cast<std::int32_t>(std::lround(cy))};
}
