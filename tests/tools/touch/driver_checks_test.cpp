// The driver checks over the real recordings: each fails only the faults it really has,
// and a copy with one fault injected fails that fault's check where it was injected.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "tools/touch/check_fixture_support.h"
#include "tools/touch/checks/check_report.h"

namespace touchtool {
namespace {

using check_fixtures::Fault;

constexpr const char* kCheckNames[] = {
    "report-rate",           "report-gaps",    "dropped-frames",        "timestamps",
    "duplicate-tracking-id", "contact-bounce", "single-frame-contacts", "stuck-contacts",
    "max-contacts",          "btn-touch",      "size-present",          "size-zero",
    "size-minor-gt-major",   "size-range",     "position-range",        "position-jumps"};

std::set<std::string> Failing(const CheckReport& report) {
  std::set<std::string> names;
  for (const CheckResult& r : report.checks) {
    if (r.verdict == Verdict::kFail) names.insert(r.name);
  }
  return names;
}

// What each unmodified recording fails, and why that is the device's or the recording's
// own doing. Devices that declare no contact size axis fail size-present: the program
// cannot send sizes for them.
struct KnownFaults {
  const char* file;
  std::set<std::string> failing;
};

const std::set<std::string> kNoSizes = {"size-present"};

const KnownFaults kKnown[] = {
    {"Atmel_maXTouch_Touchscreen.1-finger-drag-up-down.events", kNoSizes},
    {"Atmel_maXTouch_Touchscreen.1-finger-fast-taps.events", kNoSizes},
    {"Atmel_maXTouch_Touchscreen.2-fingers-touch-release.events", kNoSizes},
    {"Atmel_maXTouch_Touchscreen.4-finger-drag-down.events", kNoSizes},
    // The first contact goes down with TOUCH_MAJOR 7 and no TOUCH_MINOR: its minor is the
    // slot's 0 for its first frame; the driver sends a minor of 4 only one frame later.
    {"ELAN_CANDO_Windows7.1-finger-drag-up-down.events", {"size-zero"}},
    {"EP0430M09.1-finger-drag-up-down.events", kNoSizes},
    {"EP0430M09.2-finger-scroll-down.events", kNoSizes},
    {"EP0430M09.2-fingers-touch-release.events", kNoSizes},
    {"EP0430M09.4-finger-drag-down.events", kNoSizes},
    {"N-Trig_MultiTouch.1-finger-drag-NW-SE.events", {}},
    {"N-Trig_MultiTouch.2-fingers-touch-release.events", {}},
    // The optical panel reports every 8 ms but skips reports while the finger moves: one
    // or more missing (16 to 200 ms between moving reports) in 8 to 25 % of the
    // intervals, in all three recordings.
    {"QUANTA_OpticalTouchScreen.events", {"size-present", "report-gaps"}},
    {"QUANTA_OpticalTouchScreen.touch-hover.events", {"size-present", "report-gaps"}},
    {"QUANTA_OpticalTouchScreen.touch-on-left.events", {"size-present", "report-gaps"}},
    {"Wacom_ISDv4_E6_Finger.2fg-double-tap.events", kNoSizes},
    {"Wacom_ISDv4_E6_Finger.2fg-tap.events", kNoSizes},
    {"Wacom_ISDv4_E6_Finger.double-center-circle.events", kNoSizes},
    {"Wacom_ISDv4_E6_Finger.double-center-scroll.events", kNoSizes},
    {"Wacom_ISDv4_E6_Finger.double-tap-center.events", kNoSizes},
    {"Wacom_ISDv4_E6_Finger.double-top-swipe.events", kNoSizes},
    {"Wacom_ISDv4_E6_Finger.single-center-circle.events", kNoSizes},
    {"Wacom_ISDv4_E6_Finger.single-center-scroll.events", kNoSizes},
    {"Wacom_ISDv4_E6_Finger.single-tap-center.events", kNoSizes},
    {"Wacom_ISDv4_E6_Finger.single-top-swipe.events", kNoSizes},
    {"dell_canvas_touch.evemu", kNoSizes},
};

TEST(DriverChecksRecordings, EachFailsOnlyItsKnownFaults) {
  std::map<std::string, std::set<std::string>> known;
  for (const KnownFaults& k : kKnown) known[k.file] = k.failing;
  const std::vector<std::string> files = check_fixtures::RecordingFiles();
  ASSERT_GE(files.size(), 24u) << "recordings missing in " << testing_support::RecordingsDir();
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(known.count(file)) << "a recording without known faults: add it to kKnown";
    check_fixtures::Stream s;
    ASSERT_TRUE(check_fixtures::Load(file, &s));
    const CheckReport report = check_fixtures::RunChecks(s);
    ASSERT_EQ(report.checks.size(), std::size(kCheckNames));
    for (std::size_t i = 0; i < report.checks.size(); ++i) {
      EXPECT_EQ(report.checks[i].name, kCheckNames[i]);
    }
    EXPECT_EQ(Failing(report), known[file]) << ChecksTable(report);
    EXPECT_EQ(ChecksExitCode(report), known[file].empty() ? 0 : kExitChecksFailed);
    EXPECT_EQ(FailedCheckLines(report).size(), known[file].size());
    EXPECT_GT(report.frames, 0u);
    EXPECT_GT(report.contacts, 0u);
  }
}

struct FaultCase {
  Fault fault;
  const char* file;
  bool singleTouch;  // the recording as a single-touch device would give it
  const char* check;
};

const FaultCase kFaults[] = {
    {Fault::kDuplicateId, "Wacom_ISDv4_E6_Finger.double-center-scroll.events", false,
     "duplicate-tracking-id"},
    {Fault::kBounce, "EP0430M09.1-finger-drag-up-down.events", false, "contact-bounce"},
    {Fault::kBounce, "N-Trig_MultiTouch.1-finger-drag-NW-SE.events", false, "contact-bounce"},
    {Fault::kBounce, "dell_canvas_touch.evemu", true, "contact-bounce"},
    {Fault::kDroppedReport, "dell_canvas_touch.evemu", false, "dropped-frames"},
    {Fault::kEveryFourthMissing, "ELAN_CANDO_Windows7.1-finger-drag-up-down.events", false,
     "report-gaps"},
    {Fault::kEveryFourthMissing, "N-Trig_MultiTouch.1-finger-drag-NW-SE.events", false,
     "report-gaps"},
    {Fault::kStuckContact, "Wacom_ISDv4_E6_Finger.single-top-swipe.events", false,
     "stuck-contacts"},
    {Fault::kStuckContact, "EP0430M09.4-finger-drag-down.events", false, "stuck-contacts"},
    {Fault::kSlotBeyond, "EP0430M09.2-finger-scroll-down.events", false, "max-contacts"},
    {Fault::kSizeOutOfRange, "N-Trig_MultiTouch.2-fingers-touch-release.events", false,
     "size-range"},
    {Fault::kSizeOutOfRange, "ELAN_CANDO_Windows7.1-finger-drag-up-down.events", false,
     "size-range"},
    {Fault::kSizeZero, "N-Trig_MultiTouch.2-fingers-touch-release.events", false, "size-zero"},
    {Fault::kMinorOverMajor, "N-Trig_MultiTouch.2-fingers-touch-release.events", false,
     "size-minor-gt-major"},
    {Fault::kPositionOutOfRange, "dell_canvas_touch.evemu", false, "position-range"},
    {Fault::kPositionOutOfRange, "EP0430M09.1-finger-drag-up-down.events", true, "position-range"},
    {Fault::kJump, "dell_canvas_touch.evemu", false, "position-jumps"},  // in millimetres
    {Fault::kJump, "Atmel_maXTouch_Touchscreen.1-finger-drag-up-down.events", false,
     "position-jumps"},  // in shares of the span
    {Fault::kTouchKeyTwo, "Atmel_maXTouch_Touchscreen.4-finger-drag-down.events", false,
     "btn-touch"},
    {Fault::kTouchKeyTwo, "Wacom_ISDv4_E6_Finger.single-top-swipe.events", true, "btn-touch"},
    {Fault::kTimeBackwards, "EP0430M09.2-finger-scroll-down.events", false, "timestamps"},
};

TEST(DriverChecksFaults, EachInjectedFaultFailsItsCheckWhereItWasInjected) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(std::string(check_fixtures::FaultName(c.fault)) + " in " + c.file +
                 (c.singleTouch ? " (single touch)" : ""));
    check_fixtures::Stream s;
    ASSERT_TRUE(check_fixtures::Load(c.file, &s));
    if (c.singleTouch) s = check_fixtures::SingleTouch(s);
    const CheckReport before = check_fixtures::RunChecks(s);
    ASSERT_NE(check_fixtures::Result(before, c.check).verdict, Verdict::kFail)
        << ChecksTable(before);

    check_fixtures::Injection where;
    ASSERT_TRUE(check_fixtures::Inject(c.fault, &s, &where));
    const CheckReport after = check_fixtures::RunChecks(s);
    const CheckResult& r = check_fixtures::Result(after, c.check);
    EXPECT_EQ(r.verdict, Verdict::kFail) << ChecksTable(after);
    ASSERT_TRUE(r.first.has_value()) << ChecksTable(after);
    EXPECT_TRUE(where.Holds(r.first->timeUs()))
        << "first at " << r.first->timeUs() << " us, injected at " << where.timeUs << " us";
    EXPECT_EQ(ChecksExitCode(after), kExitChecksFailed);
  }
}

// Streams written by hand, for what the recordings do not hold.
class Events {
 public:
  Events& Abs(int code, int value) { return Add(EV_ABS, code, value); }
  Events& Key(int code, int value) { return Add(EV_KEY, code, value); }
  Events& Report() { return Add(EV_SYN, SYN_REPORT, 0); }
  Events& MtReport() { return Add(EV_SYN, SYN_MT_REPORT, 0); }
  Events& Wait(std::int64_t us) {
    us_ += us;
    return *this;
  }
  const std::vector<InputEvent>& events() const { return events_; }

 private:
  Events& Add(int type, int code, int value) {
    InputEvent e;
    e.sec = us_ / 1000000;
    e.usec = us_ % 1000000;
    e.type = static_cast<std::uint16_t>(type);
    e.code = static_cast<std::uint16_t>(code);
    e.value = value;
    events_.push_back(e);
    return *this;
  }
  std::int64_t us_ = 5000000;
  std::vector<InputEvent> events_;
};

AxisRange Axis(int minimum, int maximum, int resolution = 0) {
  AxisRange a;
  a.declared = true;
  a.minimum = minimum;
  a.maximum = maximum;
  a.resolution = resolution;
  return a;
}

DeviceInfo Panel(bool slots, bool ids) {
  DeviceInfo d;
  d.name = "panel";
  d.axes[ABS_X] = d.axes[ABS_MT_POSITION_X] = Axis(0, 999);
  d.axes[ABS_Y] = d.axes[ABS_MT_POSITION_Y] = Axis(0, 999);
  d.axes[ABS_MT_TOUCH_MAJOR] = Axis(0, 99);
  if (slots) d.axes[ABS_MT_SLOT] = Axis(0, 4);
  if (ids) d.axes[ABS_MT_TRACKING_ID] = Axis(0, 65535);
  d.touchKey = true;
  return d;
}

CheckReport RunOn(const DeviceInfo& device, const Events& events, CheckOptions options = {}) {
  return check_fixtures::RunChecks({device, events.events()}, options);
}

TEST(DriverChecksStreams, ProtocolAWithIdsFindsAnIdTwiceInOneReport) {
  Events e;
  for (int frame = 0; frame < 5; ++frame) {
    e.Abs(ABS_MT_TRACKING_ID, 7).Abs(ABS_MT_POSITION_X, 100 + frame).Abs(ABS_MT_POSITION_Y, 100);
    e.Abs(ABS_MT_TOUCH_MAJOR, 10).MtReport();
    e.Abs(ABS_MT_TRACKING_ID, frame >= 3 ? 7 : 8).Abs(ABS_MT_POSITION_X, 500);
    e.Abs(ABS_MT_POSITION_Y, 500).Abs(ABS_MT_TOUCH_MAJOR, 10).MtReport();
    e.Key(BTN_TOUCH, 1).Report().Wait(10000);
  }
  const CheckReport report = RunOn(Panel(false, true), e);
  EXPECT_EQ(report.protocol, "protocol A with tracking ids");
  const CheckResult& r = check_fixtures::Result(report, "duplicate-tracking-id");
  EXPECT_EQ(r.verdict, Verdict::kFail);
  EXPECT_EQ(r.occurrences, 1u);  // one pair, in two reports
  ASSERT_TRUE(r.first);
  EXPECT_EQ(r.first->timeUs(), 30000);
  EXPECT_EQ(r.first->trackingId, 7);
  // Without ids on the device the check cannot apply.
  EXPECT_EQ(check_fixtures::Result(RunOn(Panel(false, false), e), "duplicate-tracking-id").verdict,
            Verdict::kNotApplicable);
}

// A driver that gives every report a new contact: each lives one report period.
TEST(DriverChecksStreams, ContactsReplacedAtEveryReportAreSingleFrameAndBounce) {
  Events e;
  for (int frame = 0; frame < 20; ++frame) {
    e.Abs(ABS_MT_SLOT, 0).Abs(ABS_MT_TRACKING_ID, frame).Abs(ABS_MT_POSITION_X, 300 + frame);
    e.Abs(ABS_MT_POSITION_Y, 300).Abs(ABS_MT_TOUCH_MAJOR, 10);
    if (frame == 0) e.Key(BTN_TOUCH, 1);
    e.Report().Wait(8000);
  }
  e.Abs(ABS_MT_TRACKING_ID, -1).Key(BTN_TOUCH, 0).Report();
  const CheckReport report = RunOn(Panel(true, true), e);
  const CheckResult& single = check_fixtures::Result(report, "single-frame-contacts");
  EXPECT_EQ(single.verdict, Verdict::kFail);
  EXPECT_DOUBLE_EQ(*single.figure, 100.0);
  const CheckResult& bounce = check_fixtures::Result(report, "contact-bounce");
  EXPECT_EQ(bounce.verdict, Verdict::kFail);
  EXPECT_EQ(bounce.occurrences, 19u);
  EXPECT_EQ(bounce.first->timeUs(), 8000);
  EXPECT_EQ(check_fixtures::Result(report, "report-rate").verdict, Verdict::kNotApplicable);
}

// Two fingers down: the first moves at 100 Hz while the second rests, then the second
// at 50 Hz, with a pause, while the first rests.
TEST(DriverChecksStreams, ReportRateIsTheSlowestMovingContactsAgainstTheMinimum) {
  Events e;
  e.Abs(ABS_MT_SLOT, 0).Abs(ABS_MT_TRACKING_ID, 1).Abs(ABS_MT_POSITION_X, 100);
  e.Abs(ABS_MT_SLOT, 1).Abs(ABS_MT_TRACKING_ID, 2).Abs(ABS_MT_POSITION_X, 800);
  e.Key(BTN_TOUCH, 1).Report();
  for (int frame = 1; frame <= 20; ++frame) {
    e.Wait(10000).Abs(ABS_MT_SLOT, 0).Abs(ABS_MT_POSITION_X, 100 + frame).Report();
  }
  for (int frame = 1; frame <= 20; ++frame) {
    e.Wait(frame == 10 ? 300000 : 20000);
    e.Abs(ABS_MT_SLOT, 1).Abs(ABS_MT_POSITION_X, 800 - frame).Report();
  }
  e.Wait(10000).Abs(ABS_MT_SLOT, 0).Abs(ABS_MT_TRACKING_ID, -1);
  e.Abs(ABS_MT_SLOT, 1).Abs(ABS_MT_TRACKING_ID, -1).Key(BTN_TOUCH, 0).Report();

  const CheckReport report = RunOn(Panel(true, true), e);
  const CheckResult& rate = check_fixtures::Result(report, "report-rate");
  EXPECT_EQ(rate.verdict, Verdict::kFail);  // 50 Hz < 60 Hz
  EXPECT_NEAR(*rate.figure, 50.0, 0.01);
  ASSERT_TRUE(rate.first);
  EXPECT_EQ(rate.first->slot, 1);
  CheckOptions slower;
  slower.thresholds.minRateHz = 40;
  EXPECT_EQ(check_fixtures::Result(RunOn(Panel(true, true), e, slower), "report-rate").verdict,
            Verdict::kPass);
  // One pause among 37 intervals is no loss of reports.
  const CheckResult& gaps = check_fixtures::Result(report, "report-gaps");
  EXPECT_EQ(gaps.verdict, Verdict::kPass);
  EXPECT_EQ(gaps.occurrences, 1u);
}

TEST(DriverChecksStreams, ContactsLeftDownAtTheEndAreStuck) {
  Events e;
  e.Abs(ABS_MT_SLOT, 0).Abs(ABS_MT_TRACKING_ID, 4).Abs(ABS_MT_POSITION_X, 10).Key(BTN_TOUCH, 1);
  e.Report().Wait(10000).Abs(ABS_MT_POSITION_X, 20).Report().Wait(10000);
  e.Abs(ABS_MT_SLOT, 3).Report();  // a frame that changes nothing of the contact
  const CheckReport report = RunOn(Panel(true, true), e);
  const CheckResult& r = check_fixtures::Result(report, "stuck-contacts");
  EXPECT_EQ(r.verdict, Verdict::kFail);
  EXPECT_EQ(r.occurrences, 1u);
  EXPECT_EQ(r.first->timeUs(), 10000);  // last seen moving
  EXPECT_EQ(r.first->trackingId, 4);
  // A source stopped early (Ctrl-C) cut the contact off: not stuck.
  std::atomic<bool> stop{true};
  CheckOptions options;
  options.stopped = &stop;
  const CheckReport stopped = RunOn(Panel(true, true), e, options);
  const CheckResult& cut = check_fixtures::Result(stopped, "stuck-contacts");
  EXPECT_EQ(cut.verdict, Verdict::kPass);
  EXPECT_EQ(cut.note, "1 down when the source was stopped (not counted)");
}

// Sizes against a device root's ContactsMin..ContactsMax at 800x480: a TOUCH_MAJOR of 25
// on a 1000-unit axis is 25 * 3200 / 1000 = 80 quarter pixels wide, 25 * 1920 / 1000 =
// 48 high.
TEST(DriverChecksStreams, SizeRangeTakesTheRootsContactSizes) {
  Events e;
  e.Abs(ABS_MT_SLOT, 0).Abs(ABS_MT_TRACKING_ID, 1).Abs(ABS_MT_TOUCH_MAJOR, 25);
  e.Key(BTN_TOUCH, 1).Report().Wait(10000);
  e.Abs(ABS_MT_TRACKING_ID, -1).Key(BTN_TOUCH, 0).Report();
  struct Case {
    std::uint32_t minimum, maximum;
    Verdict verdict;
  };
  for (const Case& c :
       {Case{48, 80, Verdict::kPass}, Case{49, 80, Verdict::kFail}, Case{12, 79, Verdict::kFail}}) {
    SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
    CheckOptions options;
    options.contactSizes = ContactSizeRange{c.minimum, c.maximum, ScreenSize{800, 480}};
    const CheckReport report = RunOn(Panel(true, true), e, options);
    const CheckResult& r = check_fixtures::Result(report, "size-range");
    EXPECT_EQ(r.verdict, c.verdict);
  }
  EXPECT_EQ(check_fixtures::Result(RunOn(Panel(true, true), e), "size-range").verdict,
            Verdict::kPass);
}

}  // namespace
}  // namespace touchtool
