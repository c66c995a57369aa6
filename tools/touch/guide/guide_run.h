// A plan validated against the touches of a session: each step takes the touches that
// follow, in order, until its rule is met, and is measured in millimetres; the
// validators judge the figures of all steps, and the taps give the calibration.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/touch/checks/check_result.h"
#include "tools/touch/guide/calibration.h"
#include "tools/touch/guide/device_space.h"
#include "tools/touch/guide/plan.h"
#include "tools/touch/guide/session_touches.h"
#include "tools/touch/guide/thresholds.h"

namespace touchtool {

struct TapFigures {
  Point2 targetMm, reportedMm;
  double offsetMm = 0;
  bool centre = false;  // the target lies in the middle half of both axes
};

struct HoldFigures {
  Point2 meanMm;
  double maxMm = 0, rmsMm = 0, driftMm = 0, seconds = 0;
};

struct LineFigures {
  Point2 startMm, endMm;  // the prompted line
  double fitMaxMm = 0, fitRmsMm = 0;
  double promptMaxMm = 0, promptRmsMm = 0;
  double jitterMm = 0;  // the largest over each 10 mm of travel
  double spacingRatio = 0, largestGapMm = 0;
  double reversedMm = 0;
  double travelMm = 0;
};

struct ContactFigures {
  int expected = 0;  // fingers, or the drumroll's taps
  int seen = 0;      // contacts taken
  int peak = 0;      // the most down at once
  int faults = 0;
  std::string detail;
};

struct StepResult {
  std::size_t index = 0;  // from 1
  PlanStep step;
  bool reached = true;  // false: an earlier step ran out of touches
  bool matched = false;
  Verdict verdict = Verdict::kNotApplicable;
  std::string summary;                // the figures in words, or why it failed
  std::vector<std::size_t> contacts;  // indices in SessionTouches::contacts()
  std::size_t skipped = 0;            // touches passed over before its rule was met
  TapFigures tap;
  HoldFigures hold;
  LineFigures line;
  ContactFigures count;
};

struct ValidatorResult {
  std::string name;
  Verdict verdict = Verdict::kNotApplicable;
  std::optional<double> figure, threshold;
  std::string unit;
  std::string detail;
};

struct GuideRun {
  std::vector<StepResult> steps;
  std::vector<ValidatorResult> validators;
  Calibration calibration;
  std::vector<std::string> notes;  // the plan fitted to the device
  std::string units;               // how the millimetres were found
  // 0 when every step passed, 3 when one failed or found no touches.
  int ExitCode() const;
};

// The plan's finger counts fitted to the contacts the device follows at once; the notes
// say what changed.
std::vector<std::string> FitPlanToTouches(Plan* plan, const SessionTouches& touches);

// `plan` is fitted to the device first (FitPlanToTouches). `onStep` (may be null) hears each step
// as it ends, in order, and the first step that finds no touches ends the run.
using StepListener = void (*)(const StepResult& step, void* context);
GuideRun ValidatePlan(Plan plan, const SessionTouches& touches, const DeviceSpace& space,
                      const GuideThresholds& thresholds, StepListener onStep = nullptr,
                      void* context = nullptr);

// "step N (TEXT): pass: FIGURES" or "step N: no matching touches".
std::string StepLine(const StepResult& step);

}  // namespace touchtool
