#include "tools/touch/guide/thresholds.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace touchtool {

namespace {

constexpr GuideThresholdName kNames[] = {
    {"accuracy_mm", &GuideThresholds::accuracyMm, "largest offset of a tap from its target"},
    {"jitter_mm", &GuideThresholds::jitterMm, "RMS distance of a held finger from its mean"},
    {"drift_mm", &GuideThresholds::driftMm,
     "move of a held finger from its first to its last second"},
    {"stroke_jitter_mm", &GuideThresholds::strokeJitterMm,
     "distance of a stroke from its line over each 10 mm of travel"},
    {"linearity_mm", &GuideThresholds::linearityMm,
     "largest distance of a stroke from its fitted line"},
    {"spacing_ratio", &GuideThresholds::spacingRatio,
     "gap between two reports against the gaps around it"},
    {"reversed_mm", &GuideThresholds::reversedMm, "longest step backwards along a stroke"},
    {"edge_reach_mm", &GuideThresholds::edgeReachMm, "closest the strokes got to each edge"},
};

std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

const GuideThresholdName* GuideThresholdNames(std::size_t* count) {
  *count = sizeof(kNames) / sizeof(kNames[0]);
  return kNames;
}

bool ParseGuideThresholds(const std::string& text, const std::string& path,
                          GuideThresholds* thresholds, std::string* error) {
  GuideThresholds parsed = *thresholds;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
      *error = where + "not a NAME=VALUE line";
      return false;
    }
    const std::string name = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    const GuideThresholdName* found = nullptr;
    for (const GuideThresholdName& n : kNames) {
      if (name == n.name) found = &n;
    }
    if (!found) {
      std::string names;
      for (const GuideThresholdName& n : kNames)
        names += std::string(names.empty() ? "" : ", ") + n.name;
      *error = where + "unknown threshold \"" + name + "\" (" + names + ")";
      return false;
    }
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    if (value.empty() || value.find_first_not_of("0123456789.") != std::string::npos ||
        *end != '\0' || !std::isfinite(v) || v <= 0 || v > 1000) {
      *error = where + name + ": \"" + value + "\" is not a number above 0 and up to 1000";
      return false;
    }
    parsed.*(found->field) = v;
  }
  *thresholds = parsed;
  return true;
}

}  // namespace touchtool
