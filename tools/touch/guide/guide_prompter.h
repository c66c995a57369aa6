// What a guided run shows the person touching the screen: each step's prompt (its
// targets or line in fractions of the screen and a short instruction) and its verdict
// once it ends. A view that draws prompts implements it; offline runs use the no-op.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "tools/touch/checks/check_result.h"
#include "tools/touch/guide/device_space.h"
#include "tools/touch/guide/plan.h"

namespace touchtool {

struct GuidePrompt {
  std::size_t index = 0;  // from 1
  std::size_t count = 0;  // steps in the plan
  StepKind kind = StepKind::kTap;
  std::vector<Point2> targets;  // fractions of the screen: a tap's or a hold's target
  bool hasLine = false;
  Point2 from, to;  // the line to follow
  std::string instruction;
};

class GuidePrompter {
 public:
  virtual ~GuidePrompter() = default;
  virtual void ShowStep(const GuidePrompt& prompt) = 0;
  virtual void ShowVerdict(std::size_t index, Verdict verdict, const std::string& summary) = 0;
};

// For a recording, or a run without a view.
class OfflinePrompter : public GuidePrompter {
 public:
  void ShowStep(const GuidePrompt&) override {}
  void ShowVerdict(std::size_t, Verdict, const std::string&) override {}
};

// The prompt for step `index` (from 1) of a plan of `count` steps.
GuidePrompt MakePrompt(const PlanStep& step, std::size_t index, std::size_t count);

}  // namespace touchtool
