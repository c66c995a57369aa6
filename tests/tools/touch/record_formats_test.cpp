// The recording formats: found from the content, read (evemu and libinput record YAML)
// with one-line errors and nothing on stderr, written back (evemu, YAML) so that what
// is read again is the same, event for event and message for message.
#include <evemu.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/recording_sink.h"
#include "support/test_env.h"
#include "tools/touch/evemu_replay.h"
#include "tools/touch/record/recorder.h"

namespace touchtool {
namespace {

namespace fs = std::filesystem;
using testing_support::RecordingPath;

// What a library writes to fd 2 while it is alive.
class StderrCapture {
 public:
  // Works on the file descriptor, so it also catches what a C library prints through its own
  // calls. The flush comes first so that text buffered earlier still goes to the real stderr and
  // not into the capture.
  StderrCapture() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  // Ends the capture, so it may be called only once. The flush must come before the descriptor is
  // put back, or text still buffered would go to the real stderr instead of the file.
  std::string Text() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
    std::string text;
    std::rewind(file_);
    // c is an int so that EOF stays distinct from a byte of 0xff.
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }
  ~StderrCapture() {
    // Puts stderr back when a failed ASSERT left the scope before Text() was called.
    if (saved_ >= 0) Text();
    std::fclose(file_);
  }

 private:
  std::FILE* file_;
  // A copy of the real stderr while the capture runs, -1 once it has been put back.
  int saved_;
};

// Reads until the source says something other than kEvent. An error fails the test with its text,
// but the events read up to then are still returned. The recording is used up afterwards; a second
// pass needs it opened again.
std::vector<InputEvent> AllEvents(Recording* recording) {
  std::vector<InputEvent> events;
  InputEvent e;
  std::string error;
  ReadStatus status;
  while ((status = recording->events->Next(&e, &error)) == ReadStatus::kEvent) events.push_back(e);
  EXPECT_EQ(status, ReadStatus::kEnd) << error;
  return events;
}

// Compares time, type, code and value. The line number is left out on purpose, since the same
// event stands on different lines in an evemu file and in its YAML twin.
bool SameEvents(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].sec != b[i].sec || a[i].usec != b[i].usec || a[i].type != b[i].type ||
        a[i].code != b[i].code || a[i].value != b[i].value)
      return false;
  }
  return true;
}

// The replay's messages, and the events its observers saw.
struct Replayed {
  std::vector<std::string> messages;
  int devices = 0, events = 0, ends = 0;
};

// Counts straight into a Replayed it doesn't own, which must outlive it. The counts are therefore
// there even when the replay fails.
class CountingObserver : public InputEventObserver {
 public:
  explicit CountingObserver(Replayed* r) : r_(r) {}
  void OnDevice(const DeviceInfo&) override { ++r_->devices; }
  void OnEvent(const InputEvent&) override { ++r_->events; }
  void OnEnd() override { ++r_->ends; }

 private:
  Replayed* r_;
};

::testing::AssertionResult Replay(const std::string& path, const std::string& desc,
                                  const std::vector<InputEventObserver*>& observers,
                                  Replayed* replayed) {
  testing_support::RecordingSink sink;
  CountingObserver counter(replayed);
  ReplayOptions options;
  options.observers = observers;
  // The counter comes after the caller's observers, so a recorder under test and the counter hear
  // the same replay.
  options.observers.push_back(&counter);
  std::string error;
  if (!ReplayEvemuFile(path, desc, options, &sink, &error))
    return ::testing::AssertionFailure() << error;
  // Reached only on success: after a failed replay `messages` is still empty, while the counts
  // hold what was seen.
  replayed->messages = sink.messages;
  return ::testing::AssertionSuccess();
}

// Each test gets its own directories, so names such as bad.yml can be used by several tests.
class RecordFormatsTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dirs_.root() + "/" + name;
    testing_support::WriteFile(path, text);
    return path;
  }
  testing_support::TestDirs dirs_;
};

// A touchpad with two events, then a touch screen with nine: a frame of six that puts a finger
// down and a frame of three that lifts it. Other tests cut and patch this text by searching for
// exact pieces, so the spacing inside the event lists and the order of the devices matter to them.
const char kTwoDevices[] =
    "# libinput record\n"
    "version: 1\n"
    "ndevices: 2\n"
    "devices:\n"
    "- node: /dev/input/event3\n"
    "  evdev:\n"
    "    name: \"Synaptics \\\"TM3\\\" Touchpad\"\n"
    "    id: [17, 2, 7, 433]\n"
    "    codes:\n"
    "      0: [0, 1, 2, 3] # EV_SYN\n"
    "      1: [272, 325, 330] # EV_KEY\n"
    "      3: [0, 1, 47, 53, 54, 57] # EV_ABS\n"
    "    absinfo:\n"
    "      0: [0, 1000, 0, 0, 12]\n"
    "      1: [0, 800, 0, 0, 12]\n"
    "      47: [0, 4, 0, 0, 0]\n"
    "      53: [0, 1000, 0, 0, 12]\n"
    "      54: [0, 800, 0, 0, 12]\n"
    "      57: [0, 65535, 0, 0, 0]\n"
    "    properties: [0, 2]\n"
    "  events:\n"
    "  - evdev:\n"
    "    - [  0,  0, 3, 57, 1]\n"
    "    - [  0,  0, 0,  0, 0]\n"
    "- node: /dev/input/event5\n"
    "  evdev:\n"
    "    name: \"Touch Screen\"\n"
    "    id: [24, 1267, 9, 1]\n"
    "    codes:\n"
    "      0: [0, 1, 2, 3]\n"
    "      1: [330]\n"
    "      3: [0, 1, 47, 53, 54, 57]\n"
    "    absinfo:\n"
    "      0: [0, 4095, 4, 8, 16]\n"
    "      1: [0, 4095, 4, 8, 16]\n"
    "      47: [0, 9, 0, 0, 0]\n"
    "      53: [0, 4095, 4, 8, 16]\n"
    "      54: [0, 4095, 4, 8, 16]\n"
    "      57: [0, 65535, 0, 0, 0]\n"
    "    properties: [1]\n"
    "  events:\n"
    "  # Current time is 10:38:00\n"
    "  - libinput:\n"
    "    - {time: 0.0, type: DEVICE_ADDED}\n"
    "  - evdev:\n"
    "    - [  5, 100, 3, 47, 0] # EV_ABS / ABS_MT_SLOT\n"
    "    - [  5, 100, 3, 57, 7]\n"
    "    - [  5, 100, 3, 53, 2048]\n"
    "    - [  5, 100, 3, 54, 1024]\n"
    "    - [  5, 100, 1, 330, 1]\n"
    "    - [  5, 100, 0, 0, 0]\n"
    "  - evdev:\n"
    "    - [  5, 9000, 3, 57, -1]\n"
    "    - [  5, 9000, 1, 330, 0]\n"
    "    - [  5, 9000, 0, 0, 0]\n";

TEST_F(RecordFormatsTest, FormatIsFoundFromTheContent) {
  const std::string full = RecordingPath("dell_canvas_touch.evemu");
  const std::string events = RecordingPath("Wacom_ISDv4_E6_Finger.single-tap-center.events");
  const std::string desc = RecordingPath("Wacom_ISDv4_E6_Finger.desc");
  const std::string yaml = RecordingPath("EP0430M09.2-finger-scroll-down.yml");
  for (const std::string& p : {full, events, desc, yaml})
    ASSERT_TRUE(testing_support::InputExists(p));
  // `desc` is the separate description file, empty when the recording carries its own. `name` is
  // the device expected to be picked.
  struct Case {
    std::string path, desc;
    RecordFormat format;
    const char* name;
  } cases[] = {
      {full, "", RecordFormat::kEvemu, "Advanced Silicon S.A. CoolTouch® System"},
      {events, desc, RecordFormat::kEvemuEvents, "Wacom ISDv4 E6 Finger"},
      {yaml, "", RecordFormat::kLibinputYaml, "EP0430M09"},
      {Write("pair.yml", kTwoDevices), "", RecordFormat::kLibinputYaml, "Touch Screen"},
      {desc, "", RecordFormat::kEvemu, "Wacom ISDv4 E6 Finger"},  // no events
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Made before the recording is opened, so that anything libevemu prints while probing a format
    // that doesn't fit is caught.
    StderrCapture capture;
    Recording r;
    std::string error;
    // -1 asks for no particular device, so in the two-device file the touch screen is expected
    // although it comes second.
    ASSERT_TRUE(OpenRecording(c.path, c.desc, -1, &r, &error)) << error;
    EXPECT_EQ(r.format, c.format);
    EXPECT_EQ(r.device.name, c.name);
    EXPECT_EQ(capture.Text(), "");
  }
}

TEST_F(RecordFormatsTest, FilesThatAreNoRecordingGiveOneLineNamingFileAndLine) {
  std::string random;
  unsigned seed = 12345;
  for (int i = 0; i < 4096; ++i) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the byte is taken from bit 16 up because the low bits of
    // such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    random += static_cast<char>(seed >> 16);
  }
  const std::string events = RecordingPath("Wacom_ISDv4_E6_Finger.single-tap-center.events");
  ASSERT_TRUE(testing_support::InputExists(events));
  // `mentions` is a piece the error must contain. Where the line is known it begins with the line
  // number between colons, as in ":3: not a recording" after two empty lines.
  struct Case {
    std::string path, desc;
    std::string mentions;
  } cases[] = {
      {Write("empty.evemu", ""), "", ": an empty file"},
      {Write("comments.evemu", "# EVEMU 1.3\n\n# nothing\n"), "", ": nothing but comments"},
      {Write("random.bin", random), "", ":1: "},
      {Write("words.txt", "\n\nhello world\n"), "", ":3: not a recording"},
      {events, "", "give it with --desc FILE"},
      {Write("noname.evemu", "# EVEMU 1.3\nI: 0018 0000 0000 0000\nN: x\n"), "", ":2: "},
      {Write("badbits.evemu", "N: x\nI: 0018 0 0 0\nB: 03 zz\n"), "", ":3: not a valid evemu B:"},
      {Write("badevent.evemu",
             "N: x\nB: 00 0b\nB: 03 03\nA: 00 0 9 0 0 0\nA: 01 0 9 0 0 0\n"
             "E: 0.1 0003 0000 5\nE: 0.2 0003\n"),
       "", ":7: not an evemu event line"},
      {Write("v2.yml", "# libinput record\nversion: 2\ndevices: []\n"), "",
       ":2: libinput recording version 2"},
      {Write("vtext.yml", "version: \"1\\n\\e[2J\"\ndevices: []\n"), "",
       ":1: libinput recording version 1\\x0a\\x1b[2J,"},
      {Write("vmap.yml", "version:\n  major: 1\ndevices: []\n"), "",
       ":2: libinput recording version not a number"},
      {Write("tabs.yml", "version: 1\ndevices:\n\t- x\n"), "", ":3: not valid YAML"},
      {Write("noevdev.yml", "version: 1\ndevices:\n- node: /dev/input/event1\n"), "",
       ":3: a device without"},
      {Write("badabs.yml",
             "version: 1\ndevices:\n- evdev:\n    name: x\n    id: [1, 2, 3, 4]\n"
             "    codes: {3: [0]}\n    absinfo:\n      0: [0, 9]\n"),
       "", ":8: evdev: absinfo: not [min, max, fuzz, flat, resolution]"},
      {Write("badid.yml", "version: 1\ndevices:\n- evdev:\n    name: x\n    id: [1, 2]\n"), "",
       ":5: evdev: id"},
      {Write("newline.yml",
             "version: 1\ndevices:\n- evdev:\n    name: \"key\\nboard\"\n    id: [3, 1, 2, 0]\n"
             "    codes: {1: [30]}\n- evdev:\n    name: mouse\n    id: [3, 1, 3, 0]\n"
             "    codes: {1: [272]}\n"),
       "", "(\"key\\x0aboard\", \"mouse\")"},
      {Write("missing.evemu", "N: x\n"), Write("nothere.desc", ""), "nothere.desc: an empty file"},
      {dirs_.root() + "/absent.evemu", "", "absent.evemu: No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    StderrCapture capture;
    testing_support::RecordingSink sink;
    std::string error;
    EXPECT_FALSE(ReplayEvemuFile(c.path, c.desc, ReplayOptions{}, &sink, &error));
    EXPECT_EQ(capture.Text(), "");
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    // Text from the file can hold line breaks or escape codes of its own, as the version and the
    // device name above do. The message must show them as \x0a or \x1b to stay one line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // The error has to start with the file at fault. That is the description file only where the
    // expected text names a .desc; the hint "--desc FILE" has no dot and so still means the event
    // file.
    const std::string& named = c.mentions.find(".desc") != std::string::npos ? c.desc : c.path;
    EXPECT_EQ(error.rfind(named, 0), 0u) << error;
  }
}

TEST_F(RecordFormatsTest, YamlPicksTheFirstTouchScreenOrTheDeviceAsked) {
  const std::string path = Write("pair.yml", kTwoDevices);
  Recording r;
  std::string error;
  ASSERT_TRUE(OpenRecording(path, "", -1, &r, &error)) << error;
  // The touchpad at index 0 was passed over, and the recording says so with its index and name.
  // The ASSERT protects the two reads that follow.
  ASSERT_EQ(r.skipped.size(), 1u);
  EXPECT_EQ(r.skipped[0].index, 0);
  EXPECT_EQ(r.skipped[0].name, "Synaptics \"TM3\" Touchpad");
  EXPECT_EQ(r.device.bus, 24);
  EXPECT_EQ(r.device.vendor, 1267);
  EXPECT_EQ(r.device.product, 9);
  EXPECT_EQ(r.device.version, 1);
  EXPECT_TRUE(r.device.properties.test(INPUT_PROP_DIRECT));
  EXPECT_TRUE(r.device.HasCode(EV_KEY, BTN_TOUCH));
  // BTN_LEFT is declared only by the touchpad, so finding it here would mean that the two devices'
  // codes were mixed.
  EXPECT_FALSE(r.device.HasCode(EV_KEY, BTN_LEFT));
  // The file gives [0, 4095, 4, 8, 16], in the order minimum, maximum, fuzz, flat, resolution.
  // Each value tells its place, so a swapped pair would show.
  const AxisRange& x = r.device.Axis(ABS_MT_POSITION_X);
  EXPECT_EQ(x.maximum, 4095);
  EXPECT_EQ(x.fuzz, 4);
  EXPECT_EQ(x.flat, 8);
  EXPECT_EQ(x.resolution, 16);
  // The libinput entry is passed over; the evdev entries come in order.
  const std::vector<InputEvent> events = AllEvents(&r);
  // Six events and three: neither the touchpad's two nor the libinput entry between comes in.
  // Index 6 is thus the first event of the second frame.
  ASSERT_EQ(events.size(), 9u);
  EXPECT_EQ(events[1].code, ABS_MT_TRACKING_ID);
  EXPECT_EQ(events[1].value, 7);
  EXPECT_EQ(events[6].sec, 5);
  EXPECT_EQ(events[6].usec, 9000);
  EXPECT_EQ(events[6].value, -1);

  Recording pad;
  // An index given by the caller is taken as it is, even for a device the search would pass over.
  // The touch screen is now the one listed as skipped.
  ASSERT_TRUE(OpenRecording(path, "", 0, &pad, &error)) << error;
  EXPECT_EQ(pad.device.name, "Synaptics \"TM3\" Touchpad");
  EXPECT_EQ(pad.device.Axis(ABS_X).resolution, 12);
  ASSERT_EQ(pad.skipped.size(), 1u);
  EXPECT_EQ(pad.skipped[0].name, "Touch Screen");

  Recording none;
  EXPECT_FALSE(OpenRecording(path, "", 2, &none, &error));
  EXPECT_NE(error.find(path + ":5: no device 2: the recording has 2"), std::string::npos) << error;
  // Two touchpads: neither is a touch screen.
  std::string pads(kTwoDevices);
  // Drops the touch screen, then appends the touchpad's entry a second time. The result still has
  // the two devices its header promises, and neither can be picked without an index.
  pads.resize(pads.find("- node: /dev/input/event5"));
  pads += pads.substr(pads.find("- node: /dev/input/event3"));
  EXPECT_FALSE(OpenRecording(Write("pads.yml", pads), "", -1, &none, &error));
  EXPECT_NE(error.find("no touch screen among the devices (\"Synaptics"), std::string::npos)
      << error;
  EXPECT_NE(error.find("--device-index"), std::string::npos) << error;
}

// A YAML file larger than its first read is parsed from the file as it is read: the
// same device, events and errors as from the whole text, and the file caps still hold.
TEST_F(RecordFormatsTest, LargeYamlFilesReadFromTheFileAsFromTheText) {
  // The touch screen's events, then 3,000 more frames: about 170 KB.
  std::string big(kTwoDevices);
  // The text ends inside the touch screen's event list, so the new frames simply continue it. Each
  // adds two events, a position and a SYN_REPORT, at second 6, after the frames at second 5.
  for (int i = 0; i < 3000; ++i) {
    big += "  - evdev:\n    - [  6, " + std::to_string(i) + ", 3, 53, " + std::to_string(i) +
           "]\n    - [  6, " + std::to_string(i) + ", 0, 0, 0] # SYN_REPORT\n";
  }
  // Stands after all the events, so it can be listed as skipped only if the reader finds devices
  // beyond a long event list.
  big +=
      "- node: /dev/input/event9\n  evdev:\n    name: late\n    id: [3, 1, 2, 3]\n"
      "    codes: {1: [30]}\n";
  std::string badEvent(big);
  // Takes one value out of the event and pads with spaces to the same 20 characters, so that
  // everything after it stays at the same offset.
  badEvent.replace(badEvent.find("[  6, 2500, 0, 0, 0]"), 20, "[  6, 2500, 0, 0]   ");
  // A comment of 71,680 characters, over the limit of 65,536 bytes. It comes last, so its line
  // number is the number of line breaks before it plus one.
  const std::string longLine = big + "# " + std::string(70 * 1024, 'x') + "\n";
  const std::string longAt = ":" + std::to_string(std::count(big.begin(), big.end(), '\n') + 1);
  struct Case {
    const char* what;
    std::string text;
    std::string mentions;  // empty: opens and replays
  };
  const Case cases[] = {
      {"whole", big, ""},
      {"a bad event far in", badEvent, "not an event [sec, usec, type, code, value]"},
      {"a line too long", longLine, longAt + ": a line longer than 65536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("big.yml", c.text);
    Recording fromFile, fromText;
    std::string fileError, textError;
    const bool fileOpened = OpenRecording(path, "", -1, &fromFile, &fileError);
    // Has to succeed in all three cases: the bad event shows only when the events are read, not at
    // opening.
    ASSERT_TRUE(OpenRecordingText(c.text, path, "", -1, &fromText, &textError)) << textError;
    if (!fileOpened) {  // the line cap holds for files only
      EXPECT_NE(fileError.find(c.mentions), std::string::npos) << fileError;
      EXPECT_EQ(fileError.rfind(path + ":", 0), 0u) << fileError;
      continue;
    }
    EXPECT_EQ(fromFile.device.name, "Touch Screen");
    ASSERT_EQ(fromFile.skipped.size(), 2u);
    EXPECT_EQ(fromFile.skipped[1].name, "late");
    InputEvent a, b;
    std::size_t count = 0;
    for (;;) {
      const ReadStatus sa = fromFile.events->Next(&a, &fileError);
      const ReadStatus sb = fromText.events->Next(&b, &textError);
      // Both readers go step by step and must agree on the status each time, so an error has to
      // come at the same event in both. The count in the message says which event that was.
      ASSERT_EQ(sa, sb) << count;
      if (sa != ReadStatus::kEvent) break;
      ASSERT_TRUE(SameEvents({a}, {b})) << count;
      ++count;
    }
    if (c.mentions.empty()) {
      // The 9 events of the base text plus two for each of the 3,000 frames.
      EXPECT_EQ(count, 9u + 6000u);
    } else {
      // The text reader was given the same path, so the two messages can be compared as a whole,
      // file name and line included.
      EXPECT_EQ(fileError, textError);
      EXPECT_NE(fileError.find(c.mentions), std::string::npos) << fileError;
    }
  }
}

TEST_F(RecordFormatsTest, BadYamlEventNamesItsLine) {
  std::string text(kTwoDevices);
  const std::size_t at = text.find("[  5, 9000, 1, 330, 0]");
  text.replace(at, 22, "[  5, 9000, 1, 330]");
  const std::string path = Write("bad.yml", text);
  // The replacement starts at `at`, so the text before it is unchanged and its line breaks still
  // give the right line: their number plus one.
  const std::string line = std::to_string(std::count(text.begin(), text.begin() + at, '\n') + 1);
  testing_support::RecordingSink sink;
  std::string error;
  EXPECT_FALSE(ReplayEvemuFile(path, "", ReplayOptions{}, &sink, &error));
  EXPECT_NE(error.find(path + ":" + line + ": not an event [sec, usec, type, code, value]"),
            std::string::npos)
      << error;
  EXPECT_EQ(sink.messages.size(), 1u);  // the frame before it went out
}

// Recorded, read back and recorded again: the same events and the same messages; the
// evemu files read back through libevemu as evemu-play reads them.
TEST_F(RecordFormatsTest, RecordingsReadBackAsTheyWere) {
  struct Case {
    const char* events;
    const char* desc;
  } cases[] = {
      {"EP0430M09.2-finger-scroll-down.events", "EP0430M09.desc"},
      {"N-Trig_MultiTouch.2-fingers-touch-release.events", "N-Trig_MultiTouch.desc"},
      {"dell_canvas_touch.evemu", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    const std::string source = RecordingPath(c.events);
    const std::string desc = *c.desc ? RecordingPath(c.desc) : "";
    ASSERT_TRUE(testing_support::InputExists(source));
    std::string error;
    Recording original;
    ASSERT_TRUE(OpenRecording(source, desc, -1, &original, &error)) << error;
    // Uses up this recording's events. The replay below opens the source again by its path, and
    // `original` is kept only for its device.
    const std::vector<InputEvent> originalEvents = AllEvents(&original);

    const std::string evemu1 = dirs_.root() + "/first.evemu", yaml1 = dirs_.root() + "/first.yml";
    auto toEvemu = MakeRecorder(evemu1, RecordFormat::kEvemu, &error);
    auto toYaml = MakeRecorder(yaml1, RecordFormat::kLibinputYaml, &error);
    ASSERT_TRUE(toEvemu && toYaml) << error;
    Replayed first;
    // Both recorders listen to one replay, so the two files are written from the same events.
    ASSERT_TRUE(Replay(source, desc, {toEvemu.get(), toYaml.get()}, &first));
    // Must come before the files are read back, and it is also where a writing error would be
    // reported.
    ASSERT_TRUE(toEvemu->Close(&error)) << error;
    ASSERT_TRUE(toYaml->Close(&error)) << error;
    EXPECT_EQ(first.devices, 1);
    EXPECT_EQ(first.ends, 1);
    EXPECT_EQ(first.events, static_cast<int>(originalEvents.size()));

    const std::string evemu2 = dirs_.root() + "/second.evemu", yaml2 = dirs_.root() + "/second.yml";
    // Each first copy is replayed into a second one of its own format. Comparing both with the
    // original finds losses on the first writing as well as ones that appear only on the second.
    for (const auto& [from, to, format] : {std::tuple{evemu1, evemu2, RecordFormat::kEvemu},
                                           std::tuple{yaml1, yaml2, RecordFormat::kLibinputYaml}}) {
      SCOPED_TRACE(from);
      auto again = MakeRecorder(to, format, &error);
      ASSERT_TRUE(again) << error;
      Replayed second;
      ASSERT_TRUE(Replay(from, "", {again.get()}, &second));
      ASSERT_TRUE(again->Close(&error)) << error;
      EXPECT_EQ(second.messages, first.messages);
      Recording a, b;
      ASSERT_TRUE(OpenRecording(from, "", -1, &a, &error)) << error;
      ASSERT_TRUE(OpenRecording(to, "", -1, &b, &error)) << error;
      EXPECT_EQ(a.format, b.format);
      EXPECT_EQ(a.device.name, original.device.name);
      EXPECT_EQ(a.device.properties, original.device.properties);
      EXPECT_EQ(a.device.codes, original.device.codes);
      // Goes over undeclared axes too, so an axis the recorder made up would be found, not only
      // one it lost.
      for (int code = 0; code < kAxisCount; ++code) {
        const AxisRange &x = a.device.Axis(code), &y = original.device.Axis(code);
        EXPECT_TRUE(x.declared == y.declared && x.minimum == y.minimum && x.maximum == y.maximum &&
                    x.fuzz == y.fuzz && x.flat == y.flat && x.resolution == y.resolution)
            << "axis " << code;
      }
      EXPECT_TRUE(SameEvents(AllEvents(&a), originalEvents));
      EXPECT_TRUE(SameEvents(AllEvents(&b), originalEvents));
    }
    // The event lines of the two evemu files are the same bytes.
    auto eventLines = [](const std::string& path) {
      std::string text = testing_support::ReadFile(path), lines;
      for (std::size_t at = text.find("\nE: "); at != std::string::npos;
           at = text.find("\nE: ", at + 1))
        lines += text.substr(at, text.find('\n', at + 1) - at);
      return lines;
    };
    EXPECT_EQ(eventLines(evemu1), eventLines(evemu2));
    // Two empty strings would be equal as well, so at least one event line must have been found.
    EXPECT_FALSE(eventLines(evemu1).empty());

    // libevemu reads the written file: the description and every event.
    std::FILE* file = std::fopen(evemu1.c_str(), "r");
    ASSERT_NE(file, nullptr);
    evemu_device* dev = evemu_new(nullptr);
    // Reads the description and leaves the file standing at the events, which evemu_read_event
    // then takes from the same FILE. The two steps can't change places.
    ASSERT_GT(evemu_read(dev, file), 0);
    EXPECT_EQ(std::string(evemu_get_name(dev)), original.device.name);
    EXPECT_EQ(evemu_get_id_bustype(dev), original.device.bus);
    EXPECT_EQ(evemu_get_id_vendor(dev), original.device.vendor);
    EXPECT_EQ(evemu_get_id_product(dev), original.device.product);
    EXPECT_EQ(evemu_get_id_version(dev), original.device.version);
    for (int p = 0; p < kPropertyCount; ++p)
      EXPECT_EQ(evemu_has_prop(dev, p) != 0, original.device.properties.test(p)) << "prop " << p;
    // Starts at 1, which leaves out type 0, EV_SYN.
    for (int type = 1; type < EV_CNT; ++type) {
      for (int code = 0; code < kCodeCount; ++code) {
        if (original.device.HasCode(type, code)) {
          EXPECT_TRUE(evemu_has_event(dev, type, code));
        }
      }
    }
    for (int code = 0; code < kAxisCount; ++code) {
      // An axis that isn't declared has no range to compare.
      if (!original.device.Declares(code)) continue;
      const AxisRange& axis = original.device.Axis(code);
      EXPECT_EQ(evemu_get_abs_minimum(dev, code), axis.minimum);
      EXPECT_EQ(evemu_get_abs_maximum(dev, code), axis.maximum);
      EXPECT_EQ(evemu_get_abs_fuzz(dev, code), axis.fuzz);
      EXPECT_EQ(evemu_get_abs_flat(dev, code), axis.flat);
      EXPECT_EQ(evemu_get_abs_resolution(dev, code), axis.resolution);
    }
    // Differences are counted and checked once at the end, so a shifted stream gives one failure
    // instead of thousands. n also goes on past the original's end: extra events then show in the
    // total and never index outside the vector.
    std::size_t n = 0, mismatches = 0;
    input_event ev;
    while (evemu_read_event(file, &ev) > 0) {
      if (n < originalEvents.size()) {
        const InputEvent& o = originalEvents[n];
        mismatches += (ev.input_event_sec != o.sec || ev.input_event_usec != o.usec ||
                       ev.type != o.type || ev.code != o.code || ev.value != o.value);
      }
      ++n;
    }
    EXPECT_EQ(n, originalEvents.size());
    EXPECT_EQ(mismatches, 0u);
    evemu_delete(dev);
    std::fclose(file);
  }
}

// Every recording of the project has a YAML twin that sends the same messages.
TEST_F(RecordFormatsTest, YamlTwinsReplayLikeTheirEvemuRecordings) {
  const std::string dir = testing_support::RecordingsDir();
  ASSERT_TRUE(testing_support::InputExists(dir));
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    // Takes only the evemu recordings; the .desc files and the YAML twins in the same directory
    // are reached through them.
    if (ext == ".events" || ext == ".evemu") files.push_back(entry.path());
  }
  // A directory is listed in no fixed order, and sorting makes runs comparable.
  std::sort(files.begin(), files.end());
  // Without a lower limit a directory with no recordings would let the loop below pass without
  // testing anything.
  ASSERT_GE(files.size(), 24u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const std::string name = file.filename().string();
    const std::string desc =
        file.extension() == ".events" ? dir + "/" + name.substr(0, name.find('.')) + ".desc" : "";
    fs::path twin = file;
    // Only the last extension changes, so EP0430M09.2-finger-scroll-down.events has the twin
    // EP0430M09.2-finger-scroll-down.yml. The description is found differently, from the name up
    // to its first dot: EP0430M09.desc.
    twin.replace_extension(".yml");
    ASSERT_TRUE(testing_support::InputExists(twin.string()));
    Replayed evemu, yaml;
    ASSERT_TRUE(Replay(file.string(), desc, {}, &evemu));
    ASSERT_TRUE(Replay(twin.string(), "", {}, &yaml));
    // Two replays that send nothing would agree too. The sizes are compared next, so that the
    // index in the loop is valid for both lists.
    ASSERT_FALSE(evemu.messages.empty());
    ASSERT_EQ(yaml.messages.size(), evemu.messages.size());
    for (std::size_t i = 0; i < evemu.messages.size(); ++i)
      ASSERT_EQ(yaml.messages[i], evemu.messages[i]) << "message " << i;
  }
}

// The observers hear of the end also when the replay stops on an error.
TEST_F(RecordFormatsTest, ObserversHearTheEndOfAFailedReplay) {
  std::string text(kTwoDevices);
  // Breaks the first event of the second frame with a value that is no number. The frame before it
  // stays whole.
  text.replace(text.find("[  5, 9000, 3, 57, -1]"), 22, "[  5, 9000, 3, 57, x]");
  Replayed replayed;
  EXPECT_FALSE(Replay(Write("bad.yml", text), "", {}, &replayed));
  EXPECT_EQ(replayed.devices, 1);
  // The six events of the first frame reached the observer; the broken one did not. The end was
  // still told, and only once.
  EXPECT_EQ(replayed.events, 6);
  EXPECT_EQ(replayed.ends, 1);
}

}  // namespace
}  // namespace touchtool
