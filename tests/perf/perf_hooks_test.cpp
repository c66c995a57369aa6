// The performance hooks against fake providers that record every call.
#include "perf/perf_hooks.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/debug.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TestDirs;

// The macro comes from the build and has to expand to a string literal. Below that folder sits one
// subfolder per variant, such as "full" or "logging", and Install picks from it.
const std::string kFakes = ORVALIS_PERF_FAKES_DIR;

// Each test chooses its providers with Install, runs the hooks, then compares the lines the fakes
// logged, read by Calls, and the debug text kept in debug_.
class PerfHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only names the log. The fakes create it with their first append, so a missing file proves
    // that no provider was called.
    log_ = dirs_.root() + "/fake.log";
    setenv("ORVALIS_PERF_FAKE_LOG", log_.c_str(), 1);
    // The environment outlives a test within one process, so values set by an earlier test are
    // cleared here before they can steer the fakes.
    unsetenv("ORVALIS_PERF_FAKE_WORD0");
    unsetenv("ORVALIS_PERF_FAKE_OPEN_STATUS");
    unsetenv("ORVALIS_PERF_FAKE_REFCOUNT");
    fs::create_directories(dirs_.root() + "/lib");
  }

  void Install(const std::string& variant, const std::string& file) {
    // Without an overwrite option copy_file throws when the destination exists, so a test can
    // install a given file name only once.
    fs::copy_file(kFakes + "/" + variant + "/" + file, dirs_.root() + "/lib/" + file);
  }

  // The recorded calls, one per line, with only their first word when `brief`.
  std::vector<std::string> Calls(bool brief) {
    std::vector<std::string> calls;
    std::istringstream in(ReadFile(log_));
    // A line without a space, such as "scenario-unload", makes find return npos, and substr then
    // keeps it whole.
    for (std::string line; std::getline(in, line);)
      calls.push_back(brief ? line.substr(0, line.find(' ')) : line);
    return calls;
  }

  void RunHooks() {
    // The capture spans both hooks, so debug_ holds what either of them said.
    plat::DebugCaptureBegin();
    OpenPerfHooks();
    ClosePerfHooks();
    debug_ = plat::DebugCaptureEnd();
  }

  TestDirs dirs_;
  std::string log_;
  std::string debug_;
};

TEST_F(PerfHooksTest, NothingInstalledCallsNothingAndSaysNothing) {
  RunHooks();
  EXPECT_FALSE(fs::exists(log_));
  EXPECT_EQ(debug_, "");
}

TEST_F(PerfHooksTest, FullPathCallsEverythingWithItsArgumentsInOrder) {
  Install("full", "libPerfScenario.so");
  Install("logging", "libPerfLogging.so");
  RunHooks();
  std::vector<std::string> calls = Calls(false);
  // Fatal on purpose: the indexed reads below need all nine lines.
  ASSERT_EQ(calls.size(), 9u) << ReadFile(log_);
  EXPECT_EQ(calls[0], "log-acquire reserved=0");
  EXPECT_EQ(calls[1],
            "log-open name=Ostrel\\Touch flags=6 version=1 options=0x22002 "
            "path=\\mddceperf.log reserved=0 refcount=1 status=0");
  std::string rows = calls[2];
  // Searching backwards from position 0 can match only at the start, so this is a prefix test and
  // the rows that follow are free.
  EXPECT_EQ(rows.rfind("log-register session=42 count=12 flags=0 ", 0), 0u) << rows;
  EXPECT_NE(rows.find("[0xFFFFFFFF,0,MDDTransferToProxy,0x170142]"), std::string::npos);
  EXPECT_NE(rows.find("[0xFFFFFFFF,1,MsgQue: WM_GESTUREMESSAGE Count,0x2]"), std::string::npos);
  EXPECT_NE(rows.find("[0xFFFFFFFF,0,VLV: Scroll End,0x170342]"), std::string::npos);
  EXPECT_EQ(calls[3], "scenario-open ns=Ostrel\\Touch start=1");
  EXPECT_EQ(calls[4],
            "scenario-flush closeAll=0 guid=25121442-08CA-48DD-91CC-BFC9F790027C ns=Gesture "
            "name=GESTURE PERF report=\\Release\\OrvalisView.xml r1=0 r2=0");
  EXPECT_EQ(calls[5], "scenario-close ns=Ostrel\\Touch");
  EXPECT_EQ(calls[6], "scenario-unload");
  EXPECT_EQ(calls[7], "log-close session=42 refcount=1");
  // The reference count is back at its start value when the interface is released.
  EXPECT_EQ(calls[8], "log-release refcount=0");
  EXPECT_EQ(debug_, "");
}

TEST_F(PerfHooksTest, ScenarioWithoutFlushIsOpenedAndClosedOnly) {
  Install("noflush", "libPerfScenario.so");
  RunHooks();
  EXPECT_EQ(Calls(true),
            (std::vector<std::string>{"scenario-open", "scenario-close", "scenario-unload"}));
}

TEST_F(PerfHooksTest, InterfaceOfAnotherVersionIsReleasedAtOnce) {
  setenv("ORVALIS_PERF_FAKE_WORD0", "2", 1);
  Install("logging", "libPerfLogging.so");
  RunHooks();
  // No log-open between the two calls: the version is checked before the interface is used.
  EXPECT_EQ(Calls(true), (std::vector<std::string>{"log-acquire", "log-release"}));
}

TEST_F(PerfHooksTest, RefusedOpenRegistersNothingAndReleases) {
  setenv("ORVALIS_PERF_FAKE_OPEN_STATUS", "-5", 1);
  Install("logging", "libPerfLogging.so");
  RunHooks();
  // A refused open is not paired with a log-close, but the acquired interface is still given back.
  EXPECT_EQ(Calls(true), (std::vector<std::string>{"log-acquire", "log-open", "log-release"}));
}

// The interface stays acquired afterwards, as it must while others hold it, and the
// process-wide pointer keeps it: run in a child process, so that the tests after this
// one find no interface held.
TEST_F(PerfHooksTest, SharedReferenceCountIsLeftAsFound) {
  setenv("ORVALIS_PERF_FAKE_REFCOUNT", "3", 1);
  Install("logging", "libPerfLogging.so");
  // The child inherits the environment, so its fakes append to the same log that the parent reads.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OpenPerfHooks();
    ClosePerfHooks();
    // Leaves at once, without returning into the test runner or flushing stdio buffers copied from
    // the parent.
    _exit(0);
  }
  int status = 0;
  // The log is complete only once the child has ended, so the wait has to come before Calls.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<std::string> calls = Calls(false);
  // The fourth and last line is the log-close, which leaves no room for a log-release.
  ASSERT_EQ(calls.size(), 4u) << ReadFile(log_);
  // Starting from 3, the hooks' own acquire makes it 4.
  EXPECT_NE(calls[1].find("refcount=4"), std::string::npos) << calls[1];
  // Others still hold the interface: this process does not release it.
  EXPECT_EQ(calls[3].rfind("log-close session=42 refcount=4", 0), 0u) << calls[3];
}

}  // namespace
