// The report pages: text from devices and files shown as text, nothing fetched, and every
// plot drawn when a real browser renders them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "support/test_env.h"
#include "tools/touch/check_fixture_support.h"
#include "tools/touch/guide_command.h"
#include "tools/touch/guided_session_support.h"
#include "tools/touch/headless_chromium_support.h"
#include "tools/touch/record/observed_source.h"
#include "tools/touch/record/recorder.h"
#include "tools/touch/report/html_page.h"
#include "tools/touch/touch_tool.h"

namespace touchtool {
namespace {

// Holds what each output format must neutralise: tags that would close the surrounding element,
// both quote kinds, an ampersand, a control byte and a byte that is not valid UTF-8.
constexpr const char* kHostileName = "</svg><script>alert(1)</script>\"&'<b>\x01\xff";

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// such as 0xff become where char is signed.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Runs the tool in this process, with a stop flag that stays false. `out` receives standard output
// followed by standard error, so a test that compares it whole also fails on a stray message.
int Tool(const std::vector<std::string>& args, std::string* out = nullptr) {
  std::ostringstream o, e;
  const std::atomic<bool> stop{false};
  const int code = RunTouchTool(args, o, e, stop);
  if (out) *out = o.str() + e.str();
  return code;
}

// A guided session on a device named `name`, recorded to `path`.
void WriteGuidedSession(const std::string& name, const std::string& path) {
  Plan plan;
  std::string error;
  ASSERT_TRUE(ParsePlan(DefaultPlanText(), "default.plan", &plan, &error));
  guided::Distortion d;
  d.offsetXMm = 1.0;
  guided::Session session = guided::Perform(plan, d);
  // The name must be replaced before the source is built below, since the recorder learns of the
  // device from there.
  session.device.name = name;
  std::unique_ptr<Recorder> recorder = MakeRecorder(path, RecordFormat::kLibinputYaml, &error);
  ASSERT_TRUE(recorder) << error;
  {
    // The inner block destroys the source and its observer list before Close finishes the
    // recording.
    const EventObservers observers{recorder.get()};
    const ObservedSource source(observers, session.device);
    for (const InputEvent& e : session.events) source.Event(e);
  }
  ASSERT_TRUE(recorder->Close(&error)) << error;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A plain text search over the lower-cased page, so "HREF=" is caught as well. Escaped text passes
// for "<script" because its "<" has become "&lt;", but "src=" or "url(" fails even in visible
// text.
void ExpectSelfContained(const std::string& html) {
  const std::string lower = Lower(html);
  for (const char* outside :
       {"<script", "src=", "href=", "@import", "url(", "<link", "@font-face"}) {
    EXPECT_EQ(lower.find(outside), std::string::npos) << outside;
  }
}

TEST(ReportPage, HtmlEscapeLeavesNoMarkup) {
  // Valid multi-byte characters pass unchanged, while bad input gives one replacement per byte: in
  // the last case 0xff and 0xc3 give two, "(" survives, and the two malformed three-byte sequences
  // give six. The space before "bell" keeps its "b" and "e" from being read as part of the hex
  // escape.
  const struct {
    std::string text, html;
  } cases[] = {
      {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&#39;"},
      {"</svg><script>", "&lt;/svg&gt;&lt;script&gt;"},
      {"\x01 bell\x7f", "&#xFFFD; bell&#xFFFD;"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
      {"\xff\xc3(\xed\xa0\x80\xe0\x80\xaf",
       "&#xFFFD;&#xFFFD;(&#xFFFD;&#xFFFD;&#xFFFD;&#xFFFD;&#xFFFD;&#xFFFD;"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlEscape(c.text), c.html) << c.text;
}

class RenderedReports : public ::testing::Test {
 protected:
  testing_support::TestDirs dirs_;
};

TEST_F(RenderedReports, AGuidePageShowsAHostileNameAsTextAndDrawsEveryPlot) {
  const std::string session = dirs_.root() + "/session.yml";
  WriteGuidedSession(kHostileName, session);
  const std::string report = dirs_.root() + "/guide";
  std::string out;
  ASSERT_EQ(Tool({"guide", "--replay", session, "--report", report}, &out), 0) << out;
  const std::string html = testing_support::ReadFile(report + "/report.html");
  ExpectSelfContained(html);
  EXPECT_NE(html.find("&lt;/svg&gt;&lt;script&gt;alert(1)&lt;/script&gt;&quot;&amp;&#39;&lt;b&gt;"),
            std::string::npos);
  // The udev rule cannot be broken out of either. (The recording keeps the byte that is
  // not UTF-8 as the character of that number.)
  const std::string rules = testing_support::ReadFile(report + "/calibration.rules");
  // Markup may stay here, as a rules file is not HTML. What matters is the double quote, which
  // would end the ATTRS value: it becomes "?", as does the control byte.
  EXPECT_NE(rules.find("ATTRS{name}==\"</svg><script>alert(1)</script>?&'<b>?\xc3\xbf\""),
            std::string::npos)
      << rules;
  // Taps, intervals and a plot for each of the twenty steps.
  const std::size_t plots = Count(html, "<svg class=\"plot\"");
  EXPECT_EQ(plots, 22u);

  chromium_page::Rendered page;
  ASSERT_TRUE(chromium_page::Render(report + "/report.html", dirs_.root(), 1200, 6000, &page));
  // front() is evaluated only when the expectation fails, so it is not called on an empty console
  // list.
  EXPECT_TRUE(page.console.empty()) << page.console.front();
  const std::vector<chromium_page::Box> boxes =
      chromium_page::FindBoxes(page.image, kPlotWidth, kPlotHeight, 0xfa, 0xfa, 0xf4);
  // Ties the picture to the markup: a plot present in the HTML but not rendered at its full size
  // makes the counts differ.
  EXPECT_EQ(boxes.size(), plots);
  for (const chromium_page::Box& b : boxes) {
    EXPECT_GT(b.dataPixels, 30) << "the plot at " << b.x << "," << b.y << " is empty";
  }
}

TEST_F(RenderedReports, ACheckPageDrawsIntervalsPathsAndSizesWithTheFailuresMarked) {
  const std::string recording =
      testing_support::RecordingPath("N-Trig_MultiTouch.1-finger-drag-NW-SE.yml");
  ASSERT_TRUE(testing_support::InputExists(recording));
  const std::string report = dirs_.root() + "/check";
  std::string out;
  // The exit code is kept because the replay of the recorded session must return the same one.
  const int code = Tool({"--check", "--replay", recording, "--report", report}, &out);
  ASSERT_TRUE(code == 0 || code == 3) << out;
  const std::string html = testing_support::ReadFile(report + "/report.html");
  ExpectSelfContained(html);
  for (const char* id : {"plot-intervals", "plot-paths", "plot-sizes"}) {
    EXPECT_NE(html.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
  }
  EXPECT_EQ(testing_support::ReadFile(report + "/report.json").front(), '{');
  // Each failed check's first occurrence is marked on the sizes over time, numbered.
  check_fixtures::Stream stream;
  ASSERT_TRUE(check_fixtures::Load("N-Trig_MultiTouch.1-finger-drag-NW-SE.events", &stream));
  // The expected failures are computed here from the .events recording, apart from the tool's own
  // run on the .yml one.
  const CheckReport checks = check_fixtures::RunChecks(stream);
  int marked = 0;
  for (const CheckResult& c : checks.checks) {
    // A failure without a first occurrence takes no number, so the labels stay consecutive: if the
    // second of three failures has none, the third is labelled 2.
    if (c.verdict != Verdict::kFail || !c.first) continue;
    ++marked;
    EXPECT_NE(html.find(std::to_string(marked) + " " + c.name + " at "), std::string::npos)
        << c.name;
  }
  // Without at least one marked failure the loop above would have proved nothing.
  EXPECT_GE(marked, 1);
  // Each mark accounts for exactly one dashed stroke, so a dashed line added elsewhere on the page
  // breaks this count.
  EXPECT_EQ(Count(html, "stroke-dasharray"), static_cast<std::size_t>(marked));
  // The recorded session checks again to the same result.
  std::string again;
  EXPECT_EQ(Tool({"--check", "--replay", report + "/session.yml", "--json", "-"}, &again), code);
  EXPECT_EQ(again, testing_support::ReadFile(report + "/report.json"));

  chromium_page::Rendered page;
  ASSERT_TRUE(chromium_page::Render(report + "/report.html", dirs_.root(), 1200, 1600, &page));
  EXPECT_TRUE(page.console.empty()) << page.console.front();
  const std::vector<chromium_page::Box> boxes =
      chromium_page::FindBoxes(page.image, kPlotWidth, kPlotHeight, 0xfa, 0xfa, 0xf4);
  // The three plots are those whose ids were looked up above.
  ASSERT_EQ(boxes.size(), 3u);
  for (const chromium_page::Box& b : boxes) EXPECT_GT(b.dataPixels, 30) << b.x << "," << b.y;
}

// Neither name is created by the test: the refusal has to come from the combination of options,
// not from opening a file.
TEST(ReportPage, ACheckReportNeedsCheck) {
  std::string out;
  EXPECT_EQ(Tool({"--replay", "x.yml", "--report", "dir"}, &out), 2);
  EXPECT_NE(out.find("--report does not go with feed"), std::string::npos) << out;
}

}  // namespace
}  // namespace touchtool
