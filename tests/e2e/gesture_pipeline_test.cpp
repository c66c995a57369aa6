// Gestures injected from outside (orvalis-ctl gesture and play) into the real program:
// the statistics line, the DataReadout and the settings that switch them off.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/e2e_support.h"

namespace {

using e2e::Ctl;
using e2e::Viewer;
using testing_support::TestDirs;
using testing_support::WriteFile;

// Nine gestures, of which seven are counted: five PAN and two HOLD. BEGIN and END do not count, so
// a change here must be carried over to kStatistics and to the rate check.
const char kSession[] =
    "gesture BEGIN 100 100 flags=1\n"
    "gesture PAN 110 100 flags=1\n"
    "gesture PAN 120 100\n"
    "gesture PAN 130 100\n"
    "gesture PAN 140 100\n"
    "gesture PAN 150 100 flags=4\n"
    "gesture HOLD 150 100 flags=5\n"
    "gesture HOLD 150 100 flags=5\n"
    "gesture END 150 100 flags=4\n";

// Group 1 is the rate and group 2 the duration in milliseconds, the two values that vary from run
// to run. The counts and the spacing are matched exactly.
const std::regex kStatistics(
    "Statistics: (-?[0-9]+) G/sec Count: 7 in (-?[0-9]+)ms  Pan: 5   Scroll: 0   "
    "Direct Manipulation: 0   Hold: 2   Select: 0   Double Select: 0");

// Writes the script beside the device root and returns its path for `play`. The name is fixed, so
// a second call with the same `dirs` overwrites the first script.
std::string PlayScript(const TestDirs& dirs, const std::string& script) {
  std::string file = dirs.root() + "/../session.play";
  WriteFile(file, script);
  return file;
}

TEST(GesturePipelineE2E, SessionGivesTheStatisticsLineInLogAndReadout) {
  TestDirs dirs;
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  e2e::ToolResult played = Ctl({"play", PlayScript(dirs, kSession)});
  ASSERT_EQ(played.exitCode, 0) << played.err;
  e2e::ToolResult text = Ctl({"text", "102"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  std::smatch match;
  EXPECT_TRUE(std::regex_search(text.out, match, kStatistics)) << text.out;
  ASSERT_EQ(viewer.Close(), 0);
  // Kept in a variable because `match` holds iterators into the searched string, which must
  // outlive the reads of the groups below.
  std::string log = viewer.DebugLog();
  ASSERT_TRUE(std::regex_search(log, match, kStatistics)) << log;
  // The rate is the count over the duration.
  long rate = std::stol(match[1]), duration = std::stol(match[2]);
  // The division truncates: 7 gestures in 30 ms give 233. A duration of 0 cannot be divided by and
  // is reported as 99999.
  EXPECT_EQ(rate, duration == 0 ? 99999 : 7 * 1000 / duration);
}

// Covers the number formats of the readout: a negative coordinate, inst=0x1A shown as 0000001A,
// seq=7 filled up to eight digits and the arguments as sixteen hex digits without the 0x.
TEST(GesturePipelineE2E, PanLineInTheReadout) {
  TestDirs dirs;
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  ASSERT_EQ(Ctl({"gesture", "PAN", "-12", "345", "flags=1", "args=0x0000012300000045", "inst=0x1A",
                 "seq=7"})
                .exitCode,
            0);
  e2e::ToolResult text = Ctl({"text", "102"});
  EXPECT_EQ(text.out,
            "Gesture: PAN                   X,Y:  -12, 345  Inst: 0000001A  Seq: 00000007 "
            "Args: 0000012300000045\n");
  EXPECT_EQ(viewer.Close(), 0);
}

// The same session as above, so the missing line is due to the two settings and not to a lack of
// gestures. An empty readout still prints its newline.
TEST(GesturePipelineE2E, SwitchedOffStatisticsAndReadout) {
  TestDirs dirs;
  e2e::SetRegistryValues(dirs,
                         {{"ShowStatistics", "dword:00000000"}, {"ShowData", "dword:00000000"}});
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  ASSERT_EQ(Ctl({"play", PlayScript(dirs, kSession)}).exitCode, 0);
  EXPECT_EQ(Ctl({"text", "102"}).out, "\n");
  ASSERT_EQ(viewer.Close(), 0);
  EXPECT_EQ(viewer.DebugLog().find("Statistics:"), std::string::npos);
}

// With ShowDM set, a PAN from outside must have no effect. It is the only gesture sent between the
// two snapshots, so any difference between them would come from it.
TEST(GesturePipelineE2E, DisabledKindReachesNeitherCountersNorPicture) {
  TestDirs dirs;
  e2e::SetRegistryValues(dirs, {{"ShowDM", "dword:00000001"}});
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  std::string before = dirs.root() + "/../before.png", after = dirs.root() + "/../after.png";
  ASSERT_EQ(Ctl({"gesture", "BEGIN", "300", "200", "flags=1"}).exitCode, 0);
  ASSERT_EQ(Ctl({"snapshot", "--client", before}).exitCode, 0);
  // The exit code is left open here; the test judges by the picture and the counters.
  Ctl({"gesture", "PAN", "300", "200", "flags=1"});
  ASSERT_EQ(Ctl({"snapshot", "--client", after}).exitCode, 0);
  ASSERT_EQ(Ctl({"gesture", "END", "300", "200", "flags=4"}).exitCode, 0);
  ASSERT_EQ(viewer.Close(), 0);
  // The files are compared byte by byte, so a single changed pixel would show.
  EXPECT_EQ(testing_support::ReadFile(before), testing_support::ReadFile(after));
  EXPECT_NE(viewer.DebugLog().find("Count: 0 in"), std::string::npos) << viewer.DebugLog();
  EXPECT_NE(viewer.DebugLog().find("Pan: 0 "), std::string::npos);
}

// The first line is valid and the second is not. The readout must stay empty, which shows that the
// script is checked as a whole before its first gesture goes out.
TEST(GesturePipelineE2E, BadScriptLineStopsBeforeAnythingIsSent) {
  TestDirs dirs;
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  e2e::ToolResult played = Ctl({"play", PlayScript(dirs,
                                                   "gesture BEGIN 1 1\ngesture PAN x 1\n"
                                                   "gesture END 1 1\n")});
  EXPECT_NE(played.exitCode, 0);
  EXPECT_NE(played.err.find("2"), std::string::npos) << played.err;
  EXPECT_EQ(Ctl({"text", "102"}).out, "\n");
  EXPECT_EQ(viewer.Close(), 0);
}

}  // namespace
