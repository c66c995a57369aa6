// orvalis-touch guide run in process: its options, the shipped recordings (which follow
// no plan), the JSON and the report folder, and a guided session replayed from it.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <filesystem>
#include <sstream>

#include "support/test_env.h"
#include "tools/touch/guide/live_guide.h"
#include "tools/touch/guide_command.h"
#include "tools/touch/guided_session_support.h"
#include "tools/touch/record/observed_source.h"
#include "tools/touch/record/recorder.h"

namespace touchtool {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int code;
  std::string out, err;
};

// The stop flag is never raised, so a run ends by itself, when its source does or on an error.
Ran Guide(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const std::atomic<bool> stop{false};
  const int code = RunGuideCommand(args, out, err, stop);
  return {code, out.str(), err.str()};
}

// The session as a `libinput record` file, as a guided run would have recorded it.
std::string WriteSession(const guided::Session& session, const std::string& path) {
  std::string error;
  std::unique_ptr<Recorder> recorder = MakeRecorder(path, RecordFormat::kLibinputYaml, &error);
  EXPECT_TRUE(recorder) << error;
  {
    // The observers only borrow the recorder, which stays owned by the unique_ptr. The block ends
    // them and the source before Close, so nothing can send an event to a closed file.
    const EventObservers observers{recorder.get()};
    const ObservedSource source(observers, session.device);
    for (const InputEvent& e : session.events) source.Event(e);
  }
  EXPECT_TRUE(recorder->Close(&error)) << error;
  return path;
}

// The command falls back on this plan when it gets no --plan, so a session performed from it
// matches the command's steps one by one.
Plan DefaultPlan() {
  Plan plan;
  std::string error;
  EXPECT_TRUE(ParsePlan(DefaultPlanText(), "default.plan", &plan, &error));
  return plan;
}

TEST(GuideCommand, ShippedRecordingsEndWithAStepThatFindsNoTouches) {
  std::vector<std::vector<std::string>> runs;
  for (const auto& entry : fs::directory_iterator(testing_support::RecordingsDir())) {
    const std::string path = entry.path().string(), ext = entry.path().extension().string();
    const std::string name = entry.path().filename().string();
    // These formats describe their device themselves. An .events file holds events alone and needs
    // the description from a .desc file.
    if (ext == ".yml" || ext == ".evemu") runs.push_back({"--replay", path});
    if (ext == ".events") {
      // The part before the first dot names the device, so its recordings share one description:
      // EP0430M09.2-finger-scroll-down.events goes with EP0430M09.desc.
      runs.push_back({"--replay", path, "--desc",
                      testing_support::RecordingPath(name.substr(0, name.find('.')) + ".desc")});
    }
  }
  // Keeps an empty directory from passing with no runs at all.
  ASSERT_GE(runs.size(), 40u);
  for (std::vector<std::string> args : runs) {
    // Some of these devices declare no resolution, and without a size the command would refuse
    // them with code 1 before the first step.
    args.insert(args.end(), {"--size-mm", "300x200"});
    const Ran r = Guide(args);
    // Code 3 means that the session ran but not every step passed; 1 and 2 are kept for runs that
    // could not be done.
    EXPECT_EQ(r.code, 3) << args[1] << ": " << r.err;
    // The last step line is the one that ran out of touches.
    std::istringstream lines(r.out);
    std::string line, last;
    while (std::getline(lines, line)) {
      if (line.rfind("step ", 0) == 0) last = line;
    }
    EXPECT_NE(last.find(": no matching touches ("), std::string::npos) << args[1] << ": " << last;
  }
}

TEST(GuideCommand, WrongUsageAndBadFilesAreOneLineNamingTheFault) {
  testing_support::TestDirs dirs;
  const std::string plan = dirs.root() + "/bad.plan";
  testing_support::WriteFile(plan, "tap 0.5 0.5\nfingers 12\n");
  const std::string recording =
      testing_support::RecordingPath("EP0430M09.2-fingers-touch-release.yml");
  // Code 2 is for a command line that is wrong in itself. Code 1 is for a correct one whose
  // recording, plan, panel size or output cannot be used; the last case, for instance, gives an
  // existing file as the report folder. Options are tried in both forms, "--json=" and "--json".
  const struct {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{}, 2, "no source given"},
      {{"--replay"}, 2, "--replay needs a file"},
      {{"--replay=" + recording, "--size-mm=300x200", "--json="}, 2, "--json: an empty value"},
      {{"--replay", recording, "--frobnicate", "1"}, 2, "unknown argument \"--frobnicate\""},
      {{"--replay", recording, "--script", "x"}, 2, "one source only"},
      {{"--replay", recording, "--size-mm", "300"}, 2, "--size-mm 300: not WxH"},
      {{"--replay", recording, "--size-mm", "0x10"}, 2, "--size-mm 0x10"},
      {{"--device", "/dev/null", "--desc", "d"}, 2, "--desc and --device-index go with --replay"},
      {{"--replay", recording}, 1, "declares no resolution for its position axes: give its size"},
      {{"--replay", recording, "--size-mm", "300x200", "--plan", plan}, 1, "bad.plan:2: "},
      {{"--replay", recording, "--size-mm", "300x200", "--plan", dirs.root() + "/none"}, 1, "none"},
      {{"--replay", dirs.root() + "/missing.yml", "--size-mm", "300x200"}, 1, "missing.yml"},
      {{"--replay", recording, "--size-mm", "300x200", "--json", dirs.root() + "/none/x.json"},
       1,
       "--json "},
      {{"--replay", recording, "--size-mm", "300x200", "--report", plan}, 1, "--report "},
  };
  for (const auto& c : cases) {
    const Ran r = Guide(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("orvalis-touch: "), 0u) << r.err;
  }
  // Help that was asked for is a success and goes to stdout, unlike the usage errors above.
  EXPECT_EQ(Guide({"--help"}).code, 0);
  EXPECT_NE(Guide({"--help"}).out.find("--size-mm WxH"), std::string::npos);
}

TEST(GuideCommand, AReportReplaysToTheSameResult) {
  testing_support::TestDirs dirs;
  // A shift of 1.5 mm to the side and a Y axis upside down: most taps then miss, but a calibration
  // can undo both exactly.
  guided::Distortion skewed;
  skewed.offsetXMm = 1.5;
  skewed.invertY = true;
  const std::string session =
      WriteSession(guided::Perform(DefaultPlan(), skewed), dirs.root() + "/s.yml");
  const std::string report = dirs.root() + "/report";
  // No size is needed here, because the performed session's device declares its resolution.
  const Ran first = Guide({"--replay", session, "--report", report, "--json", "-"});
  EXPECT_EQ(first.code, 3) << first.err;  // the taps miss their targets
  // With the JSON on stdout, stdout holds nothing else.
  ASSERT_EQ(first.out.front(), '{');
  EXPECT_EQ(first.out, testing_support::ReadFile(report + "/report.json"));
  for (const char* file : {"report.html", "session.yml", "calibration.rules"}) {
    EXPECT_TRUE(fs::is_regular_file(report + "/" + file)) << file;
  }
  EXPECT_NE(testing_support::ReadFile(report + "/calibration.rules")
                .find("ATTRS{name}==\"Guided Test Panel\", ENV{LIBINPUT_CALIBRATION_MATRIX}=\"1 0"),
            std::string::npos);
  EXPECT_NE(first.out.find("\"swap_xy\": false, \"invert_x\": false, \"invert_y\": true"),
            std::string::npos)
      << first.out;
  // The report's own copy of the session, replayed, must give the same JSON to the byte. A value
  // that depended on the run itself, such as a path or the time of day, would break this.
  const Ran again = Guide({"--replay", report + "/session.yml", "--json", "-"});
  EXPECT_EQ(again.code, first.code);
  EXPECT_EQ(again.out, first.out);

  // Without --json on stdout: a line per step, the table, the calibration.
  const Ran table = Guide({"--replay", report + "/session.yml", "--json", dirs.root() + "/r.json"});
  EXPECT_EQ(testing_support::ReadFile(dirs.root() + "/r.json"), first.out);
  // With Y inverted, a tap meant for 0.05 of the height lands at 0.95, off by 0.9 of it. That is
  // 135 mm on a panel 150 mm high, beside which the 1.5 mm shift hardly counts.
  EXPECT_NE(table.out.find("step 1 (tap 0.05 0.05): fail: offset 135"), std::string::npos)
      << table.out;
  // The order matters too: the last step's line, then the plan's warning, then the table, which
  // opens with the device's name.
  EXPECT_NE(table.out.find("step 20 (drumroll 20): pass: 20 contacts, 1 at once\n"
                           "default.plan:22: fingers max means 10 on this device\n\"Guided"),
            std::string::npos)
      << table.out;
  // The middle of the panel stays where it is when Y is inverted, so only the sideways shift is
  // left and the step passes.
  EXPECT_NE(table.out.find("step 5 (tap 0.5 0.5): pass: offset 1.5 mm"), std::string::npos);
  EXPECT_NE(table.out.find("\naccuracy "), std::string::npos);
  EXPECT_NE(table.out.find("calibration: Y inverted; residual 0"), std::string::npos);
  // The rows read x' = x - 0.006 and y' = 1 - y. The shift is a share of the width, 1.5 mm of 250
  // mm, with its sign turned to take the offset back.
  EXPECT_NE(table.out.find("X11: xinput set-prop 'Guided Test Panel' 'Coordinate Transformation "
                           "Matrix' 1 0 -0.006 0 -1 1 0 0 1"),
            std::string::npos)
      << table.out;
}

// What a view would be asked to show.
class ShownPrompts : public GuidePrompter {
 public:
  // Keeps a copy of each prompt, so that the test can look at them after the run.
  void ShowStep(const GuidePrompt& prompt) override { prompts.push_back(prompt); }
  void ShowVerdict(std::size_t index, Verdict verdict, const std::string&) override {
    verdicts.emplace_back(index, verdict);
  }
  std::vector<GuidePrompt> prompts;
  std::vector<std::pair<std::size_t, Verdict>> verdicts;
};

TEST(GuideCommand, ThePrompterIsShownEachStepAndItsVerdict) {
  testing_support::TestDirs dirs;
  // The command is given `fingers max`, while the session below is performed with two fingers, so
  // the third step has to fail and the first two pass.
  const std::string planText = "tap 0.25 0.75\nline 0 0.5 1 0.5\nfingers max\n";
  Plan performed;
  std::string error;
  ASSERT_TRUE(ParsePlan("tap 0.25 0.75\nline 0 0.5 1 0.5\nfingers 2\n", "p", &performed, &error));
  const std::string session = WriteSession(guided::Perform(performed), dirs.root() + "/s.yml");
  testing_support::WriteFile(dirs.root() + "/p.plan", planText);
  GuideOptions guide;
  guide.planPath = dirs.root() + "/p.plan";
  ToolOptions source;
  source.source = SourceKind::kReplay;
  source.path = session;
  ShownPrompts shown;
  std::ostringstream out, err;
  const std::atomic<bool> stop{false};
  // One failed step out of three is enough for code 3. RunGuide is called directly because it
  // takes the prompter as an argument.
  EXPECT_EQ(RunGuide(guide, source, &shown, out, err, stop), 3) << err.str();
  ASSERT_EQ(shown.prompts.size(), 3u);
  // Steps count from 1, as they do in the printed lines.
  EXPECT_EQ(shown.prompts[0].index, 1u);
  EXPECT_EQ(shown.prompts[0].count, 3u);
  ASSERT_EQ(shown.prompts[0].targets.size(), 1u);
  // Targets are shares of the panel, as in the plan, not millimetres or axis units.
  EXPECT_DOUBLE_EQ(shown.prompts[0].targets[0].x, 0.25);
  EXPECT_DOUBLE_EQ(shown.prompts[0].targets[0].y, 0.75);
  EXPECT_TRUE(shown.prompts[1].hasLine);
  EXPECT_DOUBLE_EQ(shown.prompts[1].to.x, 1);
  // `fingers max` as the device has it: ten slots.
  EXPECT_NE(shown.prompts[2].instruction.find("Put 10 fingers"), std::string::npos)
      << shown.prompts[2].instruction;
  const std::vector<std::pair<std::size_t, Verdict>> verdicts = {
      {1, Verdict::kPass}, {2, Verdict::kPass}, {3, Verdict::kFail}};
  EXPECT_EQ(shown.verdicts, verdicts);
}

TEST(GuideCommand, StepsEndWhileTheSessionGoesOn) {
  Plan plan;
  std::string error;
  ASSERT_TRUE(
      ParsePlan("tap 0.5 0.5\nhold 0.2 0.2 1\ndrumroll 4\nline 0 0.5 1 0.5\n", "p", &plan, &error));
  const guided::Session session = guided::Perform(plan);
  SessionTouches touches;
  // The callback is a lambda without captures, so the list it fills reaches it through the void
  // pointer.
  struct Heard {
    std::vector<std::size_t> steps;
  } heard;
  LiveGuide live(
      plan, touches, {}, {},
      [](const StepResult& s, void* c) { static_cast<Heard*>(c)->steps.push_back(s.index); },
      &heard);
  // The guide reads the touches it was given, so `touches` gets the device first, and each event
  // first in the loop below.
  touches.OnDevice(session.device);
  live.OnDevice(session.device);
  // The event index at which each step was heard, and the event at which each touch began.
  std::vector<std::size_t> heardAt, downAt;
  for (std::size_t i = 0; i < session.events.size(); ++i) {
    const InputEvent& e = session.events[i];
    // An id of 0 or more starts a touch; -1 ends one and is not counted.
    if (e.type == EV_ABS && e.code == ABS_MT_TRACKING_ID && e.value >= 0) downAt.push_back(i);
    touches.OnEvent(e);
    live.OnEvent(e);
    while (heardAt.size() < heard.steps.size()) heardAt.push_back(i);
  }
  // Tap, hold and stroke as each lifts; the drumroll with its fourth tap.
  ASSERT_EQ(heard.steps, (std::vector<std::size_t>{1, 2, 3, 4}));
  // One tap, one hold, four drumroll taps and one stroke: indexes 0, 1, 2 to 5, and 6.
  ASSERT_EQ(downAt.size(), 7u);
  // Each step must be heard before the next touch begins, not at the end of the session: the tap
  // before the hold starts, and the hold before the drumroll.
  EXPECT_LT(heardAt[0], downAt[1]);
  EXPECT_LT(heardAt[1], downAt[2]);
  // The drumroll must wait for its fourth tap, touch 5, but must not wait for the stroke, touch 6.
  EXPECT_GT(heardAt[2], downAt[5]);
  EXPECT_LT(heardAt[2], downAt[6]);
}

}  // namespace
}  // namespace touchtool
