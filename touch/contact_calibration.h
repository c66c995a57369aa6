// A calibration of the live contacts, as libinput applies one: the 2x3 matrix
// (a b c / d e f) maps a position normalised to 0..1 of the screen to the calibrated
// one, x' = a x + b y + c, y' = d x + e y + f. `orvalisview --calibration` draws the live
// contacts where a candidate matrix puts them, before it goes into a udev rule.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/types.h"

struct ContactCalibration {
  bool on = false;
  double m[6] = {1, 0, 0, 0, 1, 0};
  std::int32_t screenWidth = 0;  // the screen the positions are normalised to
  std::int32_t screenHeight = 0;
};

// Six numbers separated by blanks, or a text that holds them as
// LIBINPUT_CALIBRATION_MATRIX="a b c d e f" (a udev rule, a line of a report). Each a
// finite decimal number. False with the value at fault in *error.
bool ParseContactCalibration(std::string_view text, ContactCalibration* calibration,
                             std::string* error);
// `point` (screen pixels) where `calibration` puts it on its screen.
plat::Point CalibratePoint(const ContactCalibration& calibration, plat::Point point);
