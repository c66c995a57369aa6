/*
 * Turns the text of a plan into a list of steps, or into one error line that says where and what
 * is wrong. ParsePlan splits the text into lines and words, and ParseStep checks the words against
 * a table of step shapes and fills in the fields its kind uses. The parser knows nothing of the
 * device, so finger counts are settled only when FitPlanToDevice is run on the parsed plan.
 */
#include "tools/touch/guide/plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/base/number_text.h"

namespace touchtool {

namespace {

constexpr const char* kDefaultPlan =
    "# The default guide plan: taps on a 3x3 grid, a held finger at the centre and near a\n"
    "# corner, strokes from edge to edge, fingers together and a drumroll.\n"
    "tap 0.05 0.05\n"
    "tap 0.5 0.05\n"
    "tap 0.95 0.05\n"
    "tap 0.05 0.5\n"
    "tap 0.5 0.5\n"
    "tap 0.95 0.5\n"
    "tap 0.05 0.95\n"
    "tap 0.5 0.95\n"
    "tap 0.95 0.95\n"
    "hold 0.5 0.5 3\n"
    "hold 0.1 0.1 3\n"
    "line 0 0.25 1 0.25\n"
    "line 0 0.75 1 0.75\n"
    "line 0.25 0 0.25 1\n"
    "line 0.75 0 0.75 1\n"
    "line 0 0 1 1\n"
    "line 1 0 0 1\n"
    "fingers 2\n"
    "# as many as the device follows at once, at most 10\n"
    "fingers max\n"
    "drumroll 20\n";

// Plain decimals only ("0.5", "3", ".25"): no sign, exponent, hexadecimal, inf or nan.
bool ParseDecimal(const std::string& text, double minimum, double maximum, double* value) {
  // strtod alone would also take leading blanks, signs, "1e-1", "0x1" and "nan", so the characters
  // are screened first. The second test turns away "" and ".", which hold no digit.
  if (text.find_first_not_of("0123456789.") != std::string::npos ||
      text.find_first_of("0123456789") == std::string::npos)
    return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // "1.2.3" passes the screening, but strtod stops at the second point and the end test rejects
  // it. Digits beyond the range of a double come back infinite. On failure *value is left alone.
  if (end != text.c_str() + text.size() || !std::isfinite(v) || v < minimum || v > maximum)
    return false;
  *value = v;
  return true;
}

struct Shape {
  const char* name;
  StepKind kind;
  std::size_t arguments;
  const char* usage;
};

// The ranges in the usage texts are written out by hand and have to follow kMaxFingers and
// kMaxDrumroll when those change.
constexpr Shape kShapes[] = {
    {"tap", StepKind::kTap, 2, "tap X Y"},
    {"hold", StepKind::kHold, 3, "hold X Y SECONDS"},
    {"line", StepKind::kLine, 4, "line X1 Y1 X2 Y2"},
    {"fingers", StepKind::kFingers, 1, "fingers N (1 to 10, or max)"},
    {"drumroll", StepKind::kDrumroll, 1, "drumroll COUNT (2 to 1000)"},
};

// One step from the words of a line; false with what is wrong.
bool ParseStep(const std::vector<std::string>& words, PlanStep* step, std::string* error) {
  const Shape* shape = nullptr;
  for (const Shape& s : kShapes) {
    if (words[0] == s.name) shape = &s;
  }
  if (!shape) {
    *error = "unknown step \"" + words[0] + "\" (tap, hold, line, fingers or drumroll)";
    return false;
  }
  step->kind = shape->kind;
  // Once this passes, the words read below by index exist for the kind at hand. The subtraction
  // relies on words not being empty, which ParsePlan ensures by skipping blank lines.
  if (words.size() - 1 != shape->arguments) {
    *error = std::string(shape->name) + " takes " + std::to_string(shape->arguments) +
             (shape->arguments == 1 ? " value" : " values") + ": " + shape->usage;
    return false;
  }
  const auto fraction = [&](std::size_t i, double* v) {
    if (ParseDecimal(words[i], 0.0, 1.0, v)) return true;
    *error = "\"" + words[i] + "\" is not a fraction of the screen from 0 to 1: " + shape->usage;
    return false;
  };
  switch (shape->kind) {
    case StepKind::kTap:
      return fraction(1, &step->x) && fraction(2, &step->y);
    case StepKind::kHold:
      if (!fraction(1, &step->x) || !fraction(2, &step->y)) return false;
      if (!ParseDecimal(words[3], 0.1, kMaxHoldSeconds, &step->seconds)) {
        *error = "\"" + words[3] + "\" is not a time of 0.1 to 60 seconds: " + shape->usage;
        return false;
      }
      return true;
    case StepKind::kLine:
      if (!fraction(1, &step->x) || !fraction(2, &step->y) || !fraction(3, &step->x2) ||
          !fraction(4, &step->y2))
        return false;
      if (step->x == step->x2 && step->y == step->y2) {
        *error = "a line needs two different ends: " + std::string(shape->usage);
        return false;
      }
      return true;
    case StepKind::kFingers: {
      if (words[1] == "max") {
        step->deviceFingers = true;
        // Provisional: the upper bound stands until FitPlanToDevice sees deviceFingers and puts in
        // the device's own count.
        step->count = kMaxFingers;
        return true;
      }
      std::uint64_t n = 0;
      if (!plat::ParseUnsignedNumber(words[1], kMaxFingers, &n) || n < 1) {
        *error = "\"" + words[1] + "\" is not a number of fingers: " + shape->usage;
        return false;
      }
      step->count = static_cast<int>(n);
      return true;
    }
    case StepKind::kDrumroll: {
      std::uint64_t n = 0;
      if (!plat::ParseUnsignedNumber(words[1], kMaxDrumroll, &n) || n < 2) {
        *error = "\"" + words[1] + "\" is not a number of taps: " + shape->usage;
        return false;
      }
      step->count = static_cast<int>(n);
      return true;
    }
  }
  return false;
}

}  // namespace

const char* StepKindName(StepKind kind) {
  switch (kind) {
    case StepKind::kTap:
      return "tap";
    case StepKind::kHold:
      return "hold";
    case StepKind::kLine:
      return "line";
    case StepKind::kFingers:
      return "fingers";
    case StepKind::kDrumroll:
      return "drumroll";
  }
  return "?";
}

bool ParsePlan(const std::string& text, const std::string& path, Plan* plan, std::string* error) {
  // Built aside and moved out only at the end, so a failed parse leaves the caller's plan as it
  // was.
  Plan parsed;
  parsed.path = path;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    // Tested before the comment is cut off, so a NUL after a # is an error too.
    if (line.find('\0') != std::string::npos) {
      *error = where + "a NUL byte: not a text file";
      return false;
    }
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::vector<std::string> words;
    // Splitting at white space also drops the carriage return of a CRLF line end.
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) continue;
    PlanStep step;
    step.line = number;
    // The words are joined by single blanks: "tap 0.5   0.5 # middle" gives "tap 0.5 0.5".
    for (std::size_t i = 0; i < words.size(); ++i) step.text += (i ? " " : "") + words[i];
    if (!ParseStep(words, &step, error)) {
      *error = where + *error;
      return false;
    }
    parsed.steps.push_back(step);
  }
  if (parsed.steps.empty()) {
    *error = path + ": the plan has no steps";
    return false;
  }
  *plan = std::move(parsed);
  return true;
}

const char* DefaultPlanText() {
  return kDefaultPlan;
}

std::vector<std::string> FitPlanToDevice(Plan* plan, int slots) {
  // With 5 slots this is 5, with 16 it is 10, and with 0 it is 10.
  const int most = slots > 0 ? std::min(slots, kMaxFingers) : kMaxFingers;
  std::vector<std::string> notes;
  for (std::size_t i = 0; i < plan->steps.size(); ++i) {
    PlanStep& step = plan->steps[i];
    if (step.kind != StepKind::kFingers) continue;
    const std::string name = plan->path + ":" + std::to_string(step.line) + ": ";
    // A second run with the same slots changes no count: this branch sets the same number and
    // repeats its note, while a count already cut no longer exceeds the limit and adds none.
    if (step.deviceFingers) {
      step.count = most;
      notes.push_back(name + "fingers max means " + std::to_string(most) + " on this device");
    } else if (step.count > most) {
      notes.push_back(name + "fingers " + std::to_string(step.count) + " cut to the device's " +
                      std::to_string(most));
      step.count = most;
    }
  }
  return notes;
}

}  // namespace touchtool
