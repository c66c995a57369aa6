// Plans and threshold files as the guide reads them.
#include <gtest/gtest.h>

#include "support/test_env.h"
#include "tools/touch/guide/plan.h"
#include "tools/touch/guide/thresholds.h"

namespace touchtool {
namespace {

// A single plan text carries all the step kinds plus a header comment, a blank line, leading
// spaces and a trailing comment, so the checks below also show that the noise leaves no trace in
// the steps.
TEST(GuidePlan, ReadsEveryKindWithCommentsAndBlankLines) {
  Plan plan;
  std::string error;
  ASSERT_TRUE(
      ParsePlan("# header\n\n  tap 0.05 .95  # corner\nhold 0.5 0.5 3\n"
                "line 0 0.25 1 0.25\nfingers max\nfingers 3\ndrumroll 20\n",
                "p.plan", &plan, &error))
      << error;
  // Eight lines of text give six steps, because the header and the blank line make none.
  ASSERT_EQ(plan.steps.size(), 6u);
  EXPECT_EQ(plan.steps[0].line, 3);
  // The kept text has lost its indentation and its trailing comment, while the numbers stay as
  // written: .95 is not rewritten as 0.95.
  EXPECT_EQ(plan.steps[0].text, "tap 0.05 .95");
  EXPECT_DOUBLE_EQ(plan.steps[0].y, 0.95);
  EXPECT_DOUBLE_EQ(plan.steps[1].seconds, 3);
  EXPECT_DOUBLE_EQ(plan.steps[2].x2, 1);
  // "max" can't be a number yet, as the plan is read without a device, so a flag marks the step
  // until FitPlanToDevice sets its count.
  EXPECT_TRUE(plan.steps[3].deviceFingers);
  EXPECT_EQ(plan.steps[5].kind, StepKind::kDrumroll);
  EXPECT_EQ(plan.steps[5].count, 20);
}

TEST(GuidePlan, ABadLineIsOneErrorNamingFileAndLine) {
  // The values sit just outside their ranges, such as 0 and 11 fingers or 1 and 1001 taps. The
  // spellings nan, 1e-1 and 0x1 are ones strtod would take, so these rows hold the parser to plain
  // decimals even where the value would fit: 1e-1 is 0.1.
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"tapp 0.5 0.5", "unknown step \"tapp\""},
      {"tap 0.5", "tap takes 2 values"},
      {"tap 0.5 0.5 0.5", "tap takes 2 values"},
      {"tap 1.01 0.5", "\"1.01\" is not a fraction"},
      {"tap -0 0.5", "\"-0\" is not a fraction"},
      {"tap 0.5 nan", "\"nan\" is not a fraction"},
      {"tap 1e-1 0.5", "\"1e-1\" is not a fraction"},
      {"tap 0x1 0.5", "\"0x1\" is not a fraction"},
      {"tap . 0.5", "\".\" is not a fraction"},
      {"hold 0.5 0.5 0", "\"0\" is not a time"},
      {"hold 0.5 0.5 61", "\"61\" is not a time"},
      {"line 0.2 0.2 0.2 0.2", "two different ends"},
      {"fingers 0", "\"0\" is not a number of fingers"},
      {"fingers 11", "\"11\" is not a number of fingers"},
      {"fingers all", "\"all\" is not a number of fingers"},
      {"drumroll 1", "\"1\" is not a number of taps"},
      {"drumroll 1001", "\"1001\" is not a number of taps"},
  };
  for (const auto& c : cases) {
    Plan plan;
    std::string error;
    EXPECT_FALSE(ParsePlan(std::string("tap 0.5 0.5\n") + c.line + "\n", "my.plan", &plan, &error))
        << c.line;
    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(error.rfind("my.plan:2: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  Plan plan;
  std::string error;
  // An empty plan is refused as a whole, so its message names the file but no line.
  EXPECT_FALSE(ParsePlan("# nothing\n\n", "empty.plan", &plan, &error));
  EXPECT_EQ(error, "empty.plan: the plan has no steps");
}

TEST(GuidePlan, TheShippedDefaultPlanIsTheBuiltInOne) {
  const std::string path = std::string(ORVALIS_SOURCE_DIR) + "/data/plans/default.plan";
  ASSERT_TRUE(testing_support::InputExists(path));
  // The file must equal the built-in text byte for byte, so a change to one needs the same change
  // to the other, comments included.
  EXPECT_EQ(testing_support::ReadFile(path), DefaultPlanText());
  Plan plan;
  std::string error;
  ASSERT_TRUE(ParsePlan(DefaultPlanText(), "default.plan", &plan, &error)) << error;
  int taps = 0, holds = 0, lines = 0;
  for (const PlanStep& s : plan.steps) {
    // A comparison adds 1 when it holds and 0 when not.
    taps += s.kind == StepKind::kTap;
    holds += s.kind == StepKind::kHold;
    lines += s.kind == StepKind::kLine;
  }
  EXPECT_EQ(taps, 9);
  EXPECT_EQ(holds, 2);
  EXPECT_EQ(lines, 6);
}

TEST(GuidePlan, FingerCountsFitTheDevice) {
  const struct {
    int slots;
    int max, cutFive;
  } cases[] = {{2, 2, 2}, {5, 5, 5}, {16, 10, 5}, {0, 10, 5}, {1, 1, 1}};
  // With 16 slots "max" stops at 10 and five fingers stay five; with 2 slots both become 2. A
  // count of 0 slots is treated like a large device, not as room for no fingers.
  for (const auto& c : cases) {
    Plan plan;
    std::string error;
    ASSERT_TRUE(ParsePlan("fingers max\nfingers 5\n", "p", &plan, &error));
    const std::vector<std::string> notes = FitPlanToDevice(&plan, c.slots);
    EXPECT_EQ(plan.steps[0].count, c.max) << c.slots;
    EXPECT_EQ(plan.steps[1].count, c.cutFive) << c.slots;
    // "max" is noted on any of these devices, a fixed count only when it was cut. The assertion
    // stops the test before notes[1] could be read past the end.
    ASSERT_EQ(notes.size(), c.cutFive < 5 ? 2u : 1u) << c.slots;
    EXPECT_EQ(notes[0], "p:1: fingers max means " + std::to_string(c.max) + " on this device");
    if (c.cutFive < 5) {
      EXPECT_EQ(notes[1], "p:2: fingers 5 cut to the device's " + std::to_string(c.cutFive));
    }
  }
}

TEST(GuideThresholds, AFileOverridesByNameAndRefusesTheRest) {
  GuideThresholds t;
  std::string error;
  ASSERT_TRUE(ParseGuideThresholds("# stricter\naccuracy_mm = 1.25\n\njitter_mm=0.5 # held\n",
                                   "t.txt", &t, &error))
      << error;
  EXPECT_DOUBLE_EQ(t.accuracyMm, 1.25);
  EXPECT_DOUBLE_EQ(t.jitterMm, 0.5);
  // A name the file leaves out keeps its default.
  EXPECT_DOUBLE_EQ(t.linearityMm, GuideThresholds{}.linearityMm);
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"accuracy 2", "t.txt:1: not a NAME=VALUE line"},
      {"accurracy_mm=2", "t.txt:1: unknown threshold \"accurracy_mm\""},
      {"jitter_mm=", "t.txt:1: jitter_mm: \"\" is not a number"},
      {"jitter_mm=-1", "t.txt:1: jitter_mm: \"-1\" is not a number"},
      {"jitter_mm=0", "is not a number above 0"},
      {"jitter_mm=1e9", "is not a number"},
      {"jitter_mm=inf", "is not a number"},
  };
  for (const auto& c : cases) {
    GuideThresholds kept;
    EXPECT_FALSE(ParseGuideThresholds(c.text, "t.txt", &kept, &error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // A refused file must not leave a half-read value behind: after "jitter_mm=-1" the limit is
    // still the default.
    EXPECT_DOUBLE_EQ(kept.jitterMm, GuideThresholds{}.jitterMm);
  }
}

}  // namespace
}  // namespace touchtool
