// A flood of injected gestures through `orvalis-ctl play`, from several clients at once:
// more gestures than the window's queue holds, so only back-pressure gets them all
// through; sessions from different clients never mix, so the statistics lines add up.
// scripts/play_flood.sh runs the same at full size (100,000 gestures, three screens).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using testing_support::TestDirs;

constexpr int kClients = 4;
constexpr int kSessions = 200;       // per client
constexpr int kPansPerSession = 98;  // between BEGIN and END
constexpr int kGesturesPerClient = kSessions * (kPansPerSession + 2);
constexpr int kPlayTimeoutMs = 120000;  // generous for sanitizer builds

std::string FloodScript() {
  std::string script;
  for (int s = 0; s < kSessions; ++s) {
    script += "gesture BEGIN 100 100 flags=1\n";
    for (int p = 0; p < kPansPerSession; ++p)
      script += "gesture PAN " + std::to_string(100 + p) + " 100\n";
    script += "gesture END 197 100 flags=4\n";
  }
  return script;
}

class PlayFloodE2E : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayFloodE2E, EveryGestureOfEveryClientIsHandledAndCounted) {
  TestDirs dirs;
  e2e::Viewer viewer(dirs, {"--screen", GetParam()});
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  const std::string script = viewer.dir() + "/flood.play";
  testing_support::WriteFile(script, FloodScript());

  std::vector<std::unique_ptr<e2e::Background>> plays;
  for (int c = 0; c < kClients; ++c) {
    const std::string out = viewer.dir() + "/client-" + std::to_string(c);
    std::filesystem::create_directories(out);
    plays.push_back(std::make_unique<e2e::Background>(
        "orvalis-ctl", std::vector<std::string>{"play", script}, out));
  }
  const std::regex handled("play: ([0-9]+) gestures handled in [0-9.]+ ms");
  for (int c = 0; c < kClients; ++c) {
    SCOPED_TRACE("client " + std::to_string(c));
    ASSERT_EQ(plays[c]->Wait(kPlayTimeoutMs), 0) << plays[c]->Stderr();
    const std::string out = plays[c]->Stdout();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(out, match, handled)) << out;
    EXPECT_EQ(std::stol(match[1]), kGesturesPerClient);
  }
  ASSERT_EQ(viewer.Close(), 0);

  // One statistics line per session, each counting its own PANs and nothing else.
  const std::string log = viewer.DebugLog();
  const std::regex statistics(
      "Statistics: -?[0-9]+ G/sec Count: ([0-9]+) in -?[0-9]+ms  Pan: ([0-9]+) ");
  int lines = 0;
  long pans = 0;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), statistics);
       it != std::sregex_iterator(); ++it) {
    ++lines;
    pans += std::stol((*it)[2]);
    EXPECT_EQ(std::stol((*it)[1]), kPansPerSession) << "a session mixed with another";
  }
  EXPECT_EQ(lines, kClients * kSessions);
  EXPECT_EQ(pans, long{kClients} * kSessions * kPansPerSession);
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayFloodE2E, ::testing::Values("800x480", "1920x1080"),
                         [](const auto& info) {
                           return std::regex_replace(info.param, std::regex("x"), "by");
                         });

}  // namespace
