// The limits the guide's validators judge against, and the threshold file that overrides
// them (threshold_file.h).
#pragma once
#include <span>
#include <string>

#include "tools/touch/checks/threshold_file.h"

namespace touchtool {

struct GuideThresholds {
  double accuracyMm = 2.0;      // a tap's offset from its target
  double jitterMm = 1.0;        // a held finger's RMS distance from its mean
  double driftMm = 1.0;         // a held finger's move from its first to its last second
  double strokeJitterMm = 1.0;  // a stroke's distance from its line over 10 mm of travel
  double linearityMm = 1.5;     // a stroke's largest distance from its fitted line
  double spacingRatio = 1.8;    // a gap between reports against its neighbours' gaps
  double reversedMm = 0.5;      // the longest step backwards along a stroke
  double edgeReachMm = 3.0;     // how far from an edge the strokes stayed at best
};

// Each name with its field and range (above 0, up to 1000), for the file and for the
// documentation.
std::span<const ThresholdField<GuideThresholds>> GuideThresholdFields();

// Applies the file's lines over `thresholds`; false with "PATH:LINE: what is wrong".
bool ParseGuideThresholds(const std::string& text, const std::string& path,
                          GuideThresholds* thresholds, std::string* error);

}  // namespace touchtool
