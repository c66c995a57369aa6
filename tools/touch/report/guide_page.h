// The report page of a guided run: the device, the plan, the validators and the
// calibration, and per step its verdict with a plot.
#pragma once
#include <string>

#include "tools/touch/guide/guide_output.h"
#include "tools/touch/guide/guide_run.h"

namespace touchtool {

struct GuidePageInput {
  const GuideRun* run;
  const GuideSummary* summary;
  const SessionTouches* touches;
  const DeviceSpace* space;
  const Plan* plan;
  const GuideThresholds* thresholds;  // the circles of tolerance
  std::string deviceDescription;
};

// Plot ids: "plot-taps", "plot-intervals", and "plot-step-N" for each step with touches.
std::string GuidePage(const GuidePageInput& input);

// The intervals between consecutive frames, in ms.
std::vector<double> FrameIntervalsMs(const std::vector<std::int64_t>& frameTimesUs);

// "pass", "fail" or "n/a" in a span of its class.
std::string VerdictHtml(Verdict verdict);

}  // namespace touchtool
