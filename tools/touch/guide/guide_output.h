// A guided run for people and programs: the table of validators (as `check` prints its
// checks), the calibration in the forms libinput, udev and X11 take, and the JSON.
#pragma once
#include <string>

#include "tools/touch/guide/guide_run.h"

namespace touchtool {

struct GuideSummary {
  DeviceInfo device;
  std::string planPath;
  std::uint64_t frames = 0;
  std::uint32_t contacts = 0;
  std::int64_t durationUs = 0;
};

std::string GuideTable(const GuideRun& run, const GuideSummary& summary);
// What the taps say of the axes, the matrix, the udev rule and the xinput command.
std::string CalibrationText(const Calibration& calibration, const std::string& deviceName);
// {"device", "plan", "units", "validators", "calibration", "steps"}
std::string GuideJson(const GuideRun& run, const GuideSummary& summary);

}  // namespace touchtool
