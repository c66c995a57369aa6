#include "tools/touch/guide/calibration.h"

#include <cmath>
#include <cstdio>

namespace touchtool {

namespace {

// Solves the 3x3 system m·s = r by Gaussian elimination; false when singular.
bool Solve3(double m[3][3], double r[3], double s[3]) {
  for (int col = 0; col < 3; ++col) {
    int pivot = col;
    for (int row = col + 1; row < 3; ++row) {
      if (std::fabs(m[row][col]) > std::fabs(m[pivot][col])) pivot = row;
    }
    if (std::fabs(m[pivot][col]) < 1e-12) return false;
    for (int k = 0; k < 3; ++k) std::swap(m[col][k], m[pivot][k]);
    std::swap(r[col], r[pivot]);
    for (int row = 0; row < 3; ++row) {
      if (row == col) continue;
      const double f = m[row][col] / m[col][col];
      for (int k = 0; k < 3; ++k) m[row][k] -= f * m[col][k];
      r[row] -= f * r[col];
    }
  }
  for (int i = 0; i < 3; ++i) s[i] = r[i] / m[i][i];
  return true;
}

std::string Number(double v) {
  if (std::fabs(v) < 5e-5) v = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// The name as a udev match: quotes and glob characters become '?', which matches them.
std::string UdevPattern(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    out += (c == '"' || c == '\\' || c == '*' || c == '?' || c == '[' || c == ']' || c == '|' ||
            c < 0x20 || c == 0x7F)
               ? '?'
               : static_cast<char>(c);
  }
  return out;
}

// The name in single quotes for a shell.
std::string ShellQuoted(const std::string& name) {
  std::string out = "'";
  for (char c : name) {
    if (c == '\'') {
      out += "'\\''";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      out += '?';
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

Calibration FitCalibration(const std::vector<CalibrationPair>& pairs, double widthMm,
                           double heightMm) {
  Calibration c;
  if (pairs.size() < 3) return c;
  // Normal equations of target = [u v 1]·coefficients, one system per target axis.
  double ata[3][3] = {};
  double atx[3] = {}, aty[3] = {};
  for (const CalibrationPair& p : pairs) {
    const double row[3] = {p.reported.x, p.reported.y, 1.0};
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) ata[i][k] += row[i] * row[k];
      atx[i] += row[i] * p.target.x;
      aty[i] += row[i] * p.target.y;
    }
  }
  double m1[3][3], m2[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) m1[i][k] = m2[i][k] = ata[i][k];
  }
  double sx[3], sy[3];
  if (!Solve3(m1, atx, sx) || !Solve3(m2, aty, sy)) return c;
  c.valid = true;
  c.matrix = {sx[0], sx[1], sx[2], sy[0], sy[1], sy[2]};
  // Swapped: each target axis follows the other reported axis more than its own.
  c.swapXy = std::fabs(sx[1]) > std::fabs(sx[0]) && std::fabs(sy[0]) > std::fabs(sy[1]);
  const double xGain = c.swapXy ? sx[1] : sx[0];
  const double yGain = c.swapXy ? sy[0] : sy[1];
  c.invertX = xGain < 0;
  c.invertY = yGain < 0;
  double sum = 0;
  for (const CalibrationPair& p : pairs) {
    const double mx = sx[0] * p.reported.x + sx[1] * p.reported.y + sx[2];
    const double my = sy[0] * p.reported.x + sy[1] * p.reported.y + sy[2];
    const double dx = (mx - p.target.x) * widthMm, dy = (my - p.target.y) * heightMm;
    sum += dx * dx + dy * dy;
  }
  c.residualMm = std::sqrt(sum / static_cast<double>(pairs.size()));
  return c;
}

std::string MatrixText(const Calibration& c) {
  std::string s;
  for (std::size_t i = 0; i < c.matrix.size(); ++i) s += (i ? " " : "") + Number(c.matrix[i]);
  return s;
}

std::string LibinputLine(const Calibration& c) {
  return "LIBINPUT_CALIBRATION_MATRIX=\"" + MatrixText(c) + "\"";
}

std::string UdevRule(const Calibration& c, const std::string& deviceName) {
  return "# The calibration of this touch screen for libinput. Install as\n"
         "# /etc/udev/rules.d/99-touch-calibration.rules, then run\n"
         "# udevadm trigger --subsystem-match=input\n"
         "ACTION==\"add|change\", SUBSYSTEM==\"input\", KERNEL==\"event[0-9]*\", ATTRS{name}==\"" +
         UdevPattern(deviceName) + "\", ENV{LIBINPUT_CALIBRATION_MATRIX}=\"" + MatrixText(c) +
         "\"\n";
}

std::string XinputCommand(const Calibration& c, const std::string& deviceName) {
  return "xinput set-prop " + ShellQuoted(deviceName) + " 'Coordinate Transformation Matrix' " +
         MatrixText(c) + " 0 0 1";
}

}  // namespace touchtool
