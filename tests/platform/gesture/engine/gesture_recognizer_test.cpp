// The recognizer driven by scripts of touches with an injected clock: each test checks the
// gesture stream it expects, and every stream also passes the general checker.
#include "platform/gesture/engine/gesture_recognizer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gesture/engine/gesture_metrics.h"
#include "support/test_env.h"

namespace plat {
namespace {

constexpr Hwnd kTarget = 0x10000001;

// Takes the recognizer's output: it answers every point with kTarget, keeps the records in the
// order of delivery and notes each state change. Tests set directManipulation and disabledMask
// before the first frame.
class RecordingSink : public GestureSink {
 public:
  Hwnd TargetAt(std::int32_t, std::int32_t) override { return kTarget; }
  bool WantsDirectManipulation(Hwnd) override { return directManipulation; }
  void Deliver(Hwnd target, const GestureRecord& record) override {
    EXPECT_EQ(target, kTarget);
    // One bit for each gesture id, so ids must stay below 64. The record is dropped here, after
    // recognition, and the recognizer is not told.
    if (disabledMask & (std::uint64_t{1} << record.id)) return;
    records.push_back(record);
  }
  void Transition(RecognizerState from, RecognizerEvent, RecognizerState to) override {
    // Gives entries such as "Idle>Pressed"; the event that caused the change is left out.
    transitions.push_back(std::string(RecognizerStateName(from)) + ">" + RecognizerStateName(to));
  }
  bool directManipulation = false;
  std::uint64_t disabledMask = 0;
  std::vector<GestureRecord> records;
  std::vector<std::string> transitions;
};

struct Touch {
  std::int32_t id, x, y;
  ContactPhase phase;
};
Touch Down(std::int32_t id, std::int32_t x, std::int32_t y) {
  return {id, x, y, ContactPhase::kDown};
}
Touch Move(std::int32_t id, std::int32_t x, std::int32_t y) {
  return {id, x, y, ContactPhase::kMove};
}
Touch Up(std::int32_t id, std::int32_t x, std::int32_t y) {
  return {id, x, y, ContactPhase::kUp};
}
Touch Cancel(std::int32_t id, std::int32_t x, std::int32_t y) {
  return {id, x, y, ContactPhase::kCancel};
}

// The 64-bit argument holds two separate 32-bit values; what they mean depends on the gesture, for
// a pan of two fingers the distance between them is in the upper one.
std::uint32_t Upper(const GestureRecord& r) {
  return static_cast<std::uint32_t>(r.arguments >> 32);
}
std::uint32_t Lower(const GestureRecord& r) {
  return static_cast<std::uint32_t>(r.arguments);
}

class RecognizerTest : public ::testing::Test {
 protected:
  // At 96 dpi: slop 5 px, double-select distance 60 px, flick travel 19 px, 30 px/s.
  RecognizerTest() : recognizer_(metrics_, 96, &sink_) {}

  // All touches of one call belong to the same moment t, in milliseconds. Fingers that land or
  // lift together must be passed in one frame, otherwise the recognizer sees one after the other.
  void Frame(std::uint32_t t, std::initializer_list<Touch> touches) {
    std::vector<ContactInput> input;
    for (const Touch& touch : touches) input.push_back({touch.id, touch.x, touch.y, touch.phase});
    recognizer_.OnFrame(input.data(), static_cast<int>(input.size()), t);
  }
  // Moves the clock on without any touch, as when a timer runs out under a resting finger.
  void Tick(std::uint32_t t) { recognizer_.OnTime(t); }

  std::vector<std::uint32_t> Ids() const {
    std::vector<std::uint32_t> ids;
    for (const GestureRecord& r : sink_.records) ids.push_back(r.id);
    return ids;
  }
  std::vector<GestureRecord> OfKind(std::uint32_t id) const {
    std::vector<GestureRecord> out;
    for (const GestureRecord& r : sink_.records)
      if (r.id == id) out.push_back(r);
    return out;
  }

  // What must hold for every stream: each group runs from BEGIN to END, sequence numbers
  // increase, each pan starts with exactly one begin-flagged PAN, nothing disabled shows.
  void TearDown() override {
    // The walk keeps the state of the stream: whether a group is open, whether a pan in it has
    // begun, and the last sequence and instance numbers. Both numbers start at 0, so the first
    // record must already carry larger ones.
    bool open = false;
    bool panBegun = false;
    std::uint32_t lastSeq = 0, instance = 0;
    for (const GestureRecord& r : sink_.records) {
      EXPECT_EQ(r.size, 48u);
      // Only growth is required, so a gap left by a record that the sink dropped is fine.
      EXPECT_GT(r.sequenceId, lastSeq);
      lastSeq = r.sequenceId;
      EXPECT_EQ(sink_.disabledMask & (std::uint64_t{1} << r.id), 0u);
      if (r.id == kGidBegin) {
        EXPECT_FALSE(open) << "BEGIN inside a group";
        open = true;
        panBegun = false;
        EXPECT_GT(r.instanceId, instance);
        instance = r.instanceId;
        continue;
      }
      EXPECT_TRUE(open) << "message " << r.id << " outside a group";
      EXPECT_EQ(r.instanceId, instance);
      if (r.id == kGidEnd) open = false;
      if (r.id == kGidPan) {
        // The begin flag must be set exactly when no pan is running. A PAN with the end flag
        // closes the pan, so another one in the same group has to begin anew.
        EXPECT_EQ((r.flags & kGfBegin) != 0, !panBegun) << "begin flag only on the first PAN";
        panBegun = true;
        if (r.flags & kGfEnd) panBegun = false;
      }
    }
    EXPECT_FALSE(open) << "the last group never ended";
    // Every test on this fixture must therefore lift or cancel all its fingers, even where its own
    // checks are finished earlier.
    EXPECT_EQ(recognizer_.state(), RecognizerState::kIdle);
  }

  // Members are built in this order, and the recognizer is constructed from the metrics and the
  // sink's address, so it has to stay last.
  GestureMetrics metrics_;
  RecordingSink sink_;
  GestureRecognizer recognizer_;
};

TEST_F(RecognizerTest, TapIsBeginSelectEnd) {
  Frame(1000, {Down(1, 100, 100)});
  Frame(1080, {Up(1, 100, 100)});
  EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{kGidBegin, kGidSelect, kGidEnd}));
  EXPECT_EQ(sink_.records[1].flags, kGfBegin | kGfEnd);
  EXPECT_EQ(sink_.transitions, (std::vector<std::string>{"Idle>Pressed", "Pressed>Idle"}));
}

TEST_F(RecognizerTest, HoldingStillForASecondIsBeginHoldEnd) {
  Frame(1000, {Down(1, 100, 100)});
  // The hold is due at 901 ms, one past the 900 ms at which a lift still counts as a select: 1000
  // + 901 = 1901.
  EXPECT_EQ(recognizer_.NextDeadline(), 1901u);
  Tick(2000);
  // One pixel of drift is within the slop and does not turn the hold into a pan; the lift after a
  // hold adds no select.
  Frame(2000, {Up(1, 101, 100)});
  EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{kGidBegin, kGidHold, kGidEnd}));
  EXPECT_EQ(sink_.records[1].flags, kGfBegin | kGfEnd);
}

struct LiftCase {
  std::uint32_t liftAfterMs;
  std::uint32_t expected;
};
class SelectOrHoldTest : public RecognizerTest, public ::testing::WithParamInterface<LiftCase> {};

TEST_P(SelectOrHoldTest, LiftTimeDecides) {
  // No Tick comes between the two frames, so the recognizer has to settle a hold that fell due
  // from the time of the lift's frame: 5900 is a select, 5901 a hold.
  Frame(5000, {Down(1, 50, 50)});
  // The loop runs the timers before the frame that comes at the same moment.
  Frame(5000 + GetParam().liftAfterMs, {Up(1, 50, 50)});
  EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{kGidBegin, GetParam().expected, kGidEnd}));
}
INSTANTIATE_TEST_SUITE_P(Boundaries, SelectOrHoldTest,
                         ::testing::Values(LiftCase{899, kGidSelect}, LiftCase{900, kGidSelect},
                                           LiftCase{901, kGidHold}, LiftCase{902, kGidHold}));

struct SlopCase {
  std::int32_t dx, dy;
  bool pans;
};
// The cases pin the slop as a straight-line distance that includes its limit. (3, 4) is exactly 5
// away and stays a tap although its sum is 7; (4, 4) is 5.66 away and pans although neither axis
// passes 5.
class SlopTest : public RecognizerTest, public ::testing::WithParamInterface<SlopCase> {};

TEST_P(SlopTest, MovementBeyondTheSlopPans) {
  Frame(0, {Down(1, 200, 200)});
  Frame(20, {Move(1, 200 + GetParam().dx, 200 + GetParam().dy)});
  Frame(400, {Up(1, 200 + GetParam().dx, 200 + GetParam().dy)});
  if (GetParam().pans) {
    ASSERT_FALSE(OfKind(kGidPan).empty());
    // The slop is taken off the first step: no jump to the finger.
    const GestureRecord first = OfKind(kGidPan).front();
    // A move of (6, 0) leaves 1 pixel after the slop of 5 is taken off. The bound of 2 on both
    // axes together leaves room for rounding on a diagonal.
    EXPECT_LE(std::abs(first.x - 200) + std::abs(first.y - 200), 2);
    EXPECT_TRUE(OfKind(kGidSelect).empty());
  } else {
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{kGidBegin, kGidSelect, kGidEnd}));
  }
}
INSTANTIATE_TEST_SUITE_P(Boundaries, SlopTest,
                         ::testing::Values(SlopCase{5, 0, false}, SlopCase{3, 4, false},
                                           SlopCase{6, 0, true}, SlopCase{0, -6, true},
                                           SlopCase{4, 4, true}));

struct DoubleCase {
  std::uint32_t gapMs;  // from the first up to the second up
  std::int32_t dx;
  std::uint32_t second;
};
class DoubleSelectTest : public RecognizerTest, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(DoubleSelectTest, SecondTapNearAndSoonIsDouble) {
  Frame(0, {Down(1, 300, 300)});
  Frame(50, {Up(1, 300, 300)});
  // The gap runs from lift to lift, and the second finger comes down 40 ms before its own lift.
  // For a gap of 200 the first lift is at 50, the second press at 210 and the second lift at 250.
  std::uint32_t up = 50 + GetParam().gapMs;
  Frame(up - 40, {Down(2, 300 + GetParam().dx, 300)});
  Frame(up, {Up(2, 300 + GetParam().dx, 300)});
  EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{kGidBegin, kGidSelect, kGidEnd, kGidBegin,
                                               GetParam().second, kGidEnd}));
}
// Both limits are inclusive: 350 ms and 60 pixels still pair, 351 ms or 61 pixels give a second
// plain select.
INSTANTIATE_TEST_SUITE_P(TimeAndDistance, DoubleSelectTest,
                         ::testing::Values(DoubleCase{200, 0, kGidDoubleSelect},
                                           DoubleCase{350, 60, kGidDoubleSelect},
                                           DoubleCase{351, 0, kGidSelect},
                                           DoubleCase{200, 61, kGidSelect}));

TEST_F(RecognizerTest, ThirdTapStartsANewPair) {
  // The lifts come at 40, 190 and 340 ms, each near enough to the last to pair. The second tap
  // uses up the first, so the third finds no partner and is a select again.
  for (std::uint32_t t : {0u, 150u, 300u}) {
    Frame(t, {Down(1, 10, 10)});
    Frame(t + 40, {Up(1, 10, 10)});
  }
  EXPECT_EQ(OfKind(kGidSelect).size(), 2u);
  EXPECT_EQ(OfKind(kGidDoubleSelect).size(), 1u);
}

struct FlickCase {
  std::int32_t dx, dy;  // per 10 ms step
  std::uint32_t direction;
  double degrees;
};
class FlickTest : public RecognizerTest, public ::testing::WithParamInterface<FlickCase> {};

TEST_P(FlickTest, QuickLiftScrollsInTheFingersDirection) {
  const FlickCase& c = GetParam();
  Frame(0, {Down(1, 400, 240)});
  // Six steps 10 ms apart take a straight line of 60 pixels or more in 60 ms, and the lift follows
  // at the same place 10 ms later.
  for (int i = 1; i <= 6; ++i) Frame(10 * i, {Move(1, 400 + c.dx * i, 240 + c.dy * i)});
  Frame(70, {Up(1, 400 + c.dx * 6, 240 + c.dy * 6)});
  std::vector<GestureRecord> pans = OfKind(kGidPan);
  ASSERT_FALSE(pans.empty());
  // The last PAN carries the inertia flag besides the end flag when a scroll follows;
  // NoFlickAfterAPause expects the end flag alone.
  EXPECT_EQ(pans.back().flags, kGfEnd | kGfInertia);
  std::vector<GestureRecord> scrolls = OfKind(kGidScroll);
  ASSERT_EQ(scrolls.size(), 1u);
  const GestureRecord& s = scrolls[0];
  // The upper word holds the direction in bits 16 to 19 and the angle in bits 0 to 15.
  EXPECT_EQ((Upper(s) >> 16) & 0xF, c.direction);
  // The angle is a fraction of a full turn in 65536 parts, counted from 0 upwards: 90 degrees is
  // 0x4000, and -90 is stored as 270, 0xC000. Negative expectations are therefore raised by 360.
  double angle = (Upper(s) & 0xFFFF) / 65536.0 * 360.0;
  double expected = c.degrees < 0 ? c.degrees + 360 : c.degrees;
  EXPECT_NEAR(angle, expected, 0.5);
  // Pixels per 10 ms step times 100 gives pixels per second: (8, 8) is 11.31 a step, so 1131,
  // checked to within 2%.
  double speed = std::sqrt(double(c.dx * c.dx + c.dy * c.dy)) * 100.0;
  EXPECT_NEAR(Lower(s), speed, speed * 0.02);
  // Where the flick started.
  EXPECT_EQ(s.x, 400);
  EXPECT_EQ(s.y, 240);
  EXPECT_EQ(Ids().back(), kGidEnd);
}
// Screen y grows downwards; an exact diagonal counts as horizontal.
INSTANTIATE_TEST_SUITE_P(Directions, FlickTest,
                         ::testing::Values(FlickCase{0, -10, 1, 90}, FlickCase{10, 0, 2, 0},
                                           FlickCase{0, 10, 3, -90}, FlickCase{-10, 0, 4, 180},
                                           FlickCase{8, -8, 2, 45}, FlickCase{-8, -8, 4, 135},
                                           FlickCase{-8, 8, 4, -135}, FlickCase{8, 8, 2, -45}));

TEST_F(RecognizerTest, NoFlickAfterAPause) {
  Frame(0, {Down(1, 100, 100)});
  // These steps are as quick as those of the flick cases, so it is the pause before the lift that
  // rules out a scroll.
  for (int i = 1; i <= 5; ++i) Frame(10 * i, {Move(1, 100 + 10 * i, 100)});
  Frame(140, {Up(1, 150, 100)});  // 90 ms after the last move
  EXPECT_TRUE(OfKind(kGidScroll).empty());
  EXPECT_EQ(OfKind(kGidPan).back().flags, kGfEnd);
}

TEST_F(RecognizerTest, SlowOrLongMovesDoNotFlick) {
  Frame(0, {Down(1, 100, 100)});
  // The travel of 60 pixels and the speed of 200 pixels per second are both above the flick
  // limits, which leaves the duration as the reason for no scroll.
  for (int i = 1; i <= 30; ++i) Frame(10 * i, {Move(1, 100 + 2 * i, 100)});
  Frame(310, {Up(1, 160, 100)});  // lasted 310 ms
  EXPECT_TRUE(OfKind(kGidScroll).empty());
}

TEST_F(RecognizerTest, SecondFingerMidPanNeitherJumpsNorFlicks) {
  Frame(0, {Down(1, 100, 200)});
  Frame(10, {Move(1, 120, 200)});
  Frame(20, {Move(1, 140, 200)});
  Frame(30, {Down(2, 240, 200)});
  Frame(40, {Move(1, 150, 200), Move(2, 250, 200)});
  Frame(50, {Up(2, 250, 200)});
  Frame(60, {Move(1, 160, 200)});
  Frame(70, {Up(1, 170, 200)});
  std::vector<GestureRecord> pans = OfKind(kGidPan);
  ASSERT_GE(pans.size(), 5u);
  // Two fingers report the point midway between them. When the second lands at 240 with the first
  // at 140, that point is 190, so following it directly would jump by 50; the bound of 20 catches
  // this, and likewise the way back to one finger.
  for (std::size_t i = 1; i < pans.size(); ++i)
    EXPECT_LE(std::abs(pans[i].x - pans[i - 1].x), 20) << "jump at PAN " << i;
  // Two fingers: the distance between them; one finger again: 0.
  EXPECT_EQ(Upper(pans[2]), 100u);
  EXPECT_EQ(Upper(pans[3]), 0u);
  EXPECT_TRUE(OfKind(kGidScroll).empty());
  // The remaining finger is still moving when it lifts, yet a pan that had a second finger must
  // not end in a flick.
  for (const GestureRecord& p : pans) EXPECT_EQ(p.flags & kGfInertia, 0u);
}

TEST_F(RecognizerTest, FingersMovingApartGrowTheUpperWord) {
  // The fingers move apart evenly along one row: the distance starts at 40 and grows by 20 a
  // frame, while the midpoint stays at x = 400 and the angle does not change, so no rotation may
  // appear.
  Frame(0, {Down(1, 380, 240), Down(2, 420, 240)});
  for (int i = 1; i <= 10; ++i)
    Frame(20 * i, {Move(1, 380 - 10 * i, 240), Move(2, 420 + 10 * i, 240)});
  Frame(220, {Up(1, 280, 240), Up(2, 520, 240)});
  std::vector<GestureRecord> pans = OfKind(kGidPan);
  ASSERT_GE(pans.size(), 9u);
  // The last PAN only ends the gesture and need not show a larger distance, so the loop stops
  // before it.
  for (std::size_t i = 1; i + 1 < pans.size(); ++i) EXPECT_GT(Upper(pans[i]), Upper(pans[i - 1]));
  EXPECT_EQ(pans[0].x, 400);
  EXPECT_TRUE(OfKind(kGidRotate).empty());
}

TEST_F(RecognizerTest, RotationAcrossHalfATurnIsSmooth) {
  // Two fingers on a circle of radius 100 around (400, 240), turning from 170 to 200
  // degrees: the finger line crosses +-180.
  auto at = [](double degrees, int sign, std::int32_t* x, std::int32_t* y) {
    // Angles are counted counter-clockwise and screen y grows downwards, hence the minus in front
    // of the sine. A sign of -1 gives the point opposite on the circle.
    double r = degrees * 3.14159265358979 / 180.0;
    *x = 400 + static_cast<std::int32_t>(std::lround(sign * 100 * std::cos(r)));
    *y = 240 - static_cast<std::int32_t>(std::lround(sign * 100 * std::sin(r)));
  };
  std::int32_t ax, ay, bx, by;
  at(170, -1, &ax, &ay);
  at(170, 1, &bx, &by);
  Frame(0, {Down(1, ax, ay), Down(2, bx, by)});
  // Fifteen steps of 2 degrees make the 30 degrees expected of the last record.
  for (int step = 1; step <= 15; ++step) {
    at(170 + 2 * step, -1, &ax, &ay);
    at(170 + 2 * step, 1, &bx, &by);
    Frame(20 * step, {Move(1, ax, ay), Move(2, bx, by)});
  }
  Frame(400, {Up(1, ax, ay), Up(2, bx, by)});
  std::vector<GestureRecord> rotates = OfKind(kGidRotate);
  ASSERT_GE(rotates.size(), 10u);
  EXPECT_EQ(rotates.front().flags, kGfBegin);
  EXPECT_EQ(rotates.back().flags, kGfEnd);
  // After the first (absolute angle), each carries the turn since the start: growing by
  // about two degrees a frame, with no jump at 180.
  for (std::size_t i = 2; i < rotates.size(); ++i) {
    double previous = RotateArgumentToAngle(Lower(rotates[i - 1])) * 180 / 3.14159265358979;
    double current = RotateArgumentToAngle(Lower(rotates[i])) * 180 / 3.14159265358979;
    // Finger positions are whole pixels: rounding moves a point by up to 0.71 pixels, about 0.4
    // degrees at radius 100, and two neighbouring frames can differ by twice that. The final
    // record repeats the last angle, so its step is 0.
    EXPECT_NEAR(current - previous, i + 1 == rotates.size() ? 0.0 : 2.0, 0.8) << i;
  }
  EXPECT_NEAR(RotateArgumentToAngle(Lower(rotates.back())) * 180 / 3.14159265358979, 30, 1.0);
}

TEST_F(RecognizerTest, DisabledKindIsRecognisedButNotDelivered) {
  // With PAN dropped by the sink the motion below must still arrive as a scroll: the recognizer
  // goes through its pan as usual, and only the delivery is missing.
  sink_.disabledMask = std::uint64_t{1} << kGidPan;
  Frame(0, {Down(1, 100, 100)});
  for (int i = 1; i <= 6; ++i) Frame(10 * i, {Move(1, 100, 100 + 10 * i)});
  Frame(70, {Up(1, 100, 160)});
  EXPECT_TRUE(OfKind(kGidPan).empty());
  EXPECT_EQ(OfKind(kGidScroll).size(), 1u);
}

TEST_F(RecognizerTest, CancelEndsTheGroupWithoutSelectOrFlick) {
  Frame(0, {Down(1, 100, 100)});
  // The first cancel comes before any movement, where a lift would have been a select. The second
  // comes in the middle of motion quick enough for a flick. Each must still close its group, hence
  // two ENDs.
  Frame(30, {Cancel(1, 100, 100)});
  Frame(100, {Down(1, 100, 100)});
  for (int i = 1; i <= 6; ++i) Frame(100 + 10 * i, {Move(1, 100 + 10 * i, 100)});
  Frame(170, {Cancel(1, 160, 100)});
  EXPECT_EQ(OfKind(kGidSelect).size(), 0u);
  EXPECT_EQ(OfKind(kGidScroll).size(), 0u);
  EXPECT_EQ(OfKind(kGidEnd).size(), 2u);
}

TEST_F(RecognizerTest, DirectManipulationReplacesPanAndScroll) {
  sink_.directManipulation = true;
  Frame(0, {Down(1, 100, 100)});
  Frame(10, {Move(1, 120, 100)});
  Frame(20, {Down(2, 80, 130)});
  // From here the second finger is 20 left of the first and 30 below it, which is the offset
  // expected in the second record.
  Frame(30, {Move(1, 130, 100), Move(2, 110, 130)});
  Frame(40, {Up(1, 130, 100), Up(2, 110, 130)});
  EXPECT_TRUE(OfKind(kGidPan).empty());
  EXPECT_TRUE(OfKind(kGidScroll).empty());
  std::vector<GestureRecord> dm = OfKind(kGidDirectManipulation);
  ASSERT_EQ(dm.size(), 2u);
  // A single finger has no secondary contact, so its offset is zero.
  EXPECT_EQ(Lower(dm[0]), 0u);
  // Offset to the secondary contact: dx -20 in bits 0-15, dy 30 in bits 16-31.
  EXPECT_EQ(static_cast<std::int16_t>(Lower(dm[1]) & 0xFFFF), -20);
  EXPECT_EQ(static_cast<std::int16_t>(Lower(dm[1]) >> 16), 30);
  // The position is that of the first finger, not the midpoint that a pan reports.
  EXPECT_EQ(dm[1].x, 130);
}

TEST(GestureMetricsTest, FileOverridesAndNamesTheBadLine) {
  GestureMetrics metrics;
  std::string error;
  // One text covers a comment line, an empty line, blanks around name and value, a missing blank
  // around the sign and a comment after a value.
  ASSERT_TRUE(ParseGestureMetrics("# tuned\nhold_ms = 700\n\n slop_mils=80 # wider\n", "m.conf",
                                  &metrics, &error))
      << error;
  EXPECT_EQ(metrics.holdMs, 700u);
  EXPECT_EQ(metrics.slopMils, 80u);
  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {{"hold_ms = 700\nholdms = 3\n", "m.conf:2: unknown metric 'holdms'"},
             {"slop_mils = -4\n", "m.conf:1: bad value '-4'"},
             {"\n\nslop_mils\n", "m.conf:3: expected 'name = value'"}};
  for (const Bad& b : bad) {
    GestureMetrics untouched;
    EXPECT_FALSE(ParseGestureMetrics(b.text, "m.conf", &untouched, &error));
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // the message may go on after it.
    EXPECT_EQ(error.rfind(b.message, 0), 0u) << error;
    // The first bad text sets hold_ms to 700 before its faulty line. The value must still be the
    // default, so a failed parse leaves nothing of the earlier lines behind.
    EXPECT_EQ(untouched.holdMs, GestureMetrics{}.holdMs);
  }
}

// Coordinates at the ends of the 32-bit range: the pan and rotate arithmetic holds them
// exactly, and what is reported is clamped to the record's 16 bits.
TEST(RecognizerExtremes, PositionsAtTheLimitsOfTheRangeReportClamped) {
  // The literal 2147483648 does not fit a 32-bit int and the minus sign is applied after it, so
  // the minimum is written as a subtraction.
  constexpr std::int32_t kMax = 2147483647, kMin = -2147483647 - 1;
  struct Case {
    const char* what;
    std::vector<std::vector<Touch>> frames;
    std::int16_t lastX;
  };
  // From corner to corner each axis differs by 2^32 - 1, and the two squares add up to nearly
  // 2^65, more than 64 bits hold. The expected x is the nearest end of the 16-bit range.
  const Case cases[] = {
      {"a pan to the right end after a step left",
       {{Down(1, 100, 100)}, {Move(1, 50, 100)}, {Move(1, kMax, 100)}},
       32767},
      {"a pan to the left end after a step right",
       {{Down(1, 100, 100)}, {Move(1, 150, 100)}, {Move(1, kMin, 100)}},
       -32768},
      {"two fingers at the right end",
       {{Down(1, kMax, 0)}, {Down(2, kMax - 100, 0)}, {Move(1, kMax, 50), Move(2, kMax - 100, 50)}},
       32767},
      {"a pan from one corner of the range to the other (the slop check's square)",
       {{Down(1, kMin, kMin)}, {Move(1, kMax, kMax)}},
       32767},
      {"a tap at one corner, then a tap and a pan at the other (the double select's square)",
       {{Down(1, kMin, kMin)},
        {Up(1, kMin, kMin)},
        {Down(2, kMax, kMax)},
        {Up(2, kMax, kMax)},
        {Down(3, kMax, 0)},
        {Move(3, kMax - 100, 0)}},
       32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GestureMetrics metrics;
    RecordingSink sink;
    // Each script gets a recognizer of its own. Scripts may stop with a finger still down, which
    // the closing checks of RecognizerTest would reject, so that fixture is not used.
    GestureRecognizer recognizer(metrics, 96, &sink);
    std::uint32_t t = 0;
    for (const std::vector<Touch>& frame : c.frames) {
      std::vector<ContactInput> input;
      for (const Touch& touch : frame) input.push_back({touch.id, touch.x, touch.y, touch.phase});
      // Frames are 10 ms apart, which keeps the two taps of the last case close enough in time for
      // the double-select distance to matter.
      recognizer.OnFrame(input.data(), static_cast<int>(input.size()), t += 10);
    }
    std::vector<GestureRecord> moves;
    for (const GestureRecord& r : sink.records)
      if (r.id == kGidPan || r.id == kGidRotate) moves.push_back(r);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().x, c.lastX);
  }
}

TEST(GestureMetricsTest, OnlyARegularFileIsRead) {
  testing_support::TestDirs dirs;
  const std::string fifo = dirs.root() + "/fifo", folder = dirs.root() + "/folder";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  // Opening a FIFO for reading can block until a writer appears, and /dev/zero never ends, so the
  // kind of file has to be settled before any reading; otherwise this test would hang instead of
  // failing.
  for (const std::string& path : {fifo, folder, std::string("/dev/zero")}) {
    GestureMetrics metrics;
    std::string error;
    EXPECT_FALSE(LoadGestureMetrics(path, &metrics, &error));
    EXPECT_EQ(error, path + ": not a regular file");
  }
}

}  // namespace
}  // namespace plat
