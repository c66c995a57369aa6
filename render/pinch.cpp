// The pinch state machine: while a begin-flagged record has started tracking, changes of
// the upper argument word beyond 15 move the sample text's font by one step.
#include "render/pinch.h"

namespace {

constexpr std::uint32_t kSmallestFont = 1;
constexpr std::uint32_t kLargestFont = 24;
constexpr std::int32_t kStepThreshold = 15;
constexpr std::int32_t kSampleTextMode = 4;

}  // namespace

void TrackPinch(PinchState& pinch, std::int32_t displayMode, const plat::GestureRecord* record) {
  const std::int32_t mode = displayMode;
  if (mode == 1 || mode == 2 || mode == 3) return;
  if (!record) return;
  const std::uint32_t span = static_cast<std::uint32_t>(record->arguments >> 32);
  if (span == 0 || (record->flags & plat::kGfInertia) != 0 ||
      record->id == plat::kGidDirectManipulation) {
    return;
  }

  if (!pinch.tracking) {
    if (record->flags & plat::kGfBegin) {
      pinch.tracking = true;
      pinch.lastSpan = span;
    }
    return;
  }
  if (record->flags & plat::kGfEnd) {
    pinch.tracking = false;
    pinch.lastSpan = 0;
    return;
  }
  if (span == pinch.lastSpan) return;
  const std::int32_t d = static_cast<std::int32_t>(span - pinch.lastSpan);
  if (mode != kSampleTextMode) return;
  // Slow changes add up: the last span stays until the difference passes the threshold.
  if (d >= -kStepThreshold && d <= kStepThreshold) return;
  if (d > kStepThreshold) {
    if (pinch.sampleFontIndex < kLargestFont) ++pinch.sampleFontIndex;
  } else if (pinch.sampleFontIndex > kSmallestFont) {
    --pinch.sampleFontIndex;
  }
  pinch.lastSpan = span;
}
