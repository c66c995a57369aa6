/*
 * Reads the command-line options that select driver checks or change how they are judged, and
 * collects them in a CheckControls. Check names are looked up in the registry while parsing, so a
 * misspelt one stops the command before any source is read.
 */
#include "tools/touch/checks/check_controls.h"

#include "tools/touch/checks/check_registry.h"

namespace touchtool {

namespace {

bool SplitNames(const std::string& option, const std::string& value,
                std::vector<std::string>* names, std::string* error) {
  // In "size-zero,btn-touch" the first comma is at 9, so the next name begins at 10. An empty
  // piece, as after a trailing comma, is refused like an unknown name.
  std::size_t begin = 0;
  for (;;) {
    const std::size_t comma = value.find(',', begin);
    const std::string name =
        value.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
    if (!FindCheck(name)) {
      *error = option + ": no check named '" + name.substr(0, 64) + "'";
      return false;
    }
    names->push_back(name);
    if (comma == std::string::npos) return true;
    begin = comma + 1;
  }
}

}  // namespace

bool IsCheckControl(const std::string& option, bool* takesValue) {
  *takesValue = option != "--strict";
  return option == "--strict" || option == "--skip" || option == "--only" ||
         option == "--thresholds";
}

bool ParseCheckControl(const std::string& option, const std::string& value, CheckControls* controls,
                       bool* taken, std::string* error) {
  bool takesValue = false;
  *taken = IsCheckControl(option, &takesValue);
  // True with *taken false means the option belongs to someone else, so callers must look at both.
  if (!*taken) return true;
  if (option == "--strict") {
    controls->strict = true;
    return true;
  }
  if (option == "--thresholds") {
    if (value.empty()) {
      *error = "--thresholds: a file name is needed";
      return false;
    }
    controls->thresholdsPath = value;
    return true;
  }
  // Names are appended, so repeating --skip adds to the list.
  std::vector<std::string>* names = option == "--skip" ? &controls->skip : &controls->only;
  if (!SplitNames(option, value, names, error)) return false;
  // Tested after each list option, so the clash is found in either order.
  if (!controls->skip.empty() && !controls->only.empty()) {
    *error = "--skip and --only go one at a time";
    return false;
  }
  return true;
}

}  // namespace touchtool
