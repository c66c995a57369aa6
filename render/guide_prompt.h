// The prompt of a guided validation's step, drawn over the live contacts at each paint
// (never on the Canvas, so the trails stay as the contacts made them): the step's
// targets or line where the screen fractions fall, and a line of text with the step,
// its instruction and its verdict, coloured by the verdict.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"
#include "platform/port/port_guide_prompt.h"

struct RenderState;

constexpr std::size_t kGuideVerdicts = 5;
constexpr std::size_t kGuideLineChars = 320;

// The prompt shown and its drawing objects (part of the RenderState).
struct GuidePromptRecord {
  bool shown = false;
  plat::GuidePrompt prompt;
  plat::Hgdiobj brushes[kGuideVerdicts] = {};
  plat::Hgdiobj font = plat::kNoHandle;
};

// Takes the prompt to draw from the next paint on; one of kind kNone takes it away.
void SetGuidePrompt(RenderState& state, const plat::GuidePrompt& prompt);
// The prompt's brushes and font (GUI thread), made once. False when one cannot be made
// (the prompt then draws what it can).
bool CreateGuidePromptDrawing(RenderState& state);
void DestroyGuidePromptDrawing(RenderState& state);
// Draws the prompt, if any, on `dc` (the main window's paint, client coordinates).
void DrawGuidePrompt(plat::Hdc dc, const RenderState& state);
// The prompt's colour for a verdict (0x00BBGGRR).
plat::ColorRef GuidePromptColor(plat::GuideVerdict verdict);
// Where a point of the prompt falls, in the main window's client coordinates.
plat::Point GuidePromptClientPoint(const RenderState& state, const plat::GuidePromptPoint& point);
