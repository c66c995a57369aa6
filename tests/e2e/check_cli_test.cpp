// orvalis-touch --check and --describe as a user runs them: JSON that parses for every
// recording in the project with the exit code its verdicts give, the table, a device
// root's contact sizes, a live (emulated) device, a script, the description of a device,
// wrong usage, and the warnings of a run that feeds OrvalisView.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/emulated_device_support.h"
#include "tools/touch/checks/check_registry.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing_support::RecordingPath;

// Keeps the registry's order, so a comparison with the names in the JSON also checks the order in
// which the checks are reported.
std::vector<std::string> CheckNames() {
  std::vector<std::string> names;
  for (const touchtool::CheckInfo& c : touchtool::CheckRegistry()) names.push_back(c.name);
  return names;
}

// The replay arguments of a recording: --evemu FILE, with --desc for an events file.
std::vector<std::string> Source(const std::string& file) {
  std::vector<std::string> args = {"--evemu", RecordingPath(file)};
  if (fs::path(file).extension() == ".events") {
    // The description is found by the part of the name before the first dot:
    // "EP0430M09.2-finger-scroll-down.events" belongs to "EP0430M09.desc". A device part with a
    // dot of its own would lead to the wrong file.
    args.push_back("--desc");
    args.push_back(RecordingPath(file.substr(0, file.find('.')) + ".desc"));
  }
  return args;
}

// Every recording of the project in each format orvalis-touch replays.
std::vector<std::string> Recordings() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(testing_support::RecordingsDir())) {
    // The .desc files are left out here: they hold a device without events, and Source adds them
    // to the events files that need them.
    const std::string ext = entry.path().extension().string();
    if (ext == ".events" || ext == ".evemu" || ext == ".yml")
      files.push_back(entry.path().filename().string());
  }
  // A directory is listed in no fixed order; sorting keeps the runs and their traces the same from
  // one machine to the next.
  std::sort(files.begin(), files.end());
  return files;
}

// Writes into the test's own folder and returns the path. A caller that needs several files at
// once must give them different names.
std::string TempFile(const testing_support::TestDirs& dirs, const std::string& name,
                     const std::string& contents) {
  const std::string path = dirs.root() + "/" + name;
  testing_support::WriteFile(path, contents);
  return path;
}

// Parses each of `files` with Python's own parser: "INDEX NAME VERDICT" per check, or the
// parser's complaint (and exit code 1) when one is no valid JSON of the documented shape.
e2e::ToolResult ParseChecks(const std::vector<std::string>& files) {
  const std::string python = e2e::FindProgram("python3");
  EXPECT_FALSE(python.empty()) << "python3 is not installed";
  // With -c, sys.argv[0] is "-c" itself, so the paths start at 1. At the top level the named keys
  // must exist and others may join them, but a check and its "first" must have exactly the listed
  // keys: a new field there has to be added to this script too. A failed assert ends Python with
  // exit code 1 and its message on stderr.
  std::vector<std::string> args = {
      "-c",
      "import json, sys\n"
      "for i, path in enumerate(sys.argv[1:]):\n"
      "    d = json.load(open(path))\n"
      "    for k in ('device', 'frames', 'contacts', 'duration_ms', 'cut', 'checks'):\n"
      "        assert k in d, (path, k)\n"
      "    assert d['device']['kind'] in ('touch screen', 'touchpad', 'tablet touch'), path\n"
      "    for c in d['checks']:\n"
      "        assert set(c) == {'name', 'verdict', 'unit', 'description', 'figure', 'threshold',\n"
      "                          'occurrences', 'detail', 'first'}, (path, c)\n"
      "        assert c['verdict'] in ('pass', 'warn', 'fail', 'n/a'), (path, c)\n"
      "        f = c['first']\n"
      "        assert f is None or set(f) == {'ms', 'time', 'line', 'slot', 'tracking_id'}\n"
      "        print(i, c['name'], c['verdict'])\n"};
  // The position of a file in this list is the INDEX printed for its checks, which Verdicts uses
  // to sort the lines by file again.
  args.insert(args.end(), files.begin(), files.end());
  return e2e::Run(python, args);
}

// The checks' names and whether one failed, for each parsed file.
struct Parsed {
  // In the order printed, which is the order of the "checks" array.
  std::vector<std::string> names;
  bool failed = false;
};
// Turns the lines of ParseChecks into one entry per file. A file whose checks array was empty
// prints no line and keeps an entry without names, so it still shows up as a mismatch against
// CheckNames.
std::vector<Parsed> Verdicts(const e2e::ToolResult& parsed, std::size_t files) {
  std::vector<Parsed> result(files);
  std::istringstream lines(parsed.out);
  std::size_t index;
  // Reads three words a line, which works as long as check names hold no spaces; "n/a" is one word
  // as well. The loop ends at the end of the output or at the first line that does not start with
  // a number.
  for (std::string name, verdict; lines >> index >> name >> verdict;) {
    // Guards the vector against an index beyond the files that were asked for.
    if (index >= files) break;
    result[index].names.push_back(name);
    // One "fail" marks the file for good; "warn" and "n/a" leave the mark as it is, since without
    // --strict they do not change the exit code.
    result[index].failed = result[index].failed || verdict == "fail";
  }
  return result;
}

// Runs the tool once per recording, collects the JSON and exit codes, then has Python parse the
// whole lot in one process. The three lists run in parallel, so entry i of each belongs to
// recording i.
TEST(CheckCliE2E, EveryRecordingGivesValidJsonWithEveryCheckAndItsExitCode) {
  testing_support::TestDirs dirs;
  const std::vector<std::string> recordings = Recordings();
  // A floor on the count, so that a wrong or empty folder cannot let the loops below pass without
  // testing anything.
  ASSERT_GE(recordings.size(), 50u) << testing_support::RecordingsDir();
  std::vector<std::string> jsonFiles;
  std::vector<int> codes;
  for (const std::string& file : recordings) {
    SCOPED_TRACE(file);
    std::vector<std::string> args = {"--check", "--json", "-"};
    for (const std::string& a : Source(file)) args.push_back(a);
    const e2e::ToolResult run = e2e::Run("orvalis-touch", args);
    // Both 0 and 3 mean that verdicts were reached. Any other code means there may be no JSON to
    // parse, so the test stops here.
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 3) << run.exitCode << " " << run.err;
    EXPECT_EQ(run.err, "");
    // Named by number, not by recording; the list's size before the push is this file's index.
    jsonFiles.push_back(TempFile(dirs, std::to_string(jsonFiles.size()) + ".json", run.out));
    codes.push_back(run.exitCode);
  }
  const e2e::ToolResult parsed = ParseChecks(jsonFiles);
  ASSERT_EQ(parsed.exitCode, 0) << parsed.err;
  const std::vector<Parsed> verdicts = Verdicts(parsed, jsonFiles.size());
  for (std::size_t i = 0; i < recordings.size(); ++i) {
    SCOPED_TRACE(recordings[i]);
    // Compares whole lists: a missing, doubled or reordered check fails for that recording.
    EXPECT_EQ(verdicts[i].names, CheckNames());
    // The exit code must agree with the verdicts the JSON itself reports, so the two cannot drift
    // apart.
    EXPECT_EQ(codes[i], verdicts[i].failed ? 3 : 0);
  }
}

// With a file name instead of "-", --json leaves stdout to the table, so one run yields both forms
// and they can be compared.
TEST(CheckCliE2E, TableOnStdoutAndJsonInAFile) {
  testing_support::TestDirs dirs;
  const std::string json = dirs.root() + "/out.json";
  std::vector<std::string> args = {"--check", "--json", json};
  for (const std::string& a : Source("ELAN_CANDO_Windows7.1-finger-drag-up-down.events"))
    args.push_back(a);
  const e2e::ToolResult run = e2e::Run("orvalis-touch", args);
  // The first contact goes down without a minor size: unknown, not 0. The position
  // axes have no resolution: a warning.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("\"ELAN CANDO Windows7\", touch screen, protocol B (slots): "
                                 "322 frames"));
  // The patterns for rows start with a newline to match a check's name only at the start of a row,
  // and " +" absorbs the padding, so column widths may change without breaking the test.
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\nsize-zero +0 +0 +pass")));
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\nreport-rate +111.1 Hz +>= 60 Hz +pass ")));
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\ndevice-properties +1 +0 +warn ")));
  const e2e::ToolResult parsed = ParseChecks({json});
  ASSERT_EQ(parsed.exitCode, 0) << parsed.err;
  // The index is 0 because only one file was parsed.
  EXPECT_THAT(parsed.out, HasSubstr("0 device-properties warn\n"));

  // A higher minimum rate fails the same recording's rate; --strict fails a warning.
  std::vector<std::string> faster = args;
  // The measured 111.1 Hz lies between the two limits: it passes the default 60 and fails 120.
  faster.insert(faster.end(), {"--min-rate", "120"});
  const e2e::ToolResult slow = e2e::Run("orvalis-touch", faster);
  EXPECT_EQ(slow.exitCode, 3);
  EXPECT_TRUE(std::regex_search(slow.out, std::regex("\nreport-rate +111.1 Hz +>= 120 Hz +fail ")));
  std::vector<std::string> strict = args;
  // Built from the original arguments, without the raised rate, so nothing fails by itself and
  // exit code 3 can only come from the device-properties warning.
  strict.push_back("--strict");
  EXPECT_EQ(e2e::Run("orvalis-touch", strict).exitCode, 3);
}

// --thresholds sets the checks' thresholds from name=value lines; --only and --skip
// pick checks by name; every threshold the file may set is in the manual page.
TEST(CheckCliE2E, ThresholdsOnlyAndSkip) {
  testing_support::TestDirs dirs;
  std::vector<std::string> source = Source("ELAN_CANDO_Windows7.1-finger-drag-up-down.events");
  // The file also tries the forms a line may take: a comment line, spaces around the sign, an
  // empty line, and a comment after a value.
  const std::string good = TempFile(dirs, "good.thresholds",
                                    "# a slower display\n"
                                    "min-rate = 150\n"
                                    "\n"
                                    "jump-mm=5 # tight\n");
  std::vector<std::string> args = {"--check", "--thresholds", good, "--only",
                                   "report-rate,position-jumps"};
  args.insert(args.end(), source.begin(), source.end());
  const e2e::ToolResult run = e2e::Run("orvalis-touch", args);
  // Exit code 3 comes from the rate: 111.1 Hz is below the file's 150.
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\nreport-rate +111.1 Hz +>= 150 Hz +fail ")))
      << run.out;
  // A check that was not picked has no row at all, rather than a row marked n/a.
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("\nsize-zero")));
  // --min-rate on the command line wins over the file's.
  args.insert(args.begin(), {"--min-rate", "100"});
  // 111.1 Hz passes 100 but not the file's 150, so exit code 0 tells which limit was used. The
  // option was put in front of --thresholds, so its place on the command line is not what decides.
  EXPECT_EQ(e2e::Run("orvalis-touch", args).exitCode, 0);

  args = {"--check", "--skip", "device-properties,size-present"};
  args.insert(args.end(), source.begin(), source.end());
  const e2e::ToolResult skipped = e2e::Run("orvalis-touch", args);
  EXPECT_THAT(skipped.out, ::testing::Not(HasSubstr("device-properties")));
  // With the two checks left out, no warning remains for --strict to turn into a failure, although
  // the same recording gave 3 under --strict in the test above.
  args.push_back("--strict");
  EXPECT_EQ(e2e::Run("orvalis-touch", args).exitCode, 0);

  // A bad line is one error naming the file and the line.
  struct Bad {
    const char* text;
    const char* error;
  };
  const Bad bad[] = {
      {"min-rate=60\nspeed=3\n",
       ":2: unknown threshold \"speed\" (min-rate, gap-factor, max-gap-share, min-intervals, "
       "bounce-ms, bounce-mm, bounce-span-share, max-single-frame, stuck-periods, "
       "pause-periods, jump-mm, jump-span-share)\n"},
      {"\n\njump-mm=far\n", ":3: jump-mm: \"far\" is not a number\n"},
      {"max-gap-share=101\n", ":1: max-gap-share: \"101\" is not a number from 0 to 100\n"},
      {"min-rate 60\n", ":1: not a NAME=VALUE line\n"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    // Each round writes over the same file; its path is part of the expected error.
    const std::string file = TempFile(dirs, "bad.thresholds", b.text);
    std::vector<std::string> a = {"--check", "--thresholds", file};
    a.insert(a.end(), source.begin(), source.end());
    const e2e::ToolResult r = e2e::Run("orvalis-touch", a);
    EXPECT_EQ(r.exitCode, 1);
    // The whole of stderr is compared, so a second message would fail the test, and the empty
    // stdout shows that no table was begun.
    EXPECT_EQ(r.err, "orvalis-touch: error: " + file + b.error);
    EXPECT_EQ(r.out, "");
  }

  const std::string page =
      testing_support::ReadFile(std::string(ORVALIS_SOURCE_DIR) + "/docs/man/orvalis-touch.1.scd");
  // The page and the registries are compared at run time, so a new threshold or check fails here
  // until it is documented. A threshold's name may stand anywhere in bold; a check's name must
  // have a line of its own.
  for (const touchtool::ThresholdInfo& t : touchtool::ThresholdRegistry()) {
    EXPECT_THAT(page, HasSubstr(std::string("*") + t.name + "*")) << t.name;
  }
  for (const touchtool::CheckInfo& c : touchtool::CheckRegistry()) {
    EXPECT_THAT(page, HasSubstr(std::string("\n*") + c.name + "*\n")) << c.name;
  }
}

// What gives no verdicts is an error: a device that is no touch device, a source
// without events.
TEST(CheckCliE2E, NoTouchDeviceAndNoEventsExitOne) {
  // Two sources that fail for different reasons: the first has events but is the wrong kind of
  // device, the second is a touch screen that never sends any.
  testing_support::TestDirs dirs;
  std::string keyboard = "N: Keyboard with knobs\nI: 0003 046d c52b 0111\nP: 00 00 00 00\n";
  keyboard += "B: 00 0b 00 00 00 00 00 00 00\nB: 01 00 00 00 00 00 00 00 00\n";
  keyboard += "B: 01 fe ff ff ff ff ff ff ff\nB: 03 00 00 00 00 00 ff ff ff\n";
  // One axis line for each code from 28 to 3f hexadecimal, 24 in all. The description format wants
  // the code as two hexadecimal digits, hence snprintf.
  for (int code = 0x28; code < 0x40; ++code) {
    char line[48];
    std::snprintf(line, sizeof line, "A: %02x 0 255 0 0 0\n", code);
    keyboard += line;
  }
  // Gives the keyboard an event to replay, so that its refusal cannot be put down to an empty
  // source.
  keyboard += "E: 0.000000 0003 0035 10\nE: 0.000000 0000 0000 0\n";
  const std::string kb = TempFile(dirs, "keyboard.evemu", keyboard);
  const e2e::ToolResult refused = e2e::Run("orvalis-touch", {"--check", "--replay", kb});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_THAT(refused.err, ::testing::StartsWith("orvalis-touch: error: not a touch device: "));
  // One newline means one line: the refusal is not followed by a usage hint or a second error.
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1);
  EXPECT_EQ(refused.out, "");

  // The .desc file alone describes the device and holds no events.
  const std::string desc = RecordingPath("ELAN_Touchscreen.desc");
  const e2e::ToolResult none = e2e::Run("orvalis-touch", {"--check", "--replay", desc});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.err, "orvalis-touch: error: " + desc + ": no events\n");
  EXPECT_EQ(none.out, "");
}

// Contact sizes against a device root's settings: ContactsMin..ContactsMax in quarter
// pixels at --screen, as OrvalisView compares them.
TEST(CheckCliE2E, RootGivesTheContactSizeRange) {
  testing_support::TestDirs dirs;
  std::vector<std::string> source = Source("N-Trig_MultiTouch.2-fingers-touch-release.events");
  // The values are written as in the registry file, in hexadecimal. 00010000 is 65536 quarter
  // pixels, or 16384 pixels, wider than any contact on a 1024x600 screen; 00000001 is a quarter of
  // one pixel, which a real finger exceeds.
  struct Case {
    const char* minimum;
    const char* maximum;
    const char* verdict;
  } cases[] = {
      {"dword:00000000", "dword:00010000", "pass"},
      {"dword:00000000", "dword:00000001", "fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.minimum) + ".." + c.maximum);
    // Both rounds use the same root, so the second pair of limits has to take the place of the
    // first.
    e2e::SetRegistryValues(dirs, {{"ContactsMin", c.minimum}, {"ContactsMax", c.maximum}});
    std::vector<std::string> args = {"--check", "--root", dirs.root(), "--screen", "1024x600"};
    args.insert(args.end(), source.begin(), source.end());
    const e2e::ToolResult run = e2e::Run("orvalis-touch", args);
    // In this regex dialect "." does not match a newline, so the verdict and the unit must be in
    // the size-range row itself and cannot be picked up from a later one. The exit code is not
    // tested, as other checks share in it.
    EXPECT_TRUE(std::regex_search(run.out, std::regex(std::string("\nsize-range .* ") + c.verdict +
                                                      " .*quarter pixels at 1024x600")))
        << run.out << run.err;
  }
  // A check only reads the root's settings. The file is compared byte for byte around a run, so
  // even rewriting it with the same values in another form would fail.
  const std::string before = testing_support::ReadFile(dirs.RegistryFile());
  e2e::Run("orvalis-touch",
           {"--check", "--root", dirs.root(), "--evemu", RecordingPath("dell_canvas_touch.evemu")});
  EXPECT_EQ(testing_support::ReadFile(dirs.RegistryFile()), before) << "the check wrote";

  // A folder without settings is an error that names the file.
  const std::string empty = dirs.root() + "/empty";
  // The root itself exists, so the error is about the settings file inside it.
  fs::create_directories(empty);
  std::vector<std::string> args = {"--check", "--root", empty};
  args.insert(args.end(), source.begin(), source.end());
  const e2e::ToolResult run = e2e::Run("orvalis-touch", args);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, HasSubstr(empty + "/registry/HKLM.reg: no settings there"));
  // The failed run must not leave a registry folder behind, or a mistyped --root would start to
  // look like a device root.
  EXPECT_FALSE(fs::exists(empty + "/registry"));
}

// A live device read to its end, through libevdev as against a kernel device.
TEST(CheckCliE2E, LiveDeviceIsCheckedToItsEnd) {
  const std::string events = RecordingPath("EP0430M09.2-finger-scroll-down.events");
  const std::string desc = RecordingPath("EP0430M09.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  // This device ends with its recording, so the run stops by itself. Its output is kept as the
  // reference for the interrupted run below.
  const e2e::ToolResult run = e2e::Run("orvalis-touch", {"--check", "--device", e2e::kEmulatedNode},
                                       20000, e2e::EmulatedDevice(events, desc));
  EXPECT_EQ(run.exitCode, 0) << run.err;  // no contact size axis: a warning
  EXPECT_THAT(run.out, HasSubstr("\"EP0430M09\", touch screen, protocol B (slots): 98 frames, "
                                 "2 contacts"));
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\nsize-present +0 size axes .* warn ")));
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\nstuck-contacts +0 +0 +pass")));

  // A device that stays: read until Ctrl+C, then the same table and verdicts.
  testing_support::TestDirs dirs;
  // The emulated device creates this file when the recording has been read, and then stays open
  // instead of ending.
  const std::string done = dirs.root() + "/done";
  e2e::Background live(
      "orvalis-touch", {"--check", "--device", e2e::kEmulatedNode}, dirs.root(),
      e2e::EmulatedDevice(events, desc,
                          {{"ORV_EVDEV_KEEP_OPEN", "1"}, {"ORV_EVDEV_DONE_FILE", done}}));
  // Waits up to 2000 times 10 ms, 20 seconds. A signal sent before the file exists would cut the
  // recording short and give a different table.
  for (int i = 0; i < 2000 && !fs::exists(done); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(done)) << "the device was not read to its end";
  live.Signal(SIGINT);
  // Under --check an interrupt is the normal way to end a live run, so the exit code is that of
  // the verdicts, not 130.
  EXPECT_EQ(live.Wait(), 0) << live.Stderr();
  // Equal output shows that neither the wait nor the interrupt adds frames, time or a verdict to
  // the table.
  EXPECT_EQ(live.Stdout(), run.out);
  EXPECT_EQ(live.Stderr(), "");
}

// A script's frames are TouchPoints: the checks read them as the touch screen that would
// send them, and what only a kernel device shows does not apply.
TEST(CheckCliE2E, ScriptIsCheckedAsATouchScreen) {
  testing_support::TestDirs dirs;
  // Traced: at 0 ms contact 5 goes down; at 10 ms it moves while a second contact goes down with
  // the same id 5; at 20 ms only one is lifted. That makes 3 frames, 2 contacts and 20 ms, with
  // the duplicate first seen at 10 ms.
  const std::string script = TempFile(dirs, "twice.script",
                                      "frame x=400,y=800,id=5,flags=DN,mask=4,cx=40,cy=40\n"
                                      "+10 frame x=420,y=800,id=5,flags=MV,mask=4,cx=40,cy=40 "
                                      "x=900,y=800,id=5,flags=DN,mask=4,cx=40,cy=40\n"
                                      "+10 frame x=440,y=800,id=5,flags=UP,mask=4,cx=40,cy=40\n");
  const e2e::ToolResult run = e2e::Run("orvalis-touch", {"--check", "--script", script});
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_THAT(run.out,
              HasSubstr("\"script\", touch screen, TouchPoints of a script: 3 frames, 2 contacts, "
                        "20 ms"));
  // The first contact holds slot 0, so the second one with the same id is reported in slot 1.
  EXPECT_TRUE(std::regex_search(
      run.out, std::regex("\nduplicate-tracking-id +1 +0 +fail .*first at 10 ms \\(0.010000\\), "
                          "slot 1, tracking id 5")));
  // These checks keep their rows and say n/a, so a reader sees that they were not simply passed.
  for (const char* name :
       {"dropped-frames", "timestamps", "max-contacts", "btn-touch", "size-minor-gt-major",
        "axis-range", "tracking-id-change", "device-properties"}) {
    EXPECT_TRUE(std::regex_search(run.out, std::regex(std::string("\n") + name + " .* n/a ")))
        << name << "\n"
        << run.out;
  }
  // Sizes do exist in a script: every contact above gives cx and cy, so this check applies and
  // passes.
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\nsize-zero +0 +0 +pass")));
}

TEST(CheckCliE2E, DescribeShowsTheSlotsAndTheSizeInMillimetres) {
  const std::string desc = RecordingPath("ELAN_Touchscreen.desc");
  ASSERT_TRUE(testing_support::InputExists(desc));
  // --describe needs no events, so the .desc file that --check refuses is enough here.
  const e2e::ToolResult run = e2e::Run("orvalis-touch", {"--describe", "--evemu", desc});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("name        ELAN Touchscreen\n"));
  EXPECT_THAT(run.out, HasSubstr("properties  direct"));
  EXPECT_THAT(run.out, HasSubstr("\nslots       10\n"));
  EXPECT_THAT(run.out, HasSubstr("\nsize        331.2 x 187.2 mm\n"));
  // The size follows from the axis: 3312 units at 10 per millimetre are 331.2 mm, the width in the
  // size line above.
  EXPECT_TRUE(std::regex_search(
      run.out, std::regex("\nABS_MT_POSITION_X +0 +3312 +10/mm +0 +0 +331.2 mm\n")));
}

TEST(CheckCliE2E, WrongUsageExitsTwo) {
  const std::string r = RecordingPath("dell_canvas_touch.evemu");
  // Each row is refused for how it is written, not for what the recording holds. Among them: no
  // source at all, --json without --check, options of another mode, values that are empty, zero or
  // no number, and --skip together with --only. In "report-rate," the comma leaves an empty second
  // name.
  const std::vector<std::vector<std::string>> cases = {
      {"--check"},
      {"--check", "send", "x=1"},
      {"--json", "-", "--evemu", r},
      {"--check", "--json", "", "--evemu", r},
      {"--check", "--describe", "--evemu", r},
      {"--check", "--min-rate", "0", "--evemu", r},
      {"--check", "--min-rate", "fast", "--evemu", r},
      {"--check", "--companion", "--evemu", r},
      {"--check", "--gestures", "--evemu", r},
      {"--describe", "--script", r},
      {"--check", "--root", "--evemu", r},
      {"--check", "--skip", "report-speed", "--evemu", r},
      {"--check", "--only", "report-rate,", "--evemu", r},
      {"--check", "--skip", "report-rate", "--only", "timestamps", "--evemu", r},
      {"--describe", "--strict", "--evemu", r},
      {"--check", "--thresholds", "", "--evemu", r},
  };
  for (const std::vector<std::string>& args : cases) {
    std::string line;
    // Joins the arguments for the trace, since the rows have no names of their own.
    for (const std::string& a : args) line += a + " ";
    SCOPED_TRACE(line);
    const e2e::ToolResult run = e2e::Run("orvalis-touch", args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, ::testing::StartsWith("orvalis-touch: error: "));
    // Wrong usage is found before anything is printed, so a script reading stdout never gets half
    // a result.
    EXPECT_EQ(run.out, "");
  }
  // A source that cannot be read is a failure, not a verdict.
  const e2e::ToolResult missing =
      e2e::Run("orvalis-touch", {"--check", "--evemu", "/nonexistent/r.evemu"});
  // The command line itself is well formed here, so the code is 1 and not 2.
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.err, HasSubstr("/nonexistent/r.evemu"));
}

// A run that feeds OrvalisView checks on the way and says, at its end, which checks
// failed: one warning line each, and nothing about those that passed.
TEST(CheckCliE2E, FeedingRunWarnsOfEachFailedCheck) {
  testing_support::TestDirs dirs;
  // The viewer has to be up before the run: messages that nobody reads would end it with exit code
  // 1.
  e2e::Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  std::vector<std::string> args = {"--fast"};
  for (const std::string& a : Source("N-Trig_MultiTouch.1-finger-drag-NW-SE.events"))
    args.push_back(a);
  const e2e::ToolResult run = e2e::Run("orvalis-touch", args);
  // A failed check gives exit code 3 only under --check. Here the messages were delivered, which
  // is what the run was for, so the failure stays a warning.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.err, ::testing::StartsWith(
                           "orvalis-touch: warning: check device-properties failed: 3 (threshold "
                           "0); touch screen, not direct; a touch screen without "
                           "INPUT_PROP_DIRECT; BTN_TOOL_* named 2 fingers with 1 contacts down"));
  // A single newline proves that one check was reported and that warnings about the others were
  // held back.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_THAT(run.out, HasSubstr("messages sent to \"TouchInput\""));

  // A recording with warnings only runs quietly.
  args = {"--fast"};
  for (const std::string& a : Source("dell_canvas_touch.evemu")) args.push_back(a);
  const e2e::ToolResult clean = e2e::Run("orvalis-touch", args);
  EXPECT_EQ(clean.exitCode, 0) << clean.err;
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(viewer.Close(), 0);
}

}  // namespace
