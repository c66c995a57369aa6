/*
 * Holds the table that ties each limit's name in a threshold file to its field, range and
 * description, and hands that one table both to the file reader and to callers that list the
 * limits, so a row added to it serves both.
 */
#include "tools/touch/guide/thresholds.h"

namespace touchtool {

namespace {

using G = GuideThresholds;

// Every limit is a length or a ratio: above 0, and no sounder figure beyond 1000.
constexpr ThresholdField<G> kFields[] = {
    {"accuracy_mm", &G::accuracyMm, 0, 1000, "largest offset of a tap from its target", true},
    {"jitter_mm", &G::jitterMm, 0, 1000, "RMS distance of a held finger from its mean", true},
    {"drift_mm", &G::driftMm, 0, 1000, "move of a held finger from its first to its last second",
     true},
    {"stroke_jitter_mm", &G::strokeJitterMm, 0, 1000,
     "distance of a stroke from its line over each 10 mm of travel", true},
    {"linearity_mm", &G::linearityMm, 0, 1000, "largest distance of a stroke from its fitted line",
     true},
    {"spacing_ratio", &G::spacingRatio, 0, 1000,
     "gap between two reports against the gaps around it", true},
    {"reversed_mm", &G::reversedMm, 0, 1000, "longest step backwards along a stroke", true},
    {"edge_reach_mm", &G::edgeReachMm, 0, 1000, "closest the strokes got to each edge", true},
};

}  // namespace

std::span<const ThresholdField<GuideThresholds>> GuideThresholdFields() {
  // The span refers to the table itself, which has static storage, so it stays valid for the whole
  // run.
  return kFields;
}

bool ParseGuideThresholds(const std::string& text, const std::string& path,
                          GuideThresholds* thresholds, std::string* error) {
  return ReadThresholdFile<GuideThresholds>(text, path, kFields, thresholds, error);
}

}  // namespace touchtool
