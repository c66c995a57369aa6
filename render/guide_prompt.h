// The prompt of a guided validation's step, drawn over the live contacts at each paint
// (never on the Canvas, so the trails stay as the contacts made them): the step's
// targets or line where the screen fractions fall, and a line of text with the step,
// its instruction and its verdict, coloured by the verdict.
#pragma once
#include <cstdint>

#include "platform/base/types.h"
#include "platform/port/port_guide_prompt.h"

// Takes the prompt to draw from the next paint on; one of kind kNone takes it away.
void SetGuidePrompt(const plat::GuidePrompt& prompt);
bool GuidePromptShown();
// The prompt's brushes and font (GUI thread). False when one cannot be made (the prompt
// then draws what it can).
bool CreateGuidePromptDrawing();
void DestroyGuidePromptDrawing();
// Draws the prompt, if any, on `dc` (the main window's paint, client coordinates).
void DrawGuidePrompt(plat::Hdc dc);
// The prompt's colour for a verdict (0x00BBGGRR), for tests and the text.
plat::ColorRef GuidePromptColor(plat::GuideVerdict verdict);
// Where a point of the prompt falls, in the main window's client coordinates.
plat::Point GuidePromptClientPoint(const plat::GuidePromptPoint& point);
