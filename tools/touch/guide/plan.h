// A guide plan: the touches to ask for, one step a line, positions as fractions of the
// screen from 0 to 1, `#` starting a comment.
//   tap X Y                  one tap on a target
//   hold X Y SECONDS         one finger held still
//   line X1 Y1 X2 Y2         one finger drawn along the line
//   fingers N | fingers max  N fingers down together, then lifted (max: the device's
//                            slots, at most 10)
//   drumroll COUNT           two fingers tapping in turn, COUNT taps in all
#pragma once
#include <string>
#include <vector>

namespace touchtool {

enum class StepKind { kTap, kHold, kLine, kFingers, kDrumroll };

inline constexpr int kMaxFingers = 10;
inline constexpr double kMaxHoldSeconds = 60.0;
inline constexpr int kMaxDrumroll = 1000;

struct PlanStep {
  StepKind kind = StepKind::kTap;
  int line = 0;      // in the plan file, from 1
  std::string text;  // the line as written, comment and outer blanks removed
  double x = 0, y = 0, x2 = 0, y2 = 0;
  double seconds = 0;
  int count = 0;               // fingers, or the drumroll's taps
  bool deviceFingers = false;  // `fingers max`: count is set for the device at run time
};

struct Plan {
  std::string path;
  std::vector<PlanStep> steps;
};

const char* StepKindName(StepKind kind);  // "tap", "hold", ...

// False with one line "PATH:LINE: what is wrong". A plan without steps is an error.
bool ParsePlan(const std::string& text, const std::string& path, Plan* plan, std::string* error);

// The plan shipped with the tool (data/plans/default.plan, built in).
const char* DefaultPlanText();

// The finger counts of the plan made fit for a device with `slots` contacts at once
// (0: it declares none, then 10): `fingers max` becomes min(slots, 10) and a larger count
// is cut to it. Returns a note per step changed, "PATH:LINE: ...".
std::vector<std::string> FitPlanToDevice(Plan* plan, int slots);

}  // namespace touchtool
