/*
 * Turns a finished guided run into text for a terminal and into JSON for programs. GuideTable
 * copies the validators into a CheckReport so that ChecksTable can lay them out, while
 * CalibrationText and GuideJson build their strings directly. The functions only format: verdicts
 * and figures come ready-made in the GuideRun, and the device, plan path and totals in the
 * GuideSummary.
 */
#include "tools/touch/guide/guide_output.h"

#include <cmath>

#include "tools/touch/checks/check_group.h"
#include "tools/touch/checks/check_report.h"

namespace touchtool {

namespace {

std::string Json(double v) {
  // JSON has no infinity or NaN, so such a figure becomes null.
  return std::isfinite(v) ? FormatFigure(v, 4) : "null";
}
std::string Json(const std::optional<double>& v) {
  return v ? Json(*v) : "null";
}
// Without this overload a bool would convert to double and print as a number.
std::string Json(bool v) {
  return v ? "true" : "false";
}

// A fault count is a whole number shown without a unit; other figures get two decimals and their
// unit. An absent figure, as of a validator that had nothing to measure, shows as "-".
std::string Figure(const std::optional<double>& v, const std::string& unit) {
  if (!v) return "-";
  return FormatFigure(*v, unit == "faults" ? 0 : 2) + (unit == "faults" ? "" : " " + unit);
}

std::string AxesText(const Calibration& c) {
  std::string axes;
  if (c.swapXy) axes = "X and Y swapped";
  if (c.invertX) axes += std::string(axes.empty() ? "" : ", ") + "X inverted";
  if (c.invertY) axes += std::string(axes.empty() ? "" : ", ") + "Y inverted";
  return axes.empty() ? "axes as reported" : axes;
}

}  // namespace

std::string GuideTable(const GuideRun& run, const GuideSummary& summary) {
  CheckReport report;
  report.device = summary.device;
  report.kind = "guided by " + summary.planPath;
  // The protocol field carries the text on how millimetres were found, since a guided run has that
  // to report here.
  report.protocol = run.units;
  report.frames = summary.frames;
  report.contacts = summary.contacts;
  report.durationUs = summary.durationUs;
  for (const ValidatorResult& v : run.validators) {
    CheckResult c;
    c.name = v.name;
    c.verdict = v.verdict;
    c.figure = v.figure;
    c.threshold = v.threshold;
    c.figureText = Figure(v.figure, v.unit);
    c.thresholdText = Figure(v.threshold, v.unit);
    c.note = v.detail;
    report.checks.push_back(c);
  }
  return ChecksTable(report);
}

std::string CalibrationText(const Calibration& c, const std::string& deviceName) {
  if (!c.valid) return "calibration: needs three taps or more, not all on one line\n";
  return "calibration: " + AxesText(c) + "; residual " + FormatFigure(c.residualMm, 2) +
         " mm after the fit\n" + LibinputLine(c) + "\n" + UdevRule(c, deviceName) +
         "X11: " + XinputCommand(c, deviceName) + "\n";
}

std::string GuideJson(const GuideRun& run, const GuideSummary& summary) {
  std::string j = "{\"device\": {\"name\": " + JsonString(summary.device.name) + "}, ";
  j +=
      "\"plan\": " + JsonString(summary.planPath) + ", \"units\": " + JsonString(run.units) + ",\n";
  j += " \"notes\": [";
  for (std::size_t i = 0; i < run.notes.size(); ++i)
    j += (i ? ", " : "") + JsonString(run.notes[i]);
  j += "],\n \"validators\": [";
  for (std::size_t i = 0; i < run.validators.size(); ++i) {
    const ValidatorResult& v = run.validators[i];
    j += std::string(i ? "," : "") + "\n  {\"name\": " + JsonString(v.name) +
         ", \"verdict\": " + JsonString(VerdictName(v.verdict)) +
         ", \"figure\": " + Json(v.figure) + ", \"threshold\": " + Json(v.threshold) +
         ", \"unit\": " + JsonString(v.unit) + ", \"detail\": " + JsonString(v.detail) + "}";
  }
  const Calibration& c = run.calibration;
  j += "],\n \"calibration\": ";
  // An invalid fit is written as null, so a reader cannot take its matrix for a measured one.
  if (!c.valid) {
    j += "null";
  } else {
    j += "{\"matrix\": [";
    for (std::size_t i = 0; i < c.matrix.size(); ++i) j += (i ? ", " : "") + Json(c.matrix[i]);
    j += "], \"swap_xy\": " + Json(c.swapXy) + ", \"invert_x\": " + Json(c.invertX) +
         ", \"invert_y\": " + Json(c.invertY) + ", \"residual_mm\": " + Json(c.residualMm) + "}";
  }
  j += ",\n \"steps\": [";
  for (std::size_t i = 0; i < run.steps.size(); ++i) {
    const StepResult& s = run.steps[i];
    // The order matters: ValidatePlan leaves the verdict of an unreached step unset and gives an
    // unmatched one kFail, so both are named before the step's own verdict is used.
    const char* verdict = !s.reached   ? "not reached"
                          : !s.matched ? "no matching touches"
                                       : VerdictName(s.verdict);
    j += std::string(i ? "," : "") + "\n  {\"index\": " + std::to_string(s.index) +
         ", \"plan_line\": " + JsonString(s.step.text) +
         ", \"line\": " + std::to_string(s.step.line) +
         ", \"kind\": " + JsonString(StepKindName(s.step.kind)) +
         ", \"verdict\": " + JsonString(verdict) + ", \"summary\": " + JsonString(s.summary) + "}";
  }
  return j + "]}\n";
}

}  // namespace touchtool
