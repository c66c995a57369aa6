// Fuzzes the guide's plan file: a refusal is one line naming the file and line; a plan
// taken has steps within the screen and the limits, and stays so when fitted to a device.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/touch/guide/plan.h"

namespace {

bool InScreen(double v) {
  return v >= 0 && v <= 1;
}

void CheckSteps(const touchtool::Plan& plan, std::size_t size) {
  if (plan.steps.empty()) std::abort();
  for (const touchtool::PlanStep& s : plan.steps) {
    if (s.line < 1 || s.text.size() > size) std::abort();
    if (!InScreen(s.x) || !InScreen(s.y) || !InScreen(s.x2) || !InScreen(s.y2)) std::abort();
    if (!(s.seconds >= 0 && s.seconds <= touchtool::kMaxHoldSeconds)) std::abort();
    if (s.count < 0) std::abort();
    if (s.kind == touchtool::StepKind::kFingers && !s.deviceFingers &&
        (s.count < 1 || s.count > touchtool::kMaxFingers))
      std::abort();
    if (s.kind == touchtool::StepKind::kDrumroll &&
        (s.count < 1 || s.count > touchtool::kMaxDrumroll))
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte is the device's slots for the fit.
  const int slots = data[0] % 16;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  touchtool::Plan plan;
  std::string error;
  if (!touchtool::ParsePlan(text, "fuzz", &plan, &error)) {
    if (error.rfind("fuzz:", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  CheckSteps(plan, size);
  for (const std::string& note : touchtool::FitPlanToDevice(&plan, slots)) {
    if (note.rfind("fuzz:", 0) != 0 || note.find('\n') != std::string::npos) std::abort();
  }
  CheckSteps(plan, size);
  for (const touchtool::PlanStep& s : plan.steps) {
    if (s.kind == touchtool::StepKind::kFingers &&
        (s.count < 1 || s.count > touchtool::kMaxFingers))
      std::abort();
  }
  return 0;
}
