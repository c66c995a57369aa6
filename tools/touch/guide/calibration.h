// The affine map from reported to target positions, fitted by least squares over the
// taps: as libinput's calibration matrix (applied to the reported position normalised to
// 0..1 it gives the target), with the axes it finds swapped or inverted named.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "tools/touch/guide/device_space.h"

namespace touchtool {

struct CalibrationPair {
  Point2 reported;  // fractions of the axes' ranges
  Point2 target;
};

struct Calibration {
  bool valid = false;                              // at least three taps not on one line
  std::array<double, 6> matrix{1, 0, 0, 0, 1, 0};  // a b c d e f
  bool swapXy = false, invertX = false, invertY = false;
  double residualMm = 0;  // RMS distance of the mapped taps from their targets
};

// `widthMm`, `heightMm`: the surface's size, for the residual.
Calibration FitCalibration(const std::vector<CalibrationPair>& pairs, double widthMm,
                           double heightMm);

// "a b c d e f", each number with 4 decimals at most and no trailing zeros.
std::string MatrixText(const Calibration& calibration);
// LIBINPUT_CALIBRATION_MATRIX="a b c d e f"
std::string LibinputLine(const Calibration& calibration);
// A udev rule that sets the matrix for the device of this name.
std::string UdevRule(const Calibration& calibration, const std::string& deviceName);
// The xinput command that sets X11's coordinate transformation matrix.
std::string XinputCommand(const Calibration& calibration, const std::string& deviceName);

}  // namespace touchtool
