// The guide's validators and calibration over synthetic sessions with known faults of
// the screen: each fault's figure comes back.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>

#include "tools/touch/guide/guide_run.h"
#include "tools/touch/guided_session_support.h"

namespace touchtool {
namespace {

Plan ParsedPlan(const std::string& text) {
  Plan plan;
  std::string error;
  EXPECT_TRUE(ParsePlan(text, "test.plan", &plan, &error)) << error;
  return plan;
}

Plan DefaultPlan() {
  return ParsedPlan(DefaultPlanText());
}

GuideRun Validate(const Plan& plan, const guided::Session& session, GuideThresholds limits = {}) {
  SessionTouches touches;
  touches.OnDevice(session.device);
  for (const InputEvent& e : session.events) touches.OnEvent(e);
  touches.OnEnd();
  DeviceSpace space;
  std::string error;
  EXPECT_TRUE(space.Set(session.device, touches.xAxis(), touches.yAxis(), {}, &error)) << error;
  return ValidatePlan(plan, touches, space, limits);
}

const ValidatorResult& Validator(const GuideRun& run, const std::string& name) {
  for (const ValidatorResult& v : run.validators) {
    if (v.name == name) return v;
  }
  ADD_FAILURE() << "no validator " << name;
  return run.validators.front();
}

// Within 10 % or 0.1 mm, whichever is larger.
::testing::AssertionResult Near(double figure, double expected) {
  const double tolerance = std::max(0.1 * std::fabs(expected), 0.1);
  if (std::fabs(figure - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << figure << " is not within " << tolerance << " of " << expected;
}

TEST(GuideValidation, ACleanSessionPassesEveryStep) {
  const Plan plan = DefaultPlan();
  const GuideRun run = Validate(plan, guided::Perform(plan));
  ASSERT_EQ(run.steps.size(), plan.steps.size());
  for (const StepResult& s : run.steps) {
    EXPECT_TRUE(s.matched) << StepLine(s);
    EXPECT_EQ(s.verdict, Verdict::kPass) << StepLine(s);
    EXPECT_EQ(s.skipped, 0u) << StepLine(s);
  }
  for (const ValidatorResult& v : run.validators) {
    EXPECT_EQ(v.verdict, Verdict::kPass) << v.name << ": " << v.detail;
  }
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_LT(Validator(run, "accuracy").figure.value(), 0.1);
  EXPECT_LT(Validator(run, "edge-reach").figure.value(), 0.1);
  // `fingers max` on ten slots: ten contacts with ten ids.
  EXPECT_EQ(run.steps[18].count.seen, 10);
  EXPECT_EQ(run.steps[19].count.seen, 20);
}

TEST(GuideValidation, InjectedFaultsComeBackAsTheirFigures) {
  guided::Distortion offset, scale, jitterLow, jitterHigh, bow, drop, dropJitter;
  offset.offsetXMm = 1.5;
  scale.scale = 1.03;
  jitterLow.jitterRmsMm = 0.3;
  jitterHigh.jitterRmsMm = 1.2;
  bow.bowMm = 2.0;
  drop.dropEvery = 5;
  dropJitter.dropEvery = 5;
  dropJitter.jitterRmsMm = 0.3;
  // The farthest tap from the centre lies 0.45 of each side away from it.
  const double scaleOffset = 0.03 * 0.45 * std::hypot(guided::kWidthMm, guided::kHeightMm);
  const struct {
    const char* name;
    guided::Distortion distortion;
    const char* validator;
    double figure;
    bool passes;
  } cases[] = {
      {"offset", offset, "accuracy", 1.5, true},
      {"scale", scale, "accuracy", scaleOffset, false},
      {"jitter 0.3", jitterLow, "jitter", 0.3, true},
      {"jitter 1.2", jitterHigh, "jitter", 1.2, false},
      // A bow of h off the chord lies at most 2h/3 from the line fitted through it.
      {"bow", bow, "linearity", 2.0 * 2 / 3, true},
      // The vertical strokes move 1 mm a report: a single step scatters by a third of it,
      // which is no gap, while a report missing still is.
      {"jitter 0.3, spacing", jitterLow, "spacing", 1.0, true},
      {"every fifth missing", drop, "spacing", 2.0, false},
  };
  const Plan plan = DefaultPlan();
  for (const auto& c : cases) {
    const GuideRun run = Validate(plan, guided::Perform(plan, c.distortion));
    const ValidatorResult& v = Validator(run, c.validator);
    ASSERT_TRUE(v.figure) << c.name;
    EXPECT_TRUE(Near(*v.figure, c.figure)) << c.name;
    EXPECT_EQ(v.verdict, c.passes ? Verdict::kPass : Verdict::kFail) << c.name << ": " << v.detail;
  }
  // Missing reports still fail on the jittery screen, though its scatter blurs the figure.
  EXPECT_EQ(Validator(Validate(plan, guided::Perform(plan, dropJitter)), "spacing").verdict,
            Verdict::kFail);
  // The bowed strokes lie h from the prompted lines, at their middle.
  const GuideRun run = Validate(plan, guided::Perform(plan, bow));
  for (const StepResult& s : run.steps) {
    if (s.step.kind == StepKind::kLine) {
      EXPECT_TRUE(Near(s.line.promptMaxMm, 2.0)) << StepLine(s);
    }
  }
}

TEST(GuideValidation, CalibrationUndoesTheAxesAndNamesThem) {
  guided::Distortion offset, scale, swapped, inverted, both;
  offset.offsetXMm = 1.5;
  scale.scale = 1.03;
  swapped.swapXy = true;
  inverted.invertY = true;
  both.swapXy = both.invertY = true;
  both.scale = 0.97;
  const struct {
    const char* name;
    guided::Distortion distortion;
    bool swapXy, invertX, invertY;
    const char* text;  // the matrix as printed, when it is exact
  } cases[] = {
      {"clean", {}, false, false, false, "1 0 0 0 1 0"},
      {"offset", offset, false, false, false, nullptr},
      {"scale", scale, false, false, false, nullptr},
      {"swapped", swapped, true, false, false, "0 1 0 1 0 0"},
      {"inverted Y", inverted, false, false, true, "1 0 0 0 -1 1"},
      // Swapped after inverting: the target's X comes from the reported Y, upside down.
      {"swapped, inverted, scaled", both, true, true, false, nullptr},
  };
  const Plan plan = DefaultPlan();
  for (const auto& c : cases) {
    const GuideRun run = Validate(plan, guided::Perform(plan, c.distortion));
    const Calibration& cal = run.calibration;
    ASSERT_TRUE(cal.valid) << c.name;
    const std::vector<double> expected = guided::UndoingMatrix(c.distortion);
    const auto [low, high] = std::minmax_element(expected.begin(), expected.end());
    const double tolerance = 0.005 * (*high - *low);
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_NEAR(cal.matrix[i], expected[i], tolerance) << c.name << " coefficient " << i;
    }
    EXPECT_EQ(cal.swapXy, c.swapXy) << c.name;
    EXPECT_EQ(cal.invertX, c.invertX) << c.name;
    EXPECT_EQ(cal.invertY, c.invertY) << c.name;
    EXPECT_LT(cal.residualMm, 0.1) << c.name;
    if (c.text) {
      EXPECT_EQ(MatrixText(cal), c.text) << c.name;
    }
  }
}

TEST(GuideValidation, ContactCountFaultsAreNamed) {
  // Performed with fewer fingers or taps than the plan asks for.
  const struct {
    const char* performed;
    const char* asked;
    const char* says;
  } cases[] = {
      {"fingers 2\n", "fingers 3\n", "2 of 3 fingers down at once"},
      {"drumroll 18\n", "drumroll 20\n", "18 of 20 taps seen"},
  };
  for (const auto& c : cases) {
    const GuideRun run = Validate(ParsedPlan(c.asked), guided::Perform(ParsedPlan(c.performed)));
    ASSERT_TRUE(run.steps[0].matched) << c.asked;
    EXPECT_EQ(run.steps[0].verdict, Verdict::kFail) << c.asked;
    EXPECT_NE(run.steps[0].count.detail.find(c.says), std::string::npos)
        << run.steps[0].count.detail;
    EXPECT_EQ(Validator(run, "contact-count").figure.value(), 1) << c.asked;
  }
  // The second finger given the first one's tracking id while both are down.
  const Plan plan = ParsedPlan("fingers 2\n");
  guided::Session session = guided::Perform(plan);
  int ids = 0;
  for (InputEvent& e : session.events) {
    if (e.type == EV_ABS && e.code == ABS_MT_TRACKING_ID && e.value >= 0 && ids++ == 1)
      e.value = 100;
  }
  const GuideRun run = Validate(plan, session);
  EXPECT_NE(run.steps[0].count.detail.find("ids given to two contacts at once"), std::string::npos)
      << run.steps[0].count.detail;
  EXPECT_EQ(run.ExitCode(), 3);
}

TEST(GuideValidation, StepsTakeTouchesInOrderUntilTheirRuleIsMet) {
  // A stroke before the taps is passed over by the first tap; the hold finds none.
  const GuideRun run =
      Validate(ParsedPlan("tap 0.5 0.5\ntap 0.95 0.95\nhold 0.5 0.5 3\nline 0 0 1 1\n"),
               guided::Perform(ParsedPlan("line 0 0.5 1 0.5\ntap 0.5 0.5\ntap 0.95 0.95\n")));
  ASSERT_EQ(run.steps.size(), 4u);
  EXPECT_TRUE(run.steps[0].matched);
  EXPECT_EQ(run.steps[0].skipped, 1u);
  EXPECT_EQ(run.steps[0].verdict, Verdict::kPass);
  EXPECT_EQ(run.steps[1].verdict, Verdict::kPass);
  EXPECT_FALSE(run.steps[2].matched);
  EXPECT_EQ(StepLine(run.steps[2]), "step 3: no matching touches (hold 0.5 0.5 3)");
  EXPECT_FALSE(run.steps[3].reached);
  EXPECT_EQ(run.ExitCode(), 3);
}

TEST(GuideValidation, MillimetresComeFromTheSizeGivenWhenTheDeviceDeclaresNoResolution) {
  DeviceInfo device = guided::GuidedDevice();
  for (int code : {ABS_X, ABS_Y, ABS_MT_POSITION_X, ABS_MT_POSITION_Y})
    device.axes[static_cast<std::size_t>(code)].resolution = 0;
  DeviceSpace space;
  std::string error;
  EXPECT_FALSE(space.Set(device, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, {}, &error));
  EXPECT_NE(error.find("--size-mm"), std::string::npos) << error;
  ASSERT_TRUE(space.Set(device, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, {409.5, 239.9}, &error));
  EXPECT_FALSE(space.fromResolution());
  EXPECT_NEAR(space.Mm(guided::kMaxX, guided::kMaxY).x, 409.5, 1e-9);
  EXPECT_NEAR(space.Mm(guided::kMaxX, guided::kMaxY).y, 239.9, 1e-9);
  EXPECT_NE(space.Describe().find("declares no resolution"), std::string::npos);
  // A declared resolution wins over a size given.
  ASSERT_TRUE(
      space.Set(guided::GuidedDevice(), ABS_MT_POSITION_X, ABS_MT_POSITION_Y, {100, 100}, &error));
  EXPECT_TRUE(space.fromResolution());
  EXPECT_NEAR(space.widthMm(), guided::kWidthMm, 1e-9);
}

}  // namespace
}  // namespace touchtool
