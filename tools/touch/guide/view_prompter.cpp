/*
 * Sends the guide's steps and verdicts to the view through the platform's port, after cutting
 * numbers, positions and text down to the port's limits. ShowStep keeps the converted prompt, and
 * ShowVerdict adds the verdict to it and sends it again, so a verdict needs its step shown first.
 * Both go through Send, which gives up for good after the first failure.
 */
#include "tools/touch/guide/view_prompter.h"

#include <algorithm>
#include <string_view>

#include "platform/base/command_line.h"
#include "platform/base/utf8_sequence.h"
#include "tools/touch/touch_tool.h"

namespace touchtool {

namespace {

plat::GuideStepKind PortKind(StepKind kind) {
  switch (kind) {
    case StepKind::kTap:
      return plat::GuideStepKind::kTap;
    case StepKind::kHold:
      return plat::GuideStepKind::kHold;
    case StepKind::kLine:
      return plat::GuideStepKind::kLine;
    case StepKind::kFingers:
      return plat::GuideStepKind::kFingers;
    case StepKind::kDrumroll:
      return plat::GuideStepKind::kDrumroll;
  }
  return plat::GuideStepKind::kTap;
}

plat::GuideVerdict PortVerdict(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPass:
      return plat::GuideVerdict::kPass;
    case Verdict::kWarn:
      return plat::GuideVerdict::kWarn;
    case Verdict::kFail:
      return plat::GuideVerdict::kFail;
    case Verdict::kNotApplicable:
      return plat::GuideVerdict::kNotApplicable;
  }
  return plat::GuideVerdict::kPending;
}

plat::GuidePromptPoint OnScreen(const Point2& p) {
  return {std::clamp(p.x, 0.0, 1.0), std::clamp(p.y, 0.0, 1.0)};
}

std::uint16_t Bounded(std::size_t n) {
  // Limited before the cast: 65537 cast directly would wrap round to 1.
  return static_cast<std::uint16_t>(std::min<std::size_t>(n, plat::kGuideMaxSteps));
}

}  // namespace

plat::GuidePrompt ToPortPrompt(const GuidePrompt& prompt) {
  plat::GuidePrompt p;
  p.count = std::max<std::uint16_t>(Bounded(prompt.count), 1);
  // Needs p.count, by now at least 1, as its upper bound: index 3 of 2 becomes 2, and index 0
  // becomes 1.
  p.step = std::clamp<std::uint16_t>(Bounded(prompt.index), 1, p.count);
  p.kind = PortKind(prompt.kind);
  if (prompt.hasLine) {
    p.pointCount = 2;
    p.points[0] = OnScreen(prompt.from);
    p.points[1] = OnScreen(prompt.to);
  } else if (p.kind == plat::GuideStepKind::kTap || p.kind == plat::GuideStepKind::kHold) {
    p.pointCount = 1;
    p.points[0] = prompt.targets.empty() ? plat::GuidePromptPoint{0.5, 0.5}
                                         : OnScreen(prompt.targets.front());
  } else {
    for (const Point2& t : prompt.targets) {
      if (p.pointCount == plat::kGuideMaxPoints) break;
      p.points[p.pointCount++] = OnScreen(t);
    }
  }
  return p;
}

std::string PromptText(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The length of this character in UTF-8; a byte that starts none is dropped.
    const std::size_t n = plat::Utf8SequenceLength(std::string_view(text).substr(i));
    if (n == 0) {
      ++i;
      continue;
    }
    // Ends at the first character that does not fit whole, so the text is not cut inside a UTF-8
    // sequence and no shorter character from further on is put in its place.
    if (out.size() + n > plat::kGuideMaxTextBytes) break;
    // Besides the ASCII controls this catches U+0080 to U+009F, whose two bytes are C2 80 to C2
    // 9F: U+0085 becomes one space.
    const bool control =
        c < 0x20 || c == 0x7F || (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
    out.append(control ? std::string(1, ' ') : text.substr(i, n));
    i += n;
  }
  return out;
}

ViewPrompter::ViewPrompter(std::string className, std::ostream* err)
    : className_(std::move(className)), err_(err) {}

ViewPrompter::~ViewPrompter() {
  // The empty prompt goes out only if a prompt was shown and the last step's verdict has not
  // followed; after a failure the port is not called again.
  if (!shown_ || failed_ || finished_) return;
  plat::PortShowGuidePrompt(className_, plat::GuidePrompt{}, "");
}

void ViewPrompter::ShowStep(const GuidePrompt& prompt) {
  last_ = ToPortPrompt(prompt);
  instruction_ = prompt.instruction;
  finished_ = false;
  Send(instruction_);
}

void ViewPrompter::ShowVerdict(std::size_t index, Verdict verdict, const std::string& summary) {
  if (!shown_ || last_.step != Bounded(index)) return;
  last_.verdict = PortVerdict(verdict);
  Send(summary.empty() ? instruction_ : summary);
  // Set at the last step's verdict, so that the destructor does not send an empty prompt over it;
  // another ShowStep clears it.
  finished_ = last_.step == last_.count;
}

void ViewPrompter::Send(const std::string& text) {
  if (failed_) return;
  const plat::PortReply reply = plat::PortShowGuidePrompt(className_, last_, PromptText(text));
  if (reply.status == 0) {
    shown_ = true;
    return;
  }
  // Later calls return at the top of Send, so the warning is written at most once.
  failed_ = true;
  if (err_ != nullptr)
    *err_ << plat::WarningLine(kProgram, "the prompts cannot be shown on OrvalisView (" +
                                             reply.text + "); the guide goes on without them");
}

}  // namespace touchtool
