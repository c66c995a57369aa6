// Numbers from outside at the ends of their range: every field of the axes a touch
// device declares, and every event value, at INT_MIN, INT_MAX, 0 and -1, written to a
// recording in both formats, read back and taken through check, describe and replay.
// Run under UBSan (the asan preset halts on it), an overflow anywhere fails the test.
#include <gtest/gtest.h>
#include <linux/input.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "tools/touch/check_fixture_support.h"
#include "tools/touch/checks/check_report.h"
#include "tools/touch/checks/device_description.h"
#include "tools/touch/checks/driver_checks.h"
#include "tools/touch/record/observed_source.h"
#include "tools/touch/record/recorder.h"
#include "tools/touch/record/recording.h"
#include "tools/touch/record/replay.h"
#include "tools/touch/unsent_sink.h"

namespace touchtool {
namespace {

constexpr std::int32_t kExtremes[] = {INT_MIN, INT_MAX, 0, -1};

constexpr int kAxes[] = {ABS_X,
                         ABS_Y,
                         ABS_PRESSURE,
                         ABS_MT_SLOT,
                         ABS_MT_TOUCH_MAJOR,
                         ABS_MT_TOUCH_MINOR,
                         ABS_MT_ORIENTATION,
                         ABS_MT_POSITION_X,
                         ABS_MT_POSITION_Y,
                         ABS_MT_TRACKING_ID,
                         ABS_MT_PRESSURE};

using Field = std::int32_t AxisRange::*;
// Pointers to members let one loop set any field of an axis. The order must match kFieldNames, or
// a failure would be reported under the wrong field.
constexpr Field kFields[] = {&AxisRange::minimum, &AxisRange::maximum, &AxisRange::value,
                             &AxisRange::fuzz,    &AxisRange::flat,    &AxisRange::resolution};
constexpr const char* kFieldNames[] = {"minimum", "maximum", "value", "fuzz", "flat", "resolution"};

// A plausible panel that the tests then change in one place, so a failure comes from that one
// number and not from the rest of the description.
DeviceInfo Screen() {
  DeviceInfo d;
  d.name = "edge panel";
  d.bus = BUS_USB;
  d.properties.set(INPUT_PROP_DIRECT);
  for (int code : kAxes) {
    AxisRange& a = d.axes[static_cast<std::size_t>(code)];
    a.declared = true;
    // A slot maximum of 9 means ten slots, since they count from 0.
    a.maximum = code == ABS_MT_SLOT ? 9 : code == ABS_MT_TRACKING_ID ? 65535 : 4095;
    if (code == ABS_MT_ORIENTATION) a.minimum = -4096;
    a.resolution = code == ABS_MT_SLOT || code == ABS_MT_TRACKING_ID ? 0 : 10;
    a.fuzz = 4;
    d.codes[EV_ABS].set(static_cast<std::size_t>(code));
  }
  d.codes[EV_SYN].set(SYN_REPORT).set(SYN_MT_REPORT);
  d.codes[EV_KEY].set(BTN_TOUCH).set(BTN_TOOL_FINGER).set(BTN_TOOL_DOUBLETAP);
  d.touchKey = true;
  return d;
}

// Two fingers that go down, move through 12 reports and lift; `code` of the second
// finger takes `value` in the sixth report (code -1: none).
std::vector<InputEvent> Stream(int type, int code, std::int32_t value) {
  std::vector<InputEvent> events;
  std::int64_t us = 1000000;
  // The time is captured by reference, so the events of a report share one stamp and the next
  // report is 8 ms later.
  const auto add = [&](int t, int c, std::int32_t v) {
    events.push_back(check_fixtures::At(us, t, c, v));
  };
  // Report 0 puts the fingers down, 1 to 12 move them and 13 lifts them, with the reports counted
  // from 0.
  for (int report = 0; report < 14; ++report) {
    for (int finger = 0; finger < 2; ++finger) {
      add(EV_ABS, ABS_MT_SLOT, finger);
      if (report == 0) add(EV_ABS, ABS_MT_TRACKING_ID, 10 + finger);
      // A lifting finger sends only its slot and the id -1; the rest of its values are skipped.
      if (report == 13) {
        add(EV_ABS, ABS_MT_TRACKING_ID, -1);
        continue;
      }
      add(EV_ABS, ABS_MT_POSITION_X, 1000 + finger * 1000 + report * 20);
      add(EV_ABS, ABS_MT_POSITION_Y, 2000 + report * 20);
      add(EV_ABS, ABS_MT_TOUCH_MAJOR, 40);
      add(EV_ABS, ABS_MT_TOUCH_MINOR, 30);
      add(EV_ABS, ABS_MT_ORIENTATION, 100);
      add(EV_ABS, ABS_MT_PRESSURE, 200);
      // The extra event follows the finger's ordinary values, so for one of its own axes it has
      // the last word: X is 2120 here and then the extreme, before SYN_REPORT closes the report.
      // An extreme slot number lasts until the next report selects slot 0 again.
      if (finger == 1 && report == 6 && code >= 0) add(type, code, value);
    }
    add(EV_ABS, ABS_X, 1000 + report * 20);
    add(EV_ABS, ABS_Y, 2000 + report * 20);
    add(EV_ABS, ABS_PRESSURE, 200);
    if (report == 0) add(EV_KEY, BTN_TOUCH, 1), add(EV_KEY, BTN_TOOL_DOUBLETAP, 1);
    if (report == 13) add(EV_KEY, BTN_TOUCH, 0), add(EV_KEY, BTN_TOOL_DOUBLETAP, 0);
    add(EV_SYN, SYN_REPORT, 0);
    us += 8000;
  }
  return events;
}

// Holds the round trip the extreme value tests share. Its checks are few, because the main
// question is whether the code gets through the numbers at all.
class OutsideNumbersTest : public ::testing::Test {
 protected:
  // Records `device` and `events` in each format, reads the file back and runs the
  // checks, the description and a replay over what was read.
  void RunAllModes(const DeviceInfo& device, const std::vector<InputEvent>& events,
                   const std::string& what) {
    for (RecordFormat format : {RecordFormat::kEvemu, RecordFormat::kLibinputYaml}) {
      // The same assertions serve hundreds of cases, so the trace says which number and which
      // format a failure belongs to.
      SCOPED_TRACE(what + (format == RecordFormat::kEvemu ? " (evemu)" : " (yaml)"));
      // The counter gives each recording its own name, so a case can't read back the file of an
      // earlier one.
      const std::string path = dirs_.root() + "/edge." + std::to_string(++files_);
      std::string error;
      {
        std::unique_ptr<Recorder> recorder = MakeRecorder(path, format, &error);
        ASSERT_TRUE(recorder) << error;
        // These checks run during the recording, on the numbers as given; the later ones see only
        // what the file kept.
        DriverChecks live(CheckOptions{});
        const EventObservers observers = {recorder.get(), &live};
        {
          // The inner block ends the source before Close, so no event can reach the recorder once
          // its file is closed.
          const ObservedSource source(observers, device);
          for (const InputEvent& e : events) source.Event(e);
        }
        ASSERT_TRUE(recorder->Close(&error)) << error;
        (void)live.Table();
      }
      Recording recording;
      // A format or reader may turn an extreme down, and then the message has to name the file.
      // Nothing is left to check for that format, so the loop goes on to the next.
      if (!OpenRecording(path, "", -1, &recording, &error)) {
        // Refused is fine, with the file named.
        EXPECT_NE(error.find(path), std::string::npos) << error;
        continue;
      }
      const std::string description = DescribeDevice(recording.device);
      // A device without usable slots has to be described in words; a bare count of 0 must not
      // appear.
      EXPECT_EQ(description.find("slots       0\n"), std::string::npos) << description;

      DriverChecks checks(CheckOptions{});
      {
        const EventObservers observers = {&checks};
        // From here on the device is the one read from the file, not the one the test built.
        const ObservedSource source(observers, recording.device);
        InputEvent e;
        while (recording.events->Next(&e, &error) == ReadStatus::kEvent) source.Event(e);
      }
      // A reason for not being a touch device, which an extreme may bring about, rules out the
      // report. Otherwise the report must have as many entries as the registry, so no check drops
      // out because of an odd number.
      if (checks.notTouch().empty()) {
        EXPECT_EQ(checks.report().checks.size(), CheckRegistry().size());
        (void)checks.Table();
        (void)checks.Json();
      }

      // The loop above has used up the events of the first recording, so the replay needs the file
      // opened anew. It opened once already, so this time a refusal is a failure.
      Recording again;
      ASSERT_TRUE(OpenRecording(path, "", -1, &again, &error)) << error;
      UnsentSink sink(nullptr);
      // The result of the replay is dropped on purpose: it may refuse or stop early, but it must
      // not overflow.
      std::string replayError;
      (void)ReplayEvents(again.events.get(), again.device, ReplayOptions{}, &sink, &replayError);
    }
  }

  testing_support::TestDirs dirs_;
  int files_ = 0;
};

// Eleven axes, six fields and four values make 264 devices, and two formats make 528 recordings.
TEST_F(OutsideNumbersTest, EveryDescriptionFieldAtItsExtremes) {
  for (int code : kAxes) {
    for (std::size_t f = 0; f < std::size(kFields); ++f) {
      for (std::int32_t value : kExtremes) {
        DeviceInfo device = Screen();
        // Only this field changes; the other fields of the axis keep their ordinary values from
        // Screen.
        device.axes[static_cast<std::size_t>(code)].*kFields[f] = value;
        // Code -1 keeps the stream free of extremes, so the description is the only odd thing in
        // the recording.
        RunAllModes(
            device, Stream(EV_ABS, -1, 0),
            "axis " + std::to_string(code) + " " + kFieldNames[f] + " " + std::to_string(value));
      }
    }
  }
}

TEST_F(OutsideNumbersTest, EveryEventValueAtItsExtremes) {
  struct Code {
    int type, code;
  };
  // Keys are added because their values are 32-bit numbers as well, though a button normally sends
  // only 0, 1 or 2. With the axes that makes 13 codes and 52 streams.
  std::vector<Code> codes = {{EV_KEY, BTN_TOUCH}, {EV_KEY, BTN_TOOL_FINGER}};
  for (int code : kAxes) codes.push_back({EV_ABS, code});
  for (const Code& c : codes) {
    for (std::int32_t value : kExtremes) {
      RunAllModes(Screen(), Stream(c.type, c.code, value),
                  "event " + std::to_string(c.type) + "/" + std::to_string(c.code) + " " +
                      std::to_string(value));
    }
  }
}

// The slots a description declares are said as declared, and those followed.
TEST_F(OutsideNumbersTest, SlotCountsBeyondThoseFollowedAreSaidSo) {
  struct Case {
    std::int32_t minimum, maximum;
    const char* line;
  };
  // The count is maximum - minimum + 1, which for 0 to INT_MAX is 2147483648, one more than a
  // 32-bit int can hold. A range of 0 to -1 has no slot, and the one from INT_MIN is not counted
  // however wide it is.
  const Case cases[] = {
      {0, INT_MAX, "slots       2147483648 (the first 64 are followed)\n"},
      {0, 9, "slots       10\n"},
      {0, -1, "slots       none that count (ABS_MT_SLOT 0..-1)\n"},
      {INT_MIN, INT_MAX, "slots       none that count (ABS_MT_SLOT -2147483648..2147483647)\n"},
  };
  for (const Case& c : cases) {
    DeviceInfo device = Screen();
    device.axes[ABS_MT_SLOT].minimum = c.minimum;
    device.axes[ABS_MT_SLOT].maximum = c.maximum;
    const std::string text = DescribeDevice(device);
    // The expected lines end in a newline, so "slots       10" passes only without a remark about
    // the first 64 after it.
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace touchtool
