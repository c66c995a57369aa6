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
#include "tools/touch/checks/check_registry.h"
#include "tools/touch/checks/check_report.h"

namespace touchtool {
namespace {

using check_fixtures::Fault;

// Verdicts as letters, one per check in the registry's order, in groups of timing (4),
// contacts (7), axes (7) and the device (1): P pass, W warn, F fail, - n/a.
std::string Letters(const CheckReport& report) {
  std::string letters;
  // Starting at the first group keeps a space from opening the string; after that a space goes in
  // only where the group changes. With 4, 7, 7 and 1 checks the result is 19 letters and 3 spaces.
  // This relies on the registry listing timing first and keeping each group's checks together, or
  // the strings in kVerdicts no longer line up.
  CheckGroupId group = CheckGroupId::kTiming;
  for (const CheckResult& r : report.checks) {
    // A result whose name is not found adds its letter to the current group, without a space.
    const CheckInfo* info = FindCheck(r.name);
    if (info && info->group != group) {
      letters += ' ';
      group = info->group;
    }
    // Any verdict other than pass, warn or fail ends up as '-'.
    letters += r.verdict == Verdict::kPass   ? 'P'
               : r.verdict == Verdict::kWarn ? 'W'
               : r.verdict == Verdict::kFail ? 'F'
                                             : '-';
  }
  return letters;
}

// Every shipped recording's verdicts. The remaining fails are faults of the devices
// (data/recordings/README.md shows their events): the N-Trig driver does not mark its
// touch screen INPUT_PROP_DIRECT and holds BTN_TOOL_DOUBLETAP for one finger. The
// warnings: no contact size axis (size-present) and no resolution on the position axes
// (device-properties); neither is a fault of the protocol.
struct RecordingVerdicts {
  // The bare file name, as RecordingFiles lists it, since it is the key under which the expected
  // letters are looked up.
  const char* file;
  const char* verdicts;
};

//                    timing contacts axes    device
//                    rgdt   dcbsmkb  pzmrpja d
const RecordingVerdicts kVerdicts[] = {
    {"Atmel_maXTouch_Touchscreen.1-finger-drag-up-down.events", "PPPP PPPPPPP W---PPP W"},
    {"Atmel_maXTouch_Touchscreen.1-finger-drag-up-down.yml", "PPPP PPPPPPP W---PPP W"},
    {"Atmel_maXTouch_Touchscreen.1-finger-fast-taps.events", "--PP PPPPPPP W---PPP W"},
    {"Atmel_maXTouch_Touchscreen.1-finger-fast-taps.yml", "--PP PPPPPPP W---PPP W"},
    {"Atmel_maXTouch_Touchscreen.2-fingers-touch-release.events", "PPPP PPPPPPP W---PPP W"},
    {"Atmel_maXTouch_Touchscreen.2-fingers-touch-release.yml", "PPPP PPPPPPP W---PPP W"},
    {"Atmel_maXTouch_Touchscreen.4-finger-drag-down.events", "PPPP PPPPPPP W---PPP W"},
    {"Atmel_maXTouch_Touchscreen.4-finger-drag-down.yml", "PPPP PPPPPPP W---PPP W"},
    {"ELAN_CANDO_Windows7.1-finger-drag-up-down.events", "PPPP PPPPPPP PPPPPPP W"},
    {"ELAN_CANDO_Windows7.1-finger-drag-up-down.yml", "PPPP PPPPPPP PPPPPPP W"},
    {"EP0430M09.1-finger-drag-up-down.events", "PPPP PPPPPPP W---PP- W"},
    {"EP0430M09.1-finger-drag-up-down.yml", "PPPP PPPPPPP W---PP- W"},
    {"EP0430M09.2-finger-scroll-down.events", "PPPP PPPPPPP W---PP- W"},
    {"EP0430M09.2-finger-scroll-down.yml", "PPPP PPPPPPP W---PP- W"},
    {"EP0430M09.2-fingers-touch-release.events", "--PP PPPPPPP W---PP- W"},
    {"EP0430M09.2-fingers-touch-release.yml", "--PP PPPPPPP W---PP- W"},
    {"EP0430M09.4-finger-drag-down.events", "PPPP PPPPPPP W---PP- W"},
    {"EP0430M09.4-finger-drag-down.yml", "PPPP PPPPPPP W---PP- W"},
    {"N-Trig_MultiTouch.1-finger-drag-NW-SE.events", "PPPP --PPP-P PPPPPPP F"},
    {"N-Trig_MultiTouch.1-finger-drag-NW-SE.yml", "PPPP --PPP-P PPPPPPP F"},
    {"N-Trig_MultiTouch.2-fingers-touch-release.events", "PPPP --PPP-P PPPPPPP F"},
    {"N-Trig_MultiTouch.2-fingers-touch-release.yml", "PPPP --PPP-P PPPPPPP F"},
    {"QUANTA_OpticalTouchScreen.events", "PPPP PPPPPPP W---PP- W"},
    {"QUANTA_OpticalTouchScreen.touch-hover.events", "PPPP PPPPPPP W---PP- W"},
    {"QUANTA_OpticalTouchScreen.touch-hover.yml", "PPPP PPPPPPP W---PP- W"},
    {"QUANTA_OpticalTouchScreen.touch-on-left.events", "PPPP PPPPPPP W---PP- W"},
    {"QUANTA_OpticalTouchScreen.touch-on-left.yml", "PPPP PPPPPPP W---PP- W"},
    {"QUANTA_OpticalTouchScreen.yml", "PPPP PPPPPPP W---PP- W"},
    {"Wacom_ISDv4_E6_Finger.2fg-double-tap.events", "--PP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.2fg-double-tap.yml", "--PP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.2fg-tap.events", "--PP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.2fg-tap.yml", "--PP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.double-center-circle.events", "PPPP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.double-center-circle.yml", "PPPP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.double-center-scroll.events", "PPPP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.double-center-scroll.yml", "PPPP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.double-tap-center.events", "--PP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.double-tap-center.yml", "--PP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.double-top-swipe.events", "PPPP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.double-top-swipe.yml", "PPPP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.single-center-circle.events", "PPPP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.single-center-circle.yml", "PPPP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.single-center-scroll.events", "PPPP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.single-center-scroll.yml", "PPPP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.single-tap-center.events", "--PP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.single-tap-center.yml", "--PP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.single-top-swipe.events", "PPPP PPPPPPP W---PPP W"},
    {"Wacom_ISDv4_E6_Finger.single-top-swipe.yml", "PPPP PPPPPPP W---PPP W"},
    {"dell_canvas_touch.evemu", "PPPP PPPPPPP W---PP- P"},
    {"dell_canvas_touch.yml", "PPPP PPPPPPP W---PP- P"},
};

// The loop goes over the recordings found on disk and looks each one up in kVerdicts, so a new
// recording needs a row there: without one the expected string is empty and the comparison fails.
TEST(DriverChecksRecordings, EveryRecordingGivesItsVerdictPerCheck) {
  std::map<std::string, std::string> expected;
  for (const RecordingVerdicts& v : kVerdicts) expected[v.file] = v.verdicts;
  const std::vector<std::string> files = check_fixtures::RecordingFiles(true);
  // Without a floor on the count, an empty directory would leave the loop with nothing to do and
  // the test would pass.
  ASSERT_GE(files.size(), 48u) << "recordings missing in " << testing_support::RecordingsDir();
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    check_fixtures::Stream s;
    ASSERT_TRUE(check_fixtures::Load(file, &s));
    const CheckReport report = check_fixtures::RunChecks(s);
    // This has to hold before the loop below, which uses one index for both the report and the
    // registry.
    ASSERT_EQ(report.checks.size(), CheckRegistry().size());
    for (std::size_t i = 0; i < report.checks.size(); ++i) {
      // Letters are told apart only by their position, so a check that moved in the order would
      // otherwise be read as its neighbour.
      EXPECT_EQ(report.checks[i].name, CheckRegistry()[i].name);
      EXPECT_EQ(report.checks[i].unit, CheckRegistry()[i].unit);
    }
    const std::string letters = Letters(report);
    // On a mismatch the message prints the row in the form kVerdicts uses, with the letters just
    // found, followed by the full table of checks.
    EXPECT_EQ(letters, expected[file]) << "{\"" << file << "\", \"" << letters << "\"},\n"
                                       << ChecksTable(report);
    // Warnings leave the exit code at 0: "W---PPP W" alone is a success, while the single F in the
    // device group of the N-Trig rows is enough for kExitChecksFailed.
    const bool failed = letters.find('F') != std::string::npos;
    EXPECT_EQ(ChecksExitCode(report), failed ? kExitChecksFailed : 0);
    // A stream in which no contact was found could pass many checks for want of anything to judge,
    // so each recording must show at least one.
    EXPECT_GT(report.contacts, 0u);
    // The recordings end on a complete report; events left over after the last one would mean a
    // tail that belongs to no frame.
    EXPECT_EQ(report.eventsAfterLastReport, 0u);
  }
}

// One fault put into one recording, and the check that has to notice it. The same fault may appear
// in several rows, so that its check is tried on devices that report differently.
struct FaultCase {
  Fault fault;
  const char* file;
  bool singleTouch;  // the recording as a single-touch device would give it
  // The check's name as the registry spells it, used to find its result both before and after the
  // injection.
  const char* check;
};

// The recording in a row has to be one to which the check applies. The size faults use only the
// N-Trig and ELAN files because the other devices show "W---" in kVerdicts: they have no contact
// size axis, so their size checks are n/a. The check named must also not fail on the untouched
// recording, which rules out the device check's fault on the N-Trig files.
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

// Each row is run twice, before and after the injection, so a failure can be put down to the fault
// and not to the recording.
TEST(DriverChecksFaults, EachInjectedFaultFailsItsCheckWhereItWasInjected) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(std::string(check_fixtures::FaultName(c.fault)) + " in " + c.file +
                 (c.singleTouch ? " (single touch)" : ""));
    check_fixtures::Stream s;
    ASSERT_TRUE(check_fixtures::Load(c.file, &s));
    // The conversion comes before the first run, so that both runs judge the same single-touch
    // stream and differ only by the fault.
    if (c.singleTouch) s = check_fixtures::SingleTouch(s);
    const CheckReport before = check_fixtures::RunChecks(s);
    // Only a fail is ruled out here: a check that warns or does not apply beforehand is still a
    // valid start. If it failed already, the fail expected below would prove nothing.
    ASSERT_NE(check_fixtures::Result(before, c.check).verdict, Verdict::kFail)
        << ChecksTable(before);

    check_fixtures::Injection where;
    // Inject changes the stream in place and notes in `where` the time it touched, so the run on
    // the untouched stream has to be finished by now.
    ASSERT_TRUE(check_fixtures::Inject(c.fault, &s, &where));
    const CheckReport after = check_fixtures::RunChecks(s);
    const CheckResult& r = check_fixtures::Result(after, c.check);
    EXPECT_EQ(r.verdict, Verdict::kFail) << ChecksTable(after);
    // The time below is read through this optional, so the test has to stop here if it is empty.
    ASSERT_TRUE(r.first.has_value()) << ChecksTable(after);
    // The verdict alone could come from some other spot in the stream; the first occurrence must
    // also fall within the injected stretch.
    EXPECT_TRUE(where.Holds(r.first->timeUs()))
        << "first at " << r.first->timeUs() << " us, injected at " << where.timeUs << " us";
    // On the N-Trig rows the exit code says little, as their device check fails without any
    // injection; there the verdict and the time above carry the proof.
    EXPECT_EQ(ChecksExitCode(after), kExitChecksFailed);
  }
}

// Streams written by hand, for what the recordings do not hold.
class Events {
 public:
  // Each call returns the object itself, so that a whole frame can be written as one chain in the
  // order a driver would send it.
  Events& Abs(int code, int value) { return Add(EV_ABS, code, value); }
  Events& Key(int code, int value) { return Add(EV_KEY, code, value); }
  Events& Report() { return Add(EV_SYN, SYN_REPORT, 0); }
  // Ends one contact within a protocol A frame; Report then ends the frame. Slotted streams do
  // without it.
  Events& MtReport() { return Add(EV_SYN, SYN_MT_REPORT, 0); }
  // Moves the clock for the events added afterwards. Those already added keep their time, so
  // everything between two waits shares one time stamp.
  Events& Wait(std::int64_t us) {
    us_ += us;
    return *this;
  }
  const std::vector<InputEvent>& events() const { return events_; }

 private:
  Events& Add(int type, int code, int value) {
    events_.push_back(check_fixtures::At(us_, type, code, value));
    return *this;
  }
  // The clock starts at 5 s, yet the tests expect times counted from the first event: a fault in
  // the frame 30 ms in is expected at 30000, not at 5030000.
  std::int64_t us_ = 5000000;
  std::vector<InputEvent> events_;
};

// A resolution of 0 is how evdev says that the axis gives none, which is the default here.
AxisRange Axis(int minimum, int maximum, int resolution = 0) {
  AxisRange a;
  a.declared = true;
  a.minimum = minimum;
  a.maximum = maximum;
  a.resolution = resolution;
  return a;
}

// The two flags choose the protocol the checks will see: slots with ids is protocol B, ids alone
// is protocol A with tracking ids, and neither is protocol A with anonymous contacts.
DeviceInfo Panel(bool slots, bool ids) {
  DeviceInfo d;
  d.name = "panel";
  // The single-touch and the multitouch axes get the same range. 0..999 makes 1000 units, the
  // divisor in the size sums further down.
  d.axes[ABS_X] = d.axes[ABS_MT_POSITION_X] = Axis(0, 999);
  d.axes[ABS_Y] = d.axes[ABS_MT_POSITION_Y] = Axis(0, 999);
  d.axes[ABS_MT_TOUCH_MAJOR] = Axis(0, 99);
  // Slots 0..4 allow five contacts at once.
  if (slots) d.axes[ABS_MT_SLOT] = Axis(0, 4);
  if (ids) d.axes[ABS_MT_TRACKING_ID] = Axis(0, 65535);
  d.touchKey = true;
  return d;
}

// Device and events are given apart, so that one stream can be judged on different panels or under
// different options.
CheckReport RunOn(const DeviceInfo& device, const Events& events, CheckOptions options = {}) {
  return check_fixtures::RunChecks({device, events.events()}, options);
}

TEST(DriverChecksStreams, ProtocolAWithIdsFindsAnIdTwiceInOneReport) {
  Events e;
  // Frames 0 to 2 hold the ids 7 and 8; frames 3 and 4 give both contacts the id 7. Frame n is
  // stamped n * 10000 us after the start, so the duplicate begins at 30000.
  for (int frame = 0; frame < 5; ++frame) {
    // In protocol A the values belong to the contact that the next SYN_MT_REPORT closes, so the id
    // and position of one finger must all come before it.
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
  // The id in slot 0 changes with every report and no -1 comes between, so each new id both ends
  // the old contact and starts the next: 20 contacts in 20 reports. BTN_TOUCH is pressed just
  // once, as a finger is down throughout.
  for (int frame = 0; frame < 20; ++frame) {
    e.Abs(ABS_MT_SLOT, 0).Abs(ABS_MT_TRACKING_ID, frame).Abs(ABS_MT_POSITION_X, 300 + frame);
    e.Abs(ABS_MT_POSITION_Y, 300).Abs(ABS_MT_TOUCH_MAJOR, 10);
    if (frame == 0) e.Key(BTN_TOUCH, 1);
    e.Report().Wait(8000);
  }
  // Lifts the last contact one period after its only report, so that it is as short as the other
  // 19 and is not left down at the end.
  e.Abs(ABS_MT_TRACKING_ID, -1).Key(BTN_TOUCH, 0).Report();
  const CheckReport report = RunOn(Panel(true, true), e);
  const CheckResult& single = check_fixtures::Result(report, "single-frame-contacts");
  EXPECT_EQ(single.verdict, Verdict::kFail);
  // In percent: all 20 contacts lived for a single frame.
  EXPECT_DOUBLE_EQ(*single.figure, 100.0);
  const CheckResult& bounce = check_fixtures::Result(report, "contact-bounce");
  EXPECT_EQ(bounce.verdict, Verdict::kFail);
  // Twenty contacts in a row make 19 changes from one to the next, the first of them when id 1
  // replaces id 0 at 8000 us.
  EXPECT_EQ(bounce.occurrences, 19u);
  EXPECT_EQ(bounce.first->timeUs(), 8000);
  // Reports every 8 ms are not enough for a rate here, where no contact lasts from one report to
  // the next.
  EXPECT_EQ(check_fixtures::Result(report, "report-rate").verdict, Verdict::kNotApplicable);
}

TEST(DriverChecksStreams, ContactsLeftDownAtTheEndAreStuck) {
  Events e;
  e.Abs(ABS_MT_SLOT, 0).Abs(ABS_MT_TRACKING_ID, 4).Abs(ABS_MT_POSITION_X, 10).Key(BTN_TOUCH, 1);
  e.Report().Wait(10000).Abs(ABS_MT_POSITION_X, 20).Report().Wait(10000);
  // Slot 3 holds no contact, and selecting it at 20000 us leaves the one in slot 0 as it was. The
  // time expected below is therefore that of the move to 20, at 10000.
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
  // The options keep a pointer to the flag, so the flag has to outlive the run.
  options.stopped = &stop;
  // The same events as before: only the raised stop flag turns the fail into a pass.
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
  // Both ends of the range count as inside: 48..80 just holds a contact 80 wide and 48 high.
  // Raising the minimum to 49 fails it by its height, and lowering the maximum to 79 by its width,
  // so each side is tested one unit past the limit.
  for (const Case& c :
       {Case{48, 80, Verdict::kPass}, Case{49, 80, Verdict::kFail}, Case{12, 79, Verdict::kFail}}) {
    SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
    CheckOptions options;
    options.contactSizes = ContactSizeRange{c.minimum, c.maximum, ScreenSize{800, 480}};
    const CheckReport report = RunOn(Panel(true, true), e, options);
    const CheckResult& r = check_fixtures::Result(report, "size-range");
    EXPECT_EQ(r.verdict, c.verdict);
  }
  // Without a root's sizes, 25 only has to fit the axis's own 0..99.
  EXPECT_EQ(check_fixtures::Result(RunOn(Panel(true, true), e), "size-range").verdict,
            Verdict::kPass);
}

}  // namespace
}  // namespace touchtool
