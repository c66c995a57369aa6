// What the command line says of the driver checks beyond their source: which to run
// (--only, --skip), whether a warning fails (--strict), and the thresholds (--thresholds
// FILE, --min-rate). Kept together so that option tables can take them as they are.
#pragma once
#include <string>
#include <vector>

namespace touchtool {

struct CheckControls {
  bool strict = false;
  std::vector<std::string> skip, only;  // check names
  std::string thresholdsPath;
  bool minRateGiven = false;  // --min-rate given: it wins over the file's min-rate
};

// One of --strict, --skip, --only, --thresholds with its value (ignored for --strict).
// *taken false for another option; false with the reason for a bad value (an unknown
// check name, both --skip and --only).
bool ParseCheckControl(const std::string& option, const std::string& value, CheckControls* controls,
                       bool* taken, std::string* error);

// Whether `option` is one of them, and whether it takes a value.
bool IsCheckControl(const std::string& option, bool* takesValue);

}  // namespace touchtool
