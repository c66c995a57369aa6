/*
 * Draws the current step of a guided validation: marks at its points and one line of text under
 * the header strip. SetGuidePrompt only stores the prompt in the RenderState; DrawGuidePrompt
 * reads it at a paint, so a change shows once a paint follows. CreateGuidePromptDrawing makes the
 * brushes and the font beforehand, one brush per verdict at the index of the verdict's value.
 * GuidePromptColor supplies both the brush colours and the text colour, so marks and text agree.
 */
#include "render/guide_prompt.h"

#include <cmath>

#include "platform/base/text.h"
#include "platform/draw/draw.h"
#include "platform/window/window.h"
#include "render/fill_shapes.h"
#include "render/live_contacts_draw.h"
#include "render/render_state.h"

namespace {

constexpr std::int32_t kTargetRadius = 24;
constexpr std::int32_t kTargetSides = 24;
// Half of kTargetRadius, so the cross reaches the inner ring, whose radius is 24 / 2 = 12.
constexpr std::int32_t kTargetCrossHalf = 12;
constexpr std::int32_t kLineThickness = 3;
constexpr std::int32_t kEndRadius = 8;
constexpr std::int32_t kFontPixels = 18;
constexpr std::int32_t kTextHeight = 26;
constexpr std::int32_t kTextMargin = 8;
constexpr plat::ColorRef kTextBack = 0xFFFFFF;

// Without a default label a compiler can warn when a new kind is not handled; kNone and unknown
// values give an empty name.
const char16_t* KindName(plat::GuideStepKind kind) {
  switch (kind) {
    case plat::GuideStepKind::kTap:
      return u"tap";
    case plat::GuideStepKind::kHold:
      return u"hold";
    case plat::GuideStepKind::kLine:
      return u"line";
    case plat::GuideStepKind::kFingers:
      return u"fingers";
    case plat::GuideStepKind::kDrumroll:
      return u"drumroll";
    case plat::GuideStepKind::kNone:
      break;
  }
  return u"";
}

// The two leading spaces belong to the suffix, so a pending step ends right after its instruction.
const char16_t* VerdictText(plat::GuideVerdict verdict) {
  switch (verdict) {
    case plat::GuideVerdict::kPass:
      return u"  [pass]";
    case plat::GuideVerdict::kWarn:
      return u"  [warn]";
    case plat::GuideVerdict::kFail:
      return u"  [FAIL]";
    case plat::GuideVerdict::kNotApplicable:
      return u"  [n/a]";
    case plat::GuideVerdict::kPending:
      break;
  }
  return u"";
}

void DrawTarget(plat::Hdc dc, plat::Hgdiobj brush, plat::Point at) {
  FillEllipseOutline(dc, brush, at.x, at.y, kTargetRadius, kTargetRadius, kTargetSides);
  FillEllipseOutline(dc, brush, at.x, at.y, kTargetRadius / 2, kTargetRadius / 2, kTargetSides);
  FillCross(dc, brush, at.x, at.y, kTargetCrossHalf, 1);
}

// The ring marks the start and the cross the end, which shows the direction to draw in.
void DrawLineStep(plat::Hdc dc, plat::Hgdiobj brush, plat::Point from, plat::Point to) {
  FillLine(dc, brush, from.x, from.y, to.x, to.y, kLineThickness);
  FillEllipseOutline(dc, brush, from.x, from.y, kEndRadius, kEndRadius, kTargetSides);
  FillCross(dc, brush, to.x, to.y, kEndRadius, kLineThickness);
}

void DrawPromptText(plat::Hdc dc, const RenderState& state, plat::ColorRef color) {
  const GuidePromptRecord& guide = state.guidePrompt;
  const plat::GuidePrompt& p = guide.prompt;
  char16_t line[kGuideLineChars];  // on the stack: a paint allocates nothing
  // Step 2 of 7, a passed tap with the text "Touch the target", reads "Step 2 of 7 (tap): Touch
  // the target  [pass]". The braces in int{} reject a narrowing conversion, and %d needs exactly
  // an int.
  plat::StrPrintf(line, kGuideLineChars, u"Step %d of %d (%s): %s%s", int{p.step}, int{p.count},
                  KindName(p.kind), p.text, VerdictText(p.verdict));
  plat::Rect box{kTextMargin, kHeaderStripHeight + kTextMargin, state.screen.width - kTextMargin,
                 kHeaderStripHeight + kTextMargin + kTextHeight};
  // Without a font the text is drawn in whichever font the context has, and there is nothing to
  // put back afterwards.
  const plat::Hgdiobj keptFont =
      guide.font != plat::kNoHandle ? plat::SelectObject(dc, guide.font) : plat::kNoHandle;
  const plat::ColorRef keptText = plat::SetTextColor(dc, color);
  const plat::ColorRef keptBack = plat::SetBkColor(dc, kTextBack);
  plat::DrawText(dc, line, -1, &box, plat::kDtCenter | plat::kDtVCenter | plat::kDtSingleLine);
  // The context belongs to the caller's paint, so colours and font are returned as they were
  // found.
  plat::SetBkColor(dc, keptBack);
  plat::SetTextColor(dc, keptText);
  if (keptFont != plat::kNoHandle) plat::SelectObject(dc, keptFont);
}

}  // namespace

// The brushes take their colours from here when they are made. Pending and unknown verdicts share
// the last colour.
plat::ColorRef GuidePromptColor(plat::GuideVerdict verdict) {
  switch (verdict) {
    case plat::GuideVerdict::kPass:
      return plat::Rgb(0x00, 0xA0, 0x00);
    case plat::GuideVerdict::kWarn:
      return plat::Rgb(0xFF, 0x80, 0x00);
    case plat::GuideVerdict::kFail:
      return plat::Rgb(0xE0, 0x00, 0x00);
    case plat::GuideVerdict::kNotApplicable:
      return plat::Rgb(0x80, 0x80, 0x80);
    case plat::GuideVerdict::kPending:
      break;
  }
  return plat::Rgb(0xC0, 0x00, 0xC0);
}

void SetGuidePrompt(RenderState& state, const plat::GuidePrompt& prompt) {
  // A prompt of kind kNone is stored too; only this flag decides whether anything is drawn.
  state.guidePrompt.shown = prompt.kind != plat::GuideStepKind::kNone;
  state.guidePrompt.prompt = prompt;
}

// Only empty entries are filled, so another call keeps what exists and retries what failed before.
bool CreateGuidePromptDrawing(RenderState& state) {
  GuidePromptRecord& guide = state.guidePrompt;
  bool made = true;
  for (std::size_t i = 0; i < kGuideVerdicts; ++i) {
    if (guide.brushes[i] == plat::kNoHandle)
      guide.brushes[i] =
          plat::CreateSolidBrush(GuidePromptColor(static_cast<plat::GuideVerdict>(i)));
    // The loop goes on after a failure, so the other verdicts still get their brushes.
    made = made && guide.brushes[i] != plat::kNoHandle;
  }
  if (guide.font == plat::kNoHandle) {
    plat::LogFont font{};
    plat::GetObject(plat::GetStockObject(plat::kStockSystemFont), sizeof(font), &font);
    // A fixed pixel height, not scaled by the screen's resolution as the display fonts are; it
    // must fit in kTextHeight.
    font.height = -kFontPixels;
    guide.font = plat::CreateFontIndirect(&font);
  }
  return made && guide.font != plat::kNoHandle;
}

void DestroyGuidePromptDrawing(RenderState& state) {
  GuidePromptRecord& guide = state.guidePrompt;
  for (plat::Hgdiobj& brush : guide.brushes) {
    if (brush != plat::kNoHandle) plat::DeleteObject(brush);
    brush = plat::kNoHandle;
  }
  if (guide.font != plat::kNoHandle) plat::DeleteObject(guide.font);
  // Besides emptying the font handle this resets shown, so a later paint draws no prompt.
  guide = GuidePromptRecord{};
}

plat::Point GuidePromptClientPoint(const RenderState& state, const plat::GuidePromptPoint& point) {
  // Fractions run from 0 to 1 over the pixel indexes: at width 1920, 1.0 gives 1919, the last
  // column, and 0.5 gives 959.5, rounded to 960. The result is a screen position until
  // ScreenToClient converts it.
  plat::Point at{static_cast<std::int32_t>(std::lround(point.x * (state.screen.width - 1))),
                 static_cast<std::int32_t>(std::lround(point.y * (state.screen.height - 1)))};
  plat::ScreenToClient(state.windows.main, &at);
  return at;
}

void DrawGuidePrompt(plat::Hdc dc, const RenderState& state) {
  const GuidePromptRecord& guide = state.guidePrompt;
  if (!guide.shown) return;
  const plat::GuidePrompt& p = guide.prompt;
  const auto verdict = static_cast<std::size_t>(p.verdict);
  // The check keeps an unknown verdict inside the array; it gets the first brush.
  const plat::Hgdiobj brush = guide.brushes[verdict < kGuideVerdicts ? verdict : 0];
  // A missing brush costs only the marks; the text below is still drawn.
  if (brush != plat::kNoHandle) {
    // A line step with any other number of points falls through to plain targets, one per point.
    if (p.kind == plat::GuideStepKind::kLine && p.pointCount == 2) {
      DrawLineStep(dc, brush, GuidePromptClientPoint(state, p.points[0]),
                   GuidePromptClientPoint(state, p.points[1]));
    } else {
      for (std::size_t i = 0; i < p.pointCount; ++i)
        DrawTarget(dc, brush, GuidePromptClientPoint(state, p.points[i]));
    }
  }
  DrawPromptText(dc, state, GuidePromptColor(p.verdict));
}
