/*
 * Builds the results that the check groups have in common and formats figures for the report.
 */
#include "tools/touch/checks/check_group.h"

#include <cmath>
#include <cstdio>

namespace touchtool {

CheckResult CountedCheck(const char* name, const Tally& tally, std::string note) {
  CheckResult r;
  r.name = name;
  r.verdict = tally.count() > 0 ? Verdict::kFail : Verdict::kPass;
  r.figure = static_cast<double>(tally.count());
  r.threshold = 0;
  r.figureText = std::to_string(tally.count());
  r.thresholdText = "0";
  r.note = std::move(note);
  r.occurrences = tally.count();
  r.first = tally.first();
  return r;
}

CheckResult NotApplicable(const char* name, std::string note) {
  CheckResult r;
  r.name = name;
  r.verdict = Verdict::kNotApplicable;
  r.note = std::move(note);
  return r;
}

std::string FormatFigure(double value, int decimals) {
  if (!std::isfinite(value)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  // Zeros are trimmed only after a point, or "100" with no decimals would shrink to "1". With one
  // decimal, 60 becomes "60.0", then "60".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A small negative value can round to zero and keep its sign: -0.04 goes through "-0.0" to "-0".
  if (s == "-0") s = "0";
  return s;
}

}  // namespace touchtool
