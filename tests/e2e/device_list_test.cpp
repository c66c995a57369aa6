// Finding the touch device: `orvalis-touch list` over an emulated /dev/input of several
// nodes (touch screens, a touchpad, a tablet, a node that is no device), and
// --device auto and --device-name choosing among them.
#include <gtest/gtest.h>
#include <linux/input.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/emulated_device_support.h"
#include "tools/touch/record/recorder.h"
#include "tools/touch/record/recording.h"

namespace {

using testing_support::RecordingPath;

// The fixture turns two recorded touch screens into six descriptions, lays chosen ones out as
// nodes of a made-up input directory, and runs orvalis-touch with an environment that shows it
// that directory.
class DeviceListE2E : public ::testing::Test {
 protected:
  // The two ASSERTs come first because Variant reads elan_; a fatal failure here also keeps the
  // test body from running.
  void SetUp() override {
    elan_ = RecordingPath("ELAN_Touchscreen.desc");
    atmel_ = RecordingPath("Atmel_maXTouch_Touchscreen.desc");
    ASSERT_TRUE(testing_support::InputExists(elan_));
    ASSERT_TRUE(testing_support::InputExists(atmel_));
    // A touchpad and a tablet: the touch screen's description, not direct, with the
    // tool keys each kind has.
    touchpad_ = Variant("touchpad.evemu", "Emulated Touchpad", INPUT_PROP_POINTER, BTN_TOOL_FINGER);
    // Same key as tablet_ below, other property: direct with the pen tool is listed as "pen",
    // pointer with the pen tool as "tablet".
    pen_ = Variant("pen.evemu", "Emulated Pen Display", INPUT_PROP_DIRECT, BTN_TOOL_PEN);
    keyboard_ = Variant("keyboard.evemu", "Emulated Keyboard", INPUT_PROP_POINTER, KEY_A, false);
    tablet_ = Variant("tablet.evemu", "Emulated Pen Tablet", INPUT_PROP_POINTER, BTN_TOOL_PEN);
  }

  // Writes a description file that is ELAN's apart from the name, one property and one added key.
  // Slots and axes carry over unless `absolute` is false, which is why the list test expects 10
  // slots and 331.2 x 187.2 mm for each variant it lists.
  std::string Variant(const std::string& file, const std::string& name, int property, int key,
                      bool absolute = true) {
    touchtool::Recording base;
    std::string error;
    EXPECT_TRUE(touchtool::OpenRecording(elan_, "", -1, &base, &error)) << error;
    touchtool::DeviceInfo info = base.device;
    info.name = name;
    // Properties are replaced, so ELAN's own cannot decide the kind; the key below is added to the
    // keys ELAN already has.
    info.properties.reset();
    info.properties.set(static_cast<std::size_t>(property));
    info.codes[EV_KEY].set(static_cast<std::size_t>(key));
    if (!absolute) {  // keys alone: a keyboard
      // The axes are kept in two places, the code bits and the axis data, and both must go for the
      // device to have none.
      info.codes[EV_ABS].reset();
      info.axes = {};
    }
    const std::string path = dirs_.root() + "/" + file;
    auto recorder = touchtool::MakeRecorder(path, touchtool::RecordFormat::kEvemu, &error);
    EXPECT_TRUE(recorder) << error;
    // OnEnd follows OnDevice with no event between them: the file holds a description and no
    // events.
    recorder->OnDevice(info);
    recorder->OnEnd();
    EXPECT_TRUE(recorder->Close(&error)) << error;
    return path;
  }

  // /dev/input holding these nodes: name -> description ("" for a node no device answers).
  e2e::EnvChanges Input(const std::map<std::string, std::string>& nodes) {
    // Each call takes a new number, input-1 and then input-2, so the two layouts of one test do
    // not mix their nodes.
    const std::string dir = dirs_.root() + "/input-" + std::to_string(++layouts_);
    std::string more;
    for (const auto& [name, desc] : nodes) {
      // Each node gets an empty file to be found in the directory, but only a described one gets
      // an entry in `more`. With event1 described by A and event5 by B, `more` is
      // "/dev/input/event1=A;/dev/input/event5=B": the paths are those the tool prints, not those
      // under `dir`.
      testing_support::WriteFile(dir + "/" + name, "");
      if (!desc.empty())
        more += (more.empty() ? "" : ";") + std::string("/dev/input/") + name + "=" + desc;
    }
    // The bare ORV_EVDEV_NODE removes that variable should the test's own environment have it.
    // AddressSanitizer otherwise stops a program whose preloaded library comes before its runtime,
    // hence the link order option.
    return {"LD_PRELOAD=" + e2e::Binary("libevdev_preload.so"),
            "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0", "ORV_EVDEV_NODE",
            "ORV_EVDEV_MORE=" + more, "ORV_EVDEV_INPUT_DIR=" + dir};
  }

  e2e::ToolResult Touch(const std::vector<std::string>& args, const e2e::EnvChanges& env) {
    return e2e::Run("orvalis-touch", args, 20000, env);
  }

  testing_support::TestDirs dirs_;
  std::string elan_, atmel_, touchpad_, tablet_, pen_, keyboard_;
  int layouts_ = 0;
};

// Within the touch screens event4 comes before event10, the order of the numbers; as text, event10
// would be first. The other kinds follow as 2, 3 and 8.
TEST_F(DeviceListE2E, ListsEveryTouchDeviceTouchScreensFirst) {
  const e2e::ToolResult r = Touch({"list"}, Input({{"event2", touchpad_},
                                                   {"event3", tablet_},
                                                   {"event10", elan_},
                                                   {"event4", atmel_},
                                                   {"event7", ""},
                                                   {"event8", pen_},
                                                   {"event9", keyboard_},
                                                   {"mouse0", ""}}));
  // A node that cannot be read costs a warning, not the exit code.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "/dev/input/event4: touch screen, 10 slots, size unknown, \"Atmel maXTouch Touchscreen\"\n"
      "/dev/input/event10: touch screen, 10 slots, 331.2 x 187.2 mm, \"ELAN Touchscreen\"\n"
      "/dev/input/event2: touchpad, 10 slots, 331.2 x 187.2 mm, \"Emulated Touchpad\"\n"
      "/dev/input/event3: tablet, 10 slots, 331.2 x 187.2 mm, \"Emulated Pen Tablet\"\n"
      "/dev/input/event8: pen, 10 slots, 331.2 x 187.2 mm, \"Emulated Pen Display\"\n");
  // The node no device answers is said once, not listed; the keyboard cannot touch;
  // mouse0 is no event node.
  EXPECT_EQ(
      r.err.rfind("orvalis-touch: warning: 1 node could not be read, first /dev/input/event7", 0),
      0u)
      << r.err;
  // The first line break is also the last character, so the warning is exactly one line.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

TEST_F(DeviceListE2E, NoTouchDeviceIsAFailure) {
  // A directory without a single event node gives the error alone, with no warning about unread
  // nodes before it.
  const e2e::ToolResult r = Touch({"list"}, Input({{"mouse0", ""}}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "orvalis-touch: error: no device that can touch in /dev/input\n");
}

// The device chosen is the one a path names: describe prints the same.
TEST_F(DeviceListE2E, AutoAndNameChooseOneDeviceOrNameTheCandidates) {
  // These two runs take the description files directly, with no change to the environment; their
  // output is what the successful cases below must print.
  const e2e::ToolResult elan = Touch({"describe", elan_}, {});
  const e2e::ToolResult atmel = Touch({"describe", atmel_}, {});
  ASSERT_EQ(elan.exitCode, 0) << elan.err;
  ASSERT_EQ(atmel.exitCode, 0) << atmel.err;
  // `one` has a single touch screen, so auto can decide, and the touchpad beside it does not
  // count. `two` adds a second screen, which makes auto fail.
  const e2e::EnvChanges one = Input({{"event1", touchpad_}, {"event5", elan_}});
  const e2e::EnvChanges two = Input({{"event1", touchpad_}, {"event5", elan_}, {"event6", atmel_}});
  // A name is matched as a part of the device's name, and touchpads take part: "Touch" fits both
  // screens and the touchpad, hence 3 devices, while auto counts 2 touch screens in the same
  // layout.
  struct Case {
    std::vector<std::string> args;
    const e2e::EnvChanges* env;
    int exitCode;
    std::string out;
    const char* err;  // the start of the error line
  } cases[] = {
      {{"describe", "--device", "auto"}, &one, 0, elan.out, ""},
      {{"describe", "--device-name", "maXTouch"}, &two, 0, atmel.out, ""},
      {{"--describe", "--device-name", "ELAN"}, &two, 0, elan.out, ""},
      {{"describe", "--device", "auto"},
       &two,
       1,
       "",
       "orvalis-touch: error: --device auto: 2 touch screens: /dev/input/event5 \"ELAN "
       "Touchscreen\", /dev/input/event6 \"Atmel maXTouch Touchscreen\"; choose one with "
       "--device PATH or --device-name TEXT\n"},
      {{"check", "--device-name", "Touch"},
       &two,
       1,
       "",
       "orvalis-touch: error: --device-name \"Touch\": 3 devices match: /dev/input/event5"},
      {{"describe", "--device-name", "Wacom"},
       &two,
       1,
       "",
       "orvalis-touch: error: --device-name \"Wacom\": no touch device of that name among "
       "/dev/input/event5 \"ELAN Touchscreen\", /dev/input/event6 \"Atmel maXTouch "
       "Touchscreen\", /dev/input/event1 \"Emulated Touchpad\"\n"},
      {{"describe", "--device", "auto", "--device-name", "x"},
       &two,
       2,
       "",
       "orvalis-touch: error: give one source only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    const e2e::ToolResult r = Touch(c.args, *c.env);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    // An empty `err` is a prefix of whatever was printed, so the check above proves nothing for
    // the successful cases; they must print no error at all.
    if (c.exitCode == 0) {
      EXPECT_EQ(r.err, "");
    }
  }
}

}  // namespace
