/*
 * Turns one plan step into what the person is shown: an instruction, plus a target or a line in
 * fractions of the screen. MakePrompt only copies and words the step, with no state kept between
 * calls.
 */
#include "tools/touch/guide/guide_prompter.h"

#include "tools/touch/checks/check_group.h"

namespace touchtool {

GuidePrompt MakePrompt(const PlanStep& step, std::size_t index, std::size_t count) {
  GuidePrompt p;
  p.index = index;
  p.count = count;
  p.kind = step.kind;
  switch (step.kind) {
    case StepKind::kTap:
      p.targets = {{step.x, step.y}};
      p.instruction = "Tap the target once";
      break;
    case StepKind::kHold:
      p.targets = {{step.x, step.y}};
      p.instruction =
          "Hold one finger still on the target for " + FormatFigure(step.seconds, 1) + " seconds";
      break;
    // A line leaves targets empty and sets hasLine, which tells a view that from and to hold real
    // positions.
    case StepKind::kLine:
      p.hasLine = true;
      p.from = {step.x, step.y};
      p.to = {step.x2, step.y2};
      p.instruction = "Draw one finger along the line, from the dot to the arrow, at a steady pace";
      break;
    // Fingers and drumrolls may land anywhere, so they carry neither target nor line.
    case StepKind::kFingers:
      p.instruction = "Put " + std::to_string(step.count) +
                      (step.count == 1 ? " finger" : " fingers") + " down together, then lift them";
      break;
    case StepKind::kDrumroll:
      p.instruction =
          "Tap with two fingers in turn, " + std::to_string(step.count) + " taps in all";
      break;
  }
  return p;
}

}  // namespace touchtool
