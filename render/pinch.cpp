// The pinch state machine: while a begin-flagged record has started tracking, changes of
// the upper argument word beyond 15 move the sample text's font by one step.
#include "render/pinch.h"

#include "settings/settings.h"

std::uint32_t SampleFontIndex = 10;
bool PinchTracking = false;
std::uint32_t PinchLastSpan = 0;

namespace {

constexpr std::uint32_t kSmallestFont = 1;
constexpr std::uint32_t kLargestFont = 24;
constexpr std::int32_t kStepThreshold = 15;
constexpr std::int32_t kSampleTextMode = 4;

}  // namespace

void TrackPinch(const plat::GestureRecord* record) {
  const std::int32_t mode = Settings.DisplayMode;
  if (mode == 1 || mode == 2 || mode == 3) return;
  if (!record) return;
  const std::uint32_t span = static_cast<std::uint32_t>(record->arguments >> 32);
  if (span == 0 || (record->flags & plat::kGfInertia) != 0 ||
      record->id == plat::kGidDirectManipulation) {
    return;
  }

  if (!PinchTracking) {
    if (record->flags & plat::kGfBegin) {
      PinchTracking = true;
      PinchLastSpan = span;
    }
    return;
  }
  if (record->flags & plat::kGfEnd) {
    PinchTracking = false;
    PinchLastSpan = 0;
    return;
  }
  if (span == PinchLastSpan) return;
  const std::int32_t d = static_cast<std::int32_t>(span - PinchLastSpan);
  if (mode != kSampleTextMode) return;
  // Slow changes add up: the last span stays until the difference passes the threshold.
  if (d >= -kStepThreshold && d <= kStepThreshold) return;
  if (d > kStepThreshold) {
    if (SampleFontIndex < kLargestFont) ++SampleFontIndex;
  } else if (SampleFontIndex > kSmallestFont) {
    --SampleFontIndex;
  }
  PinchLastSpan = span;
}
