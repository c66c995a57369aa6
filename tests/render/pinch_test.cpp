// The pinch state machine behind the sample text's font size.
#include <gtest/gtest.h>

#include "render/pinch.h"
#include "settings/settings.h"
#include "tests/render/render_fixture.h"

namespace render_test {
namespace {

struct Step {
  std::uint32_t span;  // the upper argument word
  std::uint32_t flags;
  std::uint32_t index;  // pinch.sampleFontIndex afterwards
  std::uint32_t last;   // pinch.lastSpan afterwards
  bool tracking;
};

class PinchTest : public ::testing::Test {
 protected:
  // Feeds the records one after another into the same pinch state, so a second Run in one test
  // carries on where the first stopped. The lower argument word is a fixed non-zero value, so a
  // row with span 0 shows that the upper word alone decides the skip.
  void Run(std::uint32_t id, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "step " << i << ", span " << steps[i].span);
      const plat::GestureRecord record =
          Gesture(id, 0, 0, steps[i].flags, Arguments(steps[i].span, 0x1234));
      TrackPinch(pinch, displayMode, &record);
      EXPECT_EQ(pinch.sampleFontIndex, steps[i].index);
      EXPECT_EQ(pinch.lastSpan, steps[i].last);
      EXPECT_EQ(pinch.tracking, steps[i].tracking);
    }
  }

  PinchState pinch;
  std::int32_t displayMode = 4;
};

constexpr std::uint32_t kB = plat::kGfBegin;
constexpr std::uint32_t kE = plat::kGfEnd;
constexpr std::uint32_t kI = plat::kGfInertia;

// A change of 15 or less leaves lastSpan alone, so small moves add up against the old reference:
// 214 - 200 = 14 does nothing, then 216 - 200 = 16 steps to 11 and makes 216 the new reference.
TEST_F(PinchTest, SlowChangesAddUpUntilTheyPassFifteen) {
  Run(plat::kGidPan, {{200, kB, 10, 200, true},
                      {210, 0, 10, 200, true},
                      {214, 0, 10, 200, true},
                      {216, 0, 11, 216, true},
                      {230, 0, 11, 216, true},
                      {233, 0, 12, 233, true},
                      {210, 0, 11, 210, true},
                      {195, 0, 11, 210, true},  // d = -15 is still inside
                      {50, kE, 11, 0, false},
                      {300, 0, 11, 0, false}});  // tracking off, no begin flag: ignored
}

TEST_F(PinchTest, IndexStaysWithinOneAndTwentyFour) {
  pinch.sampleFontIndex = 24;
  // At the limit the reference still moves: 200 is stored although the index stays at 24, so 150
  // gives -50 and a step down. Measured against 100 it would be +50.
  Run(plat::kGidScroll,
      {{100, kB, 24, 100, true}, {200, 0, 24, 200, true}, {150, 0, 23, 150, true}});
  pinch.sampleFontIndex = 1;
  // With tracking left on, the 300 would be measured against the 150 of the first run and step the
  // index to 2.
  pinch.tracking = false;
  Run(plat::kGidScroll, {{300, kB, 1, 300, true}, {100, 0, 1, 100, true}, {200, 0, 2, 200, true}});
}

TEST_F(PinchTest, RecordsThatAreSkipped) {
  Run(plat::kGidPan, {{200, kB, 10, 200, true},
                      {0, kE, 10, 200, true},  // upper word 0: not even the end flag counts
                      {300, kI, 10, 200, true},
                      {300, kE | kI, 10, 200, true},
                      {260, kB, 11, 260, true}});  // a begin flag while tracking is a step
  // Other gesture kinds change nothing, not even with the end flag.
  Run(plat::kGidDirectManipulation, {{400, 0, 11, 260, true}, {400, kE, 11, 260, true}});
  TrackPinch(pinch, displayMode, nullptr);
  EXPECT_EQ(pinch.sampleFontIndex, 11u);
  EXPECT_TRUE(pinch.tracking);
}

// 0x10 - 0xFFFFFFF0 wraps to +32, a step up, although the span looks smaller as a plain number.
// 0x80000000 - 0xFFFFFFF0 is negative as a signed value, a step down.
TEST_F(PinchTest, DifferenceWrapsAroundInThirtyTwoBits) {
  Run(plat::kGidPan, {{0xFFFFFFF0, kB, 10, 0xFFFFFFF0, true},
                      {0x10, 0, 11, 0x10, true},
                      {0xFFFFFFF0, 0, 10, 0xFFFFFFF0, true},
                      {0x80000000, 0, 9, 0x80000000, true}});
}

TEST_F(PinchTest, ModesOneToThreeIgnoreEverything) {
  for (std::int32_t mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    displayMode = mode;
    Run(plat::kGidPan, {{200, kB, 10, 0, false}, {300, 0, 10, 0, false}});
  }
}

// Other modes start and stop tracking but never move the font.
TEST_F(PinchTest, OtherModesTrackWithoutSteps) {
  for (std::int32_t mode : {5, 0, 7}) {
    SCOPED_TRACE(mode);
    displayMode = mode;
    // The end flag clears lastSpan and tracking, so the next mode starts from the same state.
    Run(plat::kGidPan, {{200, kB, 10, 200, true}, {300, 0, 10, 200, true}, {9, kE, 10, 0, false}});
  }
}

}  // namespace
}  // namespace render_test
