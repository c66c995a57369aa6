// orvalis-touch guide on the emulated device node with a headless OrvalisView running:
// the device performs the default plan step by step, held at each step until the test
// has taken a snapshot of the view, which shows that step's prompt where its targets or
// line fall. The session the run recorded validates offline to the same result.
#include <cairo.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/emulated_device_support.h"
#include "platform/port/port_guide_prompt.h"
#include "render/guide_prompt.h"
#include "tools/touch/guide/plan.h"
#include "tools/touch/guided_session_support.h"
#include "tools/touch/record/observed_source.h"
#include "tools/touch/record/recorder.h"
#include "tools/touch/record/recording.h"

namespace {

using e2e::Ctl;
using testing_support::TestDirs;
using touchtool::StepKind;

constexpr int kWidth = 1280, kHeight = 800;
const plat::ColorRef kPending = GuidePromptColor(plat::GuideVerdict::kPending);
const plat::ColorRef kPass = GuidePromptColor(plat::GuideVerdict::kPass);

// A snapshot's pixels of one exact colour (0x00BBGGRR) in a box.
class Snapshot {
 public:
  explicit Snapshot(const std::string& png)
      : surface_(cairo_image_surface_create_from_png(png.c_str())) {}
  ~Snapshot() { cairo_surface_destroy(surface_); }
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;

  bool Read() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int Count(int x0, int y0, int x1, int y1, plat::ColorRef color) const {
    if (!Read()) return 0;
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const int w = cairo_image_surface_get_width(surface_);
    const int h = cairo_image_surface_get_height(surface_);
    int n = 0;
    for (int y = std::max(0, y0); y <= y1 && y < h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      for (int x = std::max(0, x0); x <= x1 && x < w; ++x) {
        const std::uint32_t p = row[x];
        n += (((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16)) == color;
      }
    }
    return n;
  }
  int Near(double fx, double fy, int reach, plat::ColorRef color) const {
    const int x = static_cast<int>(std::lround(fx * (kWidth - 1)));
    const int y = static_cast<int>(std::lround(fy * (kHeight - 1)));
    return Count(x - reach, y - reach, x + reach, y + reach, color);
  }
  // The prompt's line of text, below the header strip.
  int TextLine(plat::ColorRef color) const { return Count(0, 0, kWidth - 1, 120, color); }

 private:
  cairo_surface_t* surface_;
};

touchtool::Plan DefaultPlan() {
  touchtool::Plan plan;
  std::string error;
  EXPECT_TRUE(touchtool::ParsePlan(touchtool::DefaultPlanText(), "default.plan", &plan, &error))
      << error;
  touchtool::FitPlanToDevice(&plan, 10);
  return plan;
}

// The session as an evemu recording with its description, the file the device plays.
void WriteEvemu(const guided::Session& session, const std::string& path) {
  std::string error;
  std::unique_ptr<touchtool::Recorder> recorder =
      touchtool::MakeRecorder(path, touchtool::RecordFormat::kEvemu, &error);
  ASSERT_TRUE(recorder) << error;
  {
    const touchtool::EventObservers observers{recorder.get()};
    const touchtool::ObservedSource source(observers, session.device);
    for (const touchtool::InputEvent& e : session.events) source.Event(e);
  }
  ASSERT_TRUE(recorder->Close(&error)) << error;
}

// Where each step's touches begin among the recording's events (as the device reads
// them back), and where the last step's end: a step ends with the frame that lifts its
// last contact.
std::vector<std::size_t> StepStarts(const std::string& path, const touchtool::Plan& plan) {
  touchtool::Recording recording;
  std::string error;
  EXPECT_TRUE(touchtool::OpenRecording(path, "", -1, &recording, &error)) << error;
  std::vector<std::size_t> starts{0};
  std::size_t step = 0, index = 0;
  int lifts = 0;
  bool lifting = false;
  touchtool::InputEvent e;
  while (recording.events && recording.events->Next(&e, &error) == touchtool::ReadStatus::kEvent) {
    ++index;
    if (e.type == EV_KEY && e.code == BTN_TOUCH && e.value == 0) lifting = true;
    if (e.type != EV_SYN || e.code != SYN_REPORT || !lifting) continue;
    lifting = false;
    const touchtool::PlanStep& s = plan.steps[step];
    if (++lifts == (s.kind == StepKind::kDrumroll ? s.count : 1)) {
      lifts = 0;
      starts.push_back(index);
      if (++step == plan.steps.size()) break;
    }
  }
  EXPECT_EQ(starts.size(), plan.steps.size() + 1);
  return starts;
}

// The prompt of `s` is on the screen, pending, where its target or line falls.
void ExpectPrompt(const Snapshot& shot, const touchtool::PlanStep& s) {
  EXPECT_GT(shot.TextLine(kPending), 50) << "the instruction";
  switch (s.kind) {
    case StepKind::kTap:
    case StepKind::kHold:
      EXPECT_GT(shot.Near(s.x, s.y, 30, kPending), 100) << "the target's rings and cross";
      EXPECT_GT(shot.Near(s.x, s.y, 2, kPending), 4) << "centred on the target";
      break;
    case StepKind::kLine: {
      // Inside the window's caption and frame, which cover the screen's outer pixels.
      for (double t : {0.1, 0.3, 0.5, 0.7, 0.98}) {
        EXPECT_GT(shot.Near(s.x + t * (s.x2 - s.x), s.y + t * (s.y2 - s.y), 4, kPending), 3)
            << "along the line at " << t;
      }
      const bool across = s.y == s.y2;  // a horizontal line: off it is up or down
      EXPECT_EQ(shot.Near(0.5 * (s.x + s.x2) + (across ? 0 : 0.1),
                          0.5 * (s.y + s.y2) + (across ? 0.1 : 0), 10, kPending),
                0)
          << "off the line";
      break;
    }
    case StepKind::kFingers:
    case StepKind::kDrumroll:
      EXPECT_EQ(shot.Count(0, 121, kWidth - 1, kHeight - 1, kPending), 0) << "no target";
      break;
  }
}

TEST(GuidedDeviceE2E, TheDefaultPlanOnTheDeviceShowsEachPromptAndReplaysToTheSameResult) {
  TestDirs dirs;
  e2e::Viewer viewer(dirs, {"--screen", std::to_string(kWidth) + "x" + std::to_string(kHeight)});
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  const std::string dir = viewer.dir();
  const touchtool::Plan plan = DefaultPlan();
  ASSERT_EQ(plan.steps.size(), 20u);
  const std::string recording = dir + "/performed.evemu";
  WriteEvemu(guided::Perform(plan), recording);
  const std::vector<std::size_t> pauses = StepStarts(recording, plan);
  ASSERT_EQ(pauses.size(), plan.steps.size() + 1);

  // Paused before each step's touches and after the last.
  e2e::DevicePacer pacer(dir + "/pacer.sock");
  const std::string report = dir + "/report", liveJson = dir + "/live.json";
  e2e::Background guide(
      "orvalis-touch",
      {"guide", "--device", e2e::kEmulatedNode, "--report", report, "--json", liveJson}, dir,
      e2e::EmulatedDevice(recording, "", pacer.Settings(pauses)));
  for (std::size_t p = 0; p < pauses.size(); ++p) {
    SCOPED_TRACE("pause " + std::to_string(p));
    ASSERT_EQ(pacer.NextPause(), static_cast<int>(p)) << guide.Stderr();
    const std::string png = dir + "/step" + std::to_string(p + 1) + ".png";
    ASSERT_EQ(Ctl({"snapshot", png}).exitCode, 0);
    const Snapshot shot(png);
    ASSERT_TRUE(shot.Read()) << png;
    if (p < plan.steps.size()) {
      SCOPED_TRACE(plan.steps[p].text);
      ExpectPrompt(shot, plan.steps[p]);
      // The tap before has left the screen, its verdict with it (seen where no text is).
      if (p > 0 && plan.steps[p - 1].kind == StepKind::kTap) {
        const touchtool::PlanStep& before = plan.steps[p - 1];
        if (before.y > 0.2 && (before.x != plan.steps[p].x || before.y != plan.steps[p].y)) {
          EXPECT_EQ(shot.Near(before.x, before.y, 30, kPending), 0);
          EXPECT_EQ(shot.Near(before.x, before.y, 30, kPass), 0);
        }
      }
    } else {
      // The last step's verdict, once its touches are done.
      EXPECT_GT(shot.TextLine(kPass), 50);
      EXPECT_EQ(shot.TextLine(kPending), 0);
    }
    ASSERT_TRUE(pacer.Resume());
  }
  ASSERT_EQ(guide.Wait(), 0) << guide.Stdout() << guide.Stderr();
  EXPECT_EQ(guide.Stderr(), "");
  const std::string out = guide.Stdout();
  for (std::size_t k = 1; k <= plan.steps.size(); ++k) {
    const std::string line =
        "step " + std::to_string(k) + " (" + plan.steps[k - 1].text + "): pass";
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }

  // The prompt went away with the guide.
  const std::string after = dir + "/after.png";
  ASSERT_EQ(Ctl({"snapshot", after}).exitCode, 0);
  const Snapshot gone(after);
  EXPECT_EQ(gone.TextLine(kPass), 0);

  // The recorded session, offline, gives the live result.
  const std::string live = testing_support::ReadFile(liveJson);
  EXPECT_NE(live.find("\"calibration\": {\"matrix\": [1, 0, 0, 0, 1, 0]"), std::string::npos)
      << live;
  EXPECT_NE(live.find("{\"name\": \"accuracy\", \"verdict\": \"pass\""), std::string::npos) << live;
  EXPECT_EQ(testing_support::ReadFile(report + "/report.json"), live);
  const e2e::ToolResult offline =
      e2e::Run("orvalis-touch", {"guide", "--replay", report + "/session.yml", "--json", "-"});
  EXPECT_EQ(offline.exitCode, 0) << offline.err;
  EXPECT_EQ(offline.out, live);
  EXPECT_EQ(viewer.Close(), 0);
}

}  // namespace
