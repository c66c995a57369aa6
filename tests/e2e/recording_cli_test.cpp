// orvalis-touch's recordings through the real binary: every kind of file given to
// --replay replays or ends with one error line (no library speaks on stderr), and a
// recording recorded again gives a file with the same events, in both formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using testing_support::RecordingPath;

// The lines of `path` that hold events: "E: ..." for evemu, "- [...]" for YAML.
std::string EventLines(const std::string& path) {
  const std::string text = testing_support::ReadFile(path);
  std::string lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // A last line without a newline still counts: end becomes the text's size, and at = end + 1
    // then ends the loop.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    // rfind with position 0 is a starts-with test. Headers and comment lines are dropped, so two
    // recordings compare equal whenever their events do. The YAML prefix needs exactly four spaces
    // of indent.
    if (line.rfind("E: ", 0) == 0 || line.rfind("    - [", 0) == 0) lines += line + "\n";
    at = end + 1;
  }
  return lines;
}

// Records twice, then compares the event lines: the original into first, first into second, each
// time in the same format. The second run gets no --desc, so the first recording has to carry its
// device description itself.
TEST(RecordingCli, RecordedAgainTheEventsAreTheSame) {
  testing_support::TestDirs dirs;
  const std::string events = RecordingPath("Wacom_ISDv4_E6_Finger.double-center-scroll.events");
  const std::string desc = RecordingPath("Wacom_ISDv4_E6_Finger.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  ASSERT_TRUE(testing_support::InputExists(desc));
  for (const std::string format : {"evemu", "yaml"}) {
    SCOPED_TRACE(format);
    const std::string first = dirs.root() + "/first." + format;
    const std::string second = dirs.root() + "/second." + format;
    const e2e::ToolResult a =
        e2e::Run("orvalis-touch", {"--replay", events, "--desc", desc, "--fast", "--record", first,
                                   "--record-format", format});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(a.err, "");
    const e2e::ToolResult b = e2e::Run("orvalis-touch", {"--replay", first, "--fast", "--record",
                                                         second, "--record-format", format});
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(b.err, "");
    // "orvalis-touch: " is 15 characters long, so the number starts at index 15 and runs to the
    // next space: for "orvalis-touch: 812 events" the space is at 18 and the length is 3. The
    // number is taken from the output itself, so this pins the wording around it, not its value.
    EXPECT_EQ(a.out, "orvalis-touch: " + a.out.substr(15, a.out.find(' ', 15) - 15) +
                         " events recorded to " + first + "\n");
    const std::string lines = EventLines(first);
    // Keeps the comparison below from passing on two empty strings. EventLines ends each line it
    // keeps with a newline, so newlines count events.
    EXPECT_GT(std::count(lines.begin(), lines.end(), '\n'), 100);
    EXPECT_EQ(EventLines(second), lines);
  }
}

TEST(RecordingCli, EveryFileReplaysOrFailsInOneLine) {
  testing_support::TestDirs dirs;
  // Returns the path, so that the table below can create a file right where it names it.
  auto write = [&](const std::string& name, const std::string& text) {
    const std::string path = dirs.root() + "/" + name;
    testing_support::WriteFile(path, text);
    return path;
  };
  std::string random;
  // A fixed seed gives the same 8192 bytes on every run. The unsigned arithmetic wraps by
  // definition, and the shift skips the low bits, which repeat after short periods in such a
  // generator.
  unsigned seed = 99;
  for (int i = 0; i < 8192; ++i) {
    seed = seed * 1103515245u + 12345u;
    random += static_cast<char>(seed >> 16);
  }
  const std::string events = RecordingPath("Wacom_ISDv4_E6_Finger.single-tap-center.events");
  const std::string desc = RecordingPath("Wacom_ISDv4_E6_Finger.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  // The path of the recording must stay second in args: the trace and the expected start of the
  // error line both read args[1].
  struct Case {
    std::vector<std::string> args;
    const char* mentions;  // in the error line; null: the file replays
  } cases[] = {
      {{"--replay", RecordingPath("EP0430M09.2-finger-scroll-down.yml")}, nullptr},
      {{"--replay", RecordingPath("dell_canvas_touch.evemu")}, nullptr},
      {{"--evemu", events, "--desc", desc}, nullptr},
      {{"--replay", events}, ": evemu events without a device description; give it with --desc"},
      {{"--replay", write("empty.evemu", "")}, ": an empty file, not a recording"},
      {{"--replay", write("random.bin", random)}, ":1: "},
      {{"--replay", write("bad.yml", "version: 1\ndevices:\n\t- x\n")}, ":3: not valid YAML"},
      {{"--replay", write("v3.yml", "version: 3\ndevices: []\n")},
       ":1: libinput recording version 3"},
      {{"--replay", write("bad.evemu", "N: x\nI: 0018 0 0 0\nB: 03 zz\n")}, ":3: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = c.args;
    // No viewer is started in this test, so every case records to /dev/null.
    args.insert(args.end(), {"--fast", "--record", "/dev/null"});
    const e2e::ToolResult r = e2e::Run("orvalis-touch", args);
    if (!c.mentions) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.err, "");
      continue;
    }
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("orvalis-touch: error: " + c.args[1], 0), 0u) << r.err;
    // Where mentions holds a line number, it counts from 1: the tab in bad.yml is on its third
    // line, hence ":3: ".
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    // The first newline must also be the last character. On an empty text both sides would be
    // npos, so it is the check of the prefix above that demands a message at all.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

// A recording that a kill cut inside a line replays its whole reports, and says so.
TEST(RecordingCli, ACutRecordingReplaysWithOneWarningNamingTheLine) {
  testing_support::TestDirs dirs;
  const std::string events = RecordingPath("dell_canvas_touch.evemu");
  ASSERT_TRUE(testing_support::InputExists(events));
  const std::string text = testing_support::ReadFile(events);
  const std::string cut = dirs.root() + "/cut.evemu";
  // Keeps "E: " and the seven characters after it, with no newline at the end.
  const std::size_t at = text.rfind("E: ") + 10;  // inside the last event line
  testing_support::WriteFile(cut, text.substr(0, at));
  const int lines = static_cast<int>(std::count(text.begin(), text.begin() + at, '\n')) + 1;

  const e2e::ToolResult r = e2e::Run(
      "orvalis-touch", {"--replay", cut, "--fast", "--record", dirs.root() + "/again.evemu"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Compares the whole of stderr, so a second warning would fail here too.
  EXPECT_EQ(r.err, "orvalis-touch: warning: " + cut + ":" + std::to_string(lines) +
                       ": the file ends inside this line (cut off?): read up to its last whole "
                       "report\n");
  EXPECT_NE(r.out.find(" events recorded"), std::string::npos) << r.out;
}

}  // namespace
