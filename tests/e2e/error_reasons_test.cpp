// Failures that name the file, what failed and the system's reason, once, and end the
// run before it shows anything.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace e2e {
namespace {

using ::testing::HasSubstr;
using testing_support::TestDirs;
using testing_support::WriteFile;

// Runs orvalisview, orvalis-ctl and orvalis-touch as separate processes in conditions they cannot
// work under, then checks the exit code and the text on stderr. The start-up failures form a table
// whose rows share one set of fixtures, built anew for each row that runs, and the DIR/ marker is
// expanded in arguments and expected texts alike. The later tests cover single failures, two of
// them with a viewer already running. The last one is no failure: a run without input must say on
// stdout that it has nothing to summarise.
struct StartCase {
  const char* what;
  std::vector<std::string> args;  // after --root ROOT; DIR/ stands for the test's folder
  EnvChanges env;
  std::vector<std::string> said;  // each exactly once in the one error line
  bool withoutDrm = false;        // only where no DRM device could be a display
};

// Replaces only the three letters and keeps the slash, so with dir "/t/root/.." the text
// "DIR/typo.metrics:2: " becomes "/t/root/../typo.metrics:2: ". The search resumes after the
// inserted path, so a folder name that itself contains DIR/ is not expanded again.
std::string InDir(std::string text, const std::string& dir) {
  for (std::size_t at = text.find("DIR/"); at != std::string::npos; at = text.find("DIR/", at))
    text.replace(at, 3, dir), at += dir.size();
  return text;
}

TEST(ErrorReasonsE2E, AStartThatCannotWorkEndsAtOnceWithOneLineNamingFileAndReason) {
  const StartCase cases[] = {
      {"a typo in the gesture metrics",
       {"--display", "headless", "--gesture-metrics", "DIR/typo.metrics"},
       {},
       {"DIR/typo.metrics:2: ", "tap_slop"}},
      {"missing gesture metrics",
       {"--display", "headless", "--gesture-metrics", "DIR/none.metrics"},
       {},
       {"DIR/none.metrics", "No such file or directory"}},
      {"gesture metrics that are a folder",
       {"--display", "headless", "--gesture-metrics", "DIR/"},
       {},
       {"DIR/", "not a regular file"}},
      {"gesture metrics that are a FIFO",
       {"--display", "headless", "--gesture-metrics", "DIR/metrics.fifo"},
       {},
       {"DIR/metrics.fifo", "not a regular file"}},
      {"a snapshot into a missing folder",
       {"--display", "headless", "--snapshot", "DIR/missing/x.png"},
       {},
       {"cannot write DIR/missing/x.png: No such file or directory"}},
      // SDL's display libraries keep allocations that LeakSanitizer would report.
      {"no display at all",
       {},
       {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
       {"DISPLAY and WAYLAND_DISPLAY unset", "--display headless"},
       true},
      {"an X display without a server",
       {},
       {"DISPLAY=:99", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ASAN_OPTIONS=detect_leaks=0"},
       {"DISPLAY=:99", "--display headless"}},
  };
  for (const StartCase& c : cases) {
    // With a DRM device present the start might find a display after all, so this row is passed
    // over while the others still run.
    if (c.withoutDrm && std::filesystem::exists("/dev/dri")) continue;
    SCOPED_TRACE(c.what);
    TestDirs dirs;
    // The parent of the root, so the fixtures lie outside the folder given to --root.
    const std::string dir = dirs.root() + "/..";
    WriteFile(dir + "/typo.metrics", "# tuned\ntap_slop = 3\n");
    ASSERT_EQ(mkfifo((dir + "/metrics.fifo").c_str(), 0600), 0);
    std::vector<std::string> args = {"--root", dirs.root()};
    for (const std::string& a : c.args) args.push_back(InDir(a, dir));
    // The limit of 20000 ms turns a start that hangs, for instance on opening the FIFO, into a
    // failed exit code.
    const ToolResult run = e2e::Run("orvalisview", args, 20000, c.env);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(Count(run.err, "\n"), 1u) << run.err;
    EXPECT_THAT(run.err, ::testing::StartsWith("orvalisview: error: "));
    // A count of one fails both when the text is missing and when a path or reason is repeated as
    // the error passes through several layers.
    for (const std::string& s : c.said) EXPECT_EQ(Count(run.err, InDir(s, dir)), 1u) << s;
    // Nothing was shown: no window ever existed to write a settings file.
    EXPECT_FALSE(std::filesystem::exists(dirs.RegistryFile()));
  }
}

TEST(ErrorReasonsE2E, KmsdrmWithoutADrmDeviceNamesTheDevicesFolder) {
  if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "this machine has /dev/dri";
  TestDirs dirs;
  const ToolResult run = e2e::Run("orvalisview", {"--root", dirs.root(), "--display", "kmsdrm"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(Count(run.err, "\n"), 1u) << run.err;
  EXPECT_THAT(run.err, HasSubstr("orvalisview: error: cannot open the display: no DRM device in "
                                 "/dev/dri"));
}

// The whole of stderr is compared, so a second line or a doubled reason fails too. Closing with 0
// afterwards shows that the viewer outlived the failed request.
TEST(ErrorReasonsE2E, ASnapshotTheWindowCannotWriteSaysWhy) {
  TestDirs dirs;
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  const std::string path = dirs.root() + "/missing/x.png";
  const ToolResult run = Ctl({"snapshot", path});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "orvalis-ctl: error: snapshot: cannot write " + path + ": No such file or directory\n");
  EXPECT_EQ(viewer.Close(), 0);
}

TEST(ErrorReasonsE2E, TheDriverCheckSaysWhyItCannotWriteOrReadItsFiles) {
  TestDirs dirs;
  const std::string dir = dirs.root() + "/..";
  const std::string script = dir + "/one.script";
  // A valid press and release, so that the only thing left to fail is the option the case adds.
  WriteFile(script,
            "frame x=40,y=80,id=3,flags=DN,mask=4,cx=40,cy=40\n"
            "+10 frame x=40,y=80,id=3,flags=UP,mask=4,cx=40,cy=40\n");
  // A root whose registry is a file, not a folder: the settings are out of reach.
  const std::string blocked = dir + "/blocked";
  std::filesystem::create_directories(blocked);
  // With a plain file named registry, looking up HKLM.reg beneath it fails with "Not a directory".
  // The same blocked folder serves the --json case, where opening it for writing gives "Is a
  // directory".
  WriteFile(blocked + "/registry", "");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {"--json into a folder", {"--json", blocked}, "--json " + blocked + ": Is a directory"},
      {"--root with its settings out of reach",
       {"--root", blocked},
       blocked + "/registry/HKLM.reg: cannot read the settings: Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--check", "--script", script};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolResult run = e2e::Run("orvalis-touch", args);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // Unlike the start-up table, this does not count lines: the check may print other text to
    // stderr, but the reason and the error prefix must each appear once.
    EXPECT_EQ(Count(run.err, c.said), 1u) << run.err;
    EXPECT_EQ(Count(run.err, "orvalis-touch: error: "), 1u) << run.err;
  }
}

TEST(ErrorReasonsE2E, APlayScriptsBadLineIsNamedFileColonLine) {
  TestDirs dirs;
  const std::string script = dirs.root() + "/../bad.play";
  WriteFile(script, "# two gestures\ngesture NOSUCH 1 1\n");
  const ToolResult run = Ctl({"play", script});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, ::testing::StartsWith("orvalis-ctl: error: " + script + ":2: "));
  EXPECT_EQ(Count(run.err, "\n"), 1u) << run.err;
}

// No viewer is started, so the one-second wait is bound to run out.
TEST(ErrorReasonsE2E, TheCompanionsTimeOutIsSaidOnce) {
  TestDirs dirs;
  const ToolResult run = e2e::Run(
      "orvalis-touch", {"--companion", "--wait-window", "1", "send", "x=1,y=1,id=1,flags=DN"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "orvalis-touch: error: no window of class \"OrvalisViewClass\" appeared within 1 s\n");
}

TEST(ErrorReasonsE2E, ALatencySummaryWithoutPacketsSaysSo) {
  TestDirs dirs;
  Viewer viewer(dirs, {"--live-contacts"});
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  EXPECT_EQ(viewer.Close(), 0);
  // Read after Close, so the output includes what the viewer prints while ending. No contact was
  // sent, hence no median may be shown.
  EXPECT_THAT(viewer.process().Stdout(), HasSubstr("input-to-paint latency: no packets"));
  EXPECT_EQ(Count(viewer.process().Stdout(), "median"), 0u);
}

}  // namespace
}  // namespace e2e
