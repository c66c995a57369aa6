// The performance hooks in the real program: with the fake providers in <root>/lib the
// calls come in order around the message loop; without them nothing changes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TestDirs;

std::vector<std::string> FirstWords(const std::string& log) {
  std::vector<std::string> words;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) words.push_back(line.substr(0, line.find(' ')));
  return words;
}

TEST(PerfHooksE2E, ProvidersAreOpenedAroundTheLoopAndClosedInOrder) {
  TestDirs dirs;
  std::string log = dirs.root() + "/../fake.log";
  setenv("ORVALIS_PERF_FAKE_LOG", log.c_str(), 1);
  fs::create_directories(dirs.root() + "/lib");
  fs::copy_file(fs::path(ORVALIS_PERF_FAKES_DIR) / "full" / "libPerfScenario.so",
                dirs.root() + "/lib/libPerfScenario.so");
  fs::copy_file(fs::path(ORVALIS_PERF_FAKES_DIR) / "logging" / "libPerfLogging.so",
                dirs.root() + "/lib/libPerfLogging.so");
  e2e::Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  // Open while the loop runs: nothing of the close yet.
  EXPECT_EQ(FirstWords(ReadFile(log)),
            (std::vector<std::string>{"log-acquire", "log-open", "log-register", "scenario-open"}));
  EXPECT_EQ(viewer.Close(), 0);
  unsetenv("ORVALIS_PERF_FAKE_LOG");
  EXPECT_EQ(FirstWords(ReadFile(log)),
            (std::vector<std::string>{"log-acquire", "log-open", "log-register", "scenario-open",
                                      "scenario-flush", "scenario-close", "scenario-unload",
                                      "log-close", "log-release"}));
  EXPECT_EQ(viewer.DebugLog(), "");
}

}  // namespace
