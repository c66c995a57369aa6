// The guide's prompts on the view: what each step and verdict sends through the port, as
// the view decodes it, and a view that refuses them costing one warning only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/port/port.h"
#include "platform/port/port_guide_prompt.h"
#include "platform/port/port_server_thread.h"
#include "support/test_env.h"
#include "tools/touch/guide/view_prompter.h"

namespace {

using touchtool::GuidePrompt;
using touchtool::StepKind;
using touchtool::Verdict;

struct Seen {
  plat::GuidePrompt prompt;
  std::u16string text;
};
std::vector<Seen> g_seen;
bool g_refuse = false;

// Serves prompts as the view does: decoded and checked, or refused.
plat::PortReply Record(plat::Hwnd, const std::uint8_t* payload, std::size_t size) {
  if (g_refuse) return plat::PortReply{static_cast<std::int32_t>(plat::kErrorGeneric), "no view"};
  plat::GuidePrompt prompt;
  std::string error;
  if (!plat::DecodeGuidePrompt(payload, size, &prompt, &error))
    return plat::PortReply{static_cast<std::int32_t>(plat::kErrorInvalidData), error};
  g_seen.push_back({prompt, std::u16string(prompt.text, prompt.textLength)});
  return plat::PortReply{};
}

class ViewPrompterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    g_refuse = false;
    ASSERT_TRUE(server_.Start()) << server_.error();
    plat::SetPortHandler(plat::PortRequest::kGuidePrompt, &Record);
  }
  void TearDown() override { plat::SetPortHandler(plat::PortRequest::kGuidePrompt, nullptr); }

  testing_support::TestDirs dirs_;
  port_test::PortServerThread server_{port_test::UniqueClassName("Prompter")};
};

GuidePrompt Step(std::size_t index, StepKind kind) {
  GuidePrompt p;
  p.index = index;
  p.count = 5;
  p.kind = kind;
  p.instruction = "Do it";
  if (kind == StepKind::kTap) p.targets = {{0.3, 1.2}};  // off the screen: brought onto it
  if (kind == StepKind::kLine) {
    p.hasLine = true;
    p.from = {0.05, 0.5};
    p.to = {0.95, 0.5};
  }
  return p;
}

TEST_F(ViewPrompterTest, EachStepAndItsVerdictReachTheViewAndTheLastPromptIsTakenAway) {
  std::ostringstream err;
  {
    touchtool::ViewPrompter prompter(server_.className(), &err);
    prompter.ShowStep(Step(2, StepKind::kTap));
    prompter.ShowVerdict(2, Verdict::kFail, "offset 3.1 mm\nat the edge");
    prompter.ShowVerdict(4, Verdict::kPass, "not the step shown");
    prompter.ShowStep(Step(3, StepKind::kLine));
    prompter.ShowStep(Step(4, StepKind::kFingers));
    std::string longText;
    for (int i = 0; i < 150; ++i) longText += "\xC3\xA9";  // é, 2 bytes each
    prompter.ShowVerdict(4, Verdict::kPass, longText);
  }
  EXPECT_EQ(err.str(), "");
  ASSERT_EQ(g_seen.size(), 6u);
  const plat::GuidePrompt& tap = g_seen[0].prompt;
  EXPECT_EQ(tap.kind, plat::GuideStepKind::kTap);
  EXPECT_EQ(tap.step, 2);
  EXPECT_EQ(tap.count, 5);
  ASSERT_EQ(tap.pointCount, 1);
  EXPECT_DOUBLE_EQ(tap.points[0].x, 0.3);
  EXPECT_DOUBLE_EQ(tap.points[0].y, 1.0);
  EXPECT_EQ(tap.verdict, plat::GuideVerdict::kPending);
  EXPECT_EQ(g_seen[0].text, u"Do it");
  EXPECT_EQ(g_seen[1].prompt.verdict, plat::GuideVerdict::kFail);
  EXPECT_EQ(g_seen[1].text, u"offset 3.1 mm at the edge");
  EXPECT_EQ(g_seen[2].prompt.kind, plat::GuideStepKind::kLine);
  ASSERT_EQ(g_seen[2].prompt.pointCount, 2);
  EXPECT_DOUBLE_EQ(g_seen[2].prompt.points[1].x, 0.95);
  EXPECT_EQ(g_seen[3].prompt.kind, plat::GuideStepKind::kFingers);
  EXPECT_EQ(g_seen[3].prompt.pointCount, 0);
  EXPECT_EQ(g_seen[4].text, std::u16string(100, u'é')) << "cut to 200 bytes, whole characters";
  EXPECT_EQ(g_seen[5].prompt.kind, plat::GuideStepKind::kNone) << "taken away at the end";
}

// The last step's verdict stays for the person at the screen to read when the run ends;
// a run cut short takes its prompt away.
TEST_F(ViewPrompterTest, TheLastStepsVerdictStaysWhenTheRunEnds) {
  struct Case {
    const char* what;
    bool lastVerdict;  // the run got as far as the verdict of its step 5 of 5
    plat::GuideStepKind endsWith;
    plat::GuideVerdict verdict;
  } cases[] = {
      {"a whole run", true, plat::GuideStepKind::kTap, plat::GuideVerdict::kWarn},
      {"a run cut at its last step", false, plat::GuideStepKind::kNone,
       plat::GuideVerdict::kPending},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_seen.clear();
    std::ostringstream err;
    {
      touchtool::ViewPrompter prompter(server_.className(), &err);
      prompter.ShowStep(Step(4, StepKind::kLine));
      prompter.ShowVerdict(4, Verdict::kPass, "straight");
      prompter.ShowStep(Step(5, StepKind::kTap));
      if (c.lastVerdict) prompter.ShowVerdict(5, Verdict::kWarn, "offset 2.0 mm");
    }
    EXPECT_EQ(err.str(), "");
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.back().prompt.kind, c.endsWith);
    EXPECT_EQ(g_seen.back().prompt.verdict, c.verdict);
    if (c.lastVerdict) {
      EXPECT_EQ(g_seen.back().text, u"offset 2.0 mm");
    }
  }
  // The next run's first prompt takes its place.
  g_seen.clear();
  touchtool::ViewPrompter next(server_.className(), nullptr);
  next.ShowStep(Step(1, StepKind::kTap));
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].prompt.verdict, plat::GuideVerdict::kPending);
}

TEST_F(ViewPrompterTest, AViewThatRefusesThePromptsCostsOneWarning) {
  g_refuse = true;
  std::ostringstream err;
  {
    touchtool::ViewPrompter prompter(server_.className(), &err);
    prompter.ShowStep(Step(1, StepKind::kTap));
    g_refuse = false;  // nothing more is tried
    prompter.ShowVerdict(1, Verdict::kPass, "ok");
    prompter.ShowStep(Step(2, StepKind::kTap));
  }
  EXPECT_TRUE(g_seen.empty());
  EXPECT_EQ(err.str(),
            "orvalis-touch: warning: the prompts cannot be shown on OrvalisView (no view); the "
            "guide goes on without them\n");
}

}  // namespace

// Text from a plan reaches the view as well-formed UTF-8 without controls, cut to whole
// characters.
TEST(PromptText, KeepsCharactersBlanksControlsAndDropsWhatIsNotUtf8) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"tap\there", "tap here"},
      {"caf\xC3\xA9 \xE2\x86\x92", "caf\xC3\xA9 \xE2\x86\x92"},
      {"\xC2\x9B[2J", " [2J"},  // a C1 control
      {"a\xC3"
       "b",
       "ab"},                            // a lead byte with no continuation
      {"\xC0\xAFx\xED\xA0\x80y", "xy"},  // an overlong form, a surrogate
      {"\xF8\x88\x80\x80\x80z", "z"},    // no lead byte at all
  };
  for (const auto& c : cases) EXPECT_EQ(touchtool::PromptText(c.in), c.out) << c.in;
  std::string many;
  for (std::size_t i = 0; i < plat::kGuideMaxTextBytes; ++i) many += "\xC3\xA9";
  const std::string cut = touchtool::PromptText(many);
  EXPECT_LE(cut.size(), plat::kGuideMaxTextBytes);
  EXPECT_GE(cut.size() + 2, plat::kGuideMaxTextBytes);
  EXPECT_EQ(cut.size() % 2, 0u);
}
