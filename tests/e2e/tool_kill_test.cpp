// kill -9 of the tools in the middle of their work against a running OrvalisView: an
// orvalis-touch flood of "TouchInput" (alone, and with every frame sent to the gesture
// engine as well) and a long orvalis-ctl play. Each round kills the tool at a seeded
// random moment within the time an unkilled run takes, start-up included. After every
// kill the queue still takes messages, the port takes new clients and each statistics
// line is its own session's; at the end the program closes with exit 0.
// $ORVALIS_KILL_ROUNDS sets the rounds; the figures of a run are recorded as test
// properties (scripts/campaign.sh prints them).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "platform/kernel/kernel.h"
#include "support/kill_rounds.h"

namespace {

using e2e::Background;
using e2e::Ctl;
using testing_support::TestDirs;

constexpr std::uint32_t kSeed = 0x16;
constexpr int kKilled = 128 + SIGKILL;
constexpr int kSessionPans = 98;  // the long play's sessions: BEGIN, these PANs, END
constexpr int kLongSessions = 50;
constexpr int kAttempts = 200;  // gestures that may be needed until a contact is drawn

std::string Hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// One finger down, moving and up again, over and over: `frames` frames of contact `id`
// whose time field counts the frames, so the last one drawn tells how many were read.
std::string FloodScript(std::uint32_t id, int frames) {
  std::string script;
  const std::string point = ",id=" + std::to_string(id) + ",flags=";
  for (int k = 0; k < frames; ++k) {
    const int step = k % 50;
    const char* flags = step == 0 ? "DN" : step == 49 || k == frames - 1 ? "UP" : "MV";
    script += "frame x=" + std::to_string(400 + 4 * step) + ",y=400" + point + flags +
              ",time=" + std::to_string(k) + "\n";
  }
  return script;
}

std::string PlaySession(int pans) {
  std::string script = "gesture BEGIN 100 100 flags=1\n";
  for (int p = 0; p < pans; ++p) script += "gesture PAN " + std::to_string(100 + p) + " 100\n";
  return script + "gesture END " + std::to_string(100 + pans) + " 100 flags=4\n";
}

// The "Count" and "Pan" of each statistics line of `log`.
std::vector<std::pair<int, int>> StatisticsLines(const std::string& log) {
  static const std::regex line(
      "Statistics: -?[0-9]+ G/sec Count: (-?[0-9]+) in -?[0-9]+ms  Pan: (-?[0-9]+) ");
  std::vector<std::pair<int, int>> lines;
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
    lines.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
  return lines;
}

// OrvalisView in companion mode with DisplayMode 3: each raw contact it reads is dumped
// ("TP[...]") when the next gesture draws it. The debug log is read per round, from the
// size it had when the round began.
class ToolKillE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    companion_ = plat::CreateEvent(u"OrvalisAutoData", false, false);
    ASSERT_NE(companion_, plat::kNoHandle);
    e2e::SetRegistryValues(dirs_, {{"DisplayMode", "dword:00000003"}});
    viewer_ = std::make_unique<e2e::Viewer>(dirs_);
    ASSERT_TRUE(viewer_->Started()) << viewer_->process().Stderr();
  }
  void TearDown() override {
    if (companion_) plat::CloseHandle(companion_);
  }

  std::string LogPath() const { return viewer_->dir() + "/debug.log"; }
  std::size_t LogSize() const {
    std::ifstream in(LogPath(), std::ios::binary | std::ios::ate);
    return in ? static_cast<std::size_t>(in.tellg()) : 0;
  }
  std::string LogSince(std::size_t offset) const {
    std::ifstream in(LogPath(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string File(const std::string& name) const { return viewer_->dir() + "/" + name; }

  // Runs the tool to its end unkilled, twice, and returns the shorter time it took: the
  // span the rounds' kills are spread over. *out is what the last run said.
  std::chrono::microseconds Unkilled(const std::vector<std::string>& args, std::string* out) {
    std::chrono::microseconds shortest = std::chrono::microseconds::max();
    for (int run = 0; run < 2; ++run) {
      const auto start = std::chrono::steady_clock::now();
      Background tool(args[0], {args.begin() + 1, args.end()}, viewer_->dir());
      EXPECT_EQ(tool.Wait(), 0) << tool.Stderr();
      shortest = std::min(shortest, std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start));
      *out = tool.Stdout() + tool.Stderr();
    }
    return shortest;
  }
  // Starts the tool and kills it at a seeded random moment of the first half of `span` (a
  // run may well be quicker than the ones measured). True when the kill found it still
  // running; false when it had ended, which must have been with exit 0.
  bool KilledWithin(const std::vector<std::string>& args, std::chrono::microseconds span) {
    Background tool(args[0], {args.begin() + 1, args.end()}, viewer_->dir());
    std::uniform_int_distribution<std::int64_t> at(0, span.count() / 2);
    std::this_thread::sleep_for(std::chrono::microseconds(at(random_)));
    tool.Signal(SIGKILL);
    const int code = tool.Wait();
    if (code == kKilled) return true;
    EXPECT_EQ(code, 0) << tool.Stderr();
    return false;
  }

  // Gestures until `marker` shows in the log after `offset`; the log from there.
  std::string GestureUntil(std::size_t offset, const std::string& marker) {
    std::string log;
    for (int i = 0; i < kAttempts; ++i) {
      EXPECT_EQ(Ctl({"gesture", "PAN", "200", "200"}).exitCode, 0);
      log = LogSince(offset);
      if (log.find(marker) != std::string::npos) break;
    }
    return log;
  }

  TestDirs dirs_;
  plat::Handle companion_ = plat::kNoHandle;
  std::unique_ptr<e2e::Viewer> viewer_;
  std::mt19937 random_{kSeed};
};

TEST_F(ToolKillE2E, AFloodKilledAnywhereLeavesTheQueueTakingMessages) {
  struct Kind {
    const char* name;
    int frames;
    std::vector<std::string> options;
    std::chrono::microseconds span{};
  } kinds[] = {
      {"the queue", 20000, {}},
      {"the queue and the gesture engine", 1000, {"--gestures"}},
  };
  for (Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::string script = File("flood.txt");
    testing_support::WriteFile(script, FloodScript(1, kind.frames));
    std::vector<std::string> args = {"orvalis-touch", "--script", script, "--fast"};
    args.insert(args.end(), kind.options.begin(), kind.options.end());
    std::string said;
    kind.span = Unkilled(args, &said);
    EXPECT_NE(said.find(std::to_string(kind.frames) + " messages sent"), std::string::npos) << said;
  }

  const int rounds = testing_support::KillRounds();
  int killed = 0, endedFirst = 0;
  long messages = 0;
  // A contact's dump with its id and time.
  const std::regex drawn(
      "dwID:([0-9A-F]{8}) dwFlags:[0-9A-F]{8} dwMask:[0-9A-F]{8} "
      "dwTime:([0-9A-F]{8})");
  for (int round = 0; round < rounds; ++round) {
    const Kind& kind = kinds[round % 2];
    SCOPED_TRACE("round " + std::to_string(round) + ", " + kind.name);
    const std::uint32_t id = 0x1000 + static_cast<std::uint32_t>(round);
    const std::string script = File("flood-" + std::to_string(round) + ".txt");
    testing_support::WriteFile(script, FloodScript(id, kind.frames));
    std::vector<std::string> args = {"orvalis-touch", "--script", script, "--fast"};
    args.insert(args.end(), kind.options.begin(), kind.options.end());
    const std::size_t offset = LogSize();
    (KilledWithin(args, kind.span) ? killed : endedFirst) += 1;

    // A fresh writer's message is read and drawn after whatever the killed one left.
    const std::uint32_t marker = 0x7000 + static_cast<std::uint32_t>(round);
    const e2e::ToolResult sent =
        e2e::Run("orvalis-touch", {"send", "x=8,y=8,id=" + std::to_string(marker) + ",flags=DN"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    const std::string log = GestureUntil(offset, "dwID:" + Hex8(marker));
    ASSERT_NE(log.find("dwID:" + Hex8(marker)), std::string::npos) << "the queue took nothing";
    long highest = -1;
    for (std::sregex_iterator it(log.begin(), log.end(), drawn), end; it != end; ++it) {
      if ((*it)[1] == Hex8(id)) highest = std::max(highest, std::stol((*it)[2], nullptr, 16));
    }
    EXPECT_LT(highest, kind.frames);
    messages += highest + 1;
    const e2e::ToolResult text = Ctl({"text", "102"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
  }
  RecordProperty("rounds", rounds);
  RecordProperty("killed", killed);
  RecordProperty("ended_first", endedFirst);
  RecordProperty("messages_read", static_cast<int>(messages));
  EXPECT_GT(killed, rounds / 2) << "most kills must find the flood running";
  EXPECT_EQ(viewer_->Close(), 0) << viewer_->process().Stderr();
}

TEST_F(ToolKillE2E, APlayKilledAnywhereLeavesThePortAndTheStatisticsWhole) {
  std::string longScript;
  for (int s = 0; s < kLongSessions; ++s) longScript += PlaySession(kSessionPans);
  const std::string script = File("long.play");
  testing_support::WriteFile(script, longScript);
  std::string said;
  const auto span = Unkilled({"orvalis-ctl", "play", script}, &said);
  const int longGestures = kLongSessions * (kSessionPans + 2);
  EXPECT_NE(said.find("play: " + std::to_string(longGestures) + " gestures handled"),
            std::string::npos)
      << said;

  const int rounds = testing_support::KillRounds();
  int killed = 0, endedFirst = 0, sessionsBeforeKill = 0;
  std::set<int> checkCounts;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::size_t offset = LogSize();
    (KilledWithin({"orvalis-ctl", "play", script}, span) ? killed : endedFirst) += 1;

    // A new client's session, of a size no other has, gets its own statistics line.
    const int pans = 1 + round % 9;
    checkCounts.insert(pans);
    const std::string check = File("check.play");
    testing_support::WriteFile(check, PlaySession(pans));
    const e2e::ToolResult played = e2e::Run("orvalis-ctl", {"play", check});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_NE(played.out.find("play: " + std::to_string(pans + 2) + " gestures handled"),
              std::string::npos)
        << played.out;
    // The line is written when the window handles the statistics message posted at END;
    // what the killed client had sent before its end may still be handled after it.
    std::vector<std::pair<int, int>> lines;
    auto own = lines.end();
    for (int i = 0; i < kAttempts && own == lines.end(); ++i) {
      const e2e::ToolResult text = Ctl({"text", "102"});
      ASSERT_EQ(text.exitCode, 0) << text.err;
      lines = StatisticsLines(LogSince(offset));
      own = std::find_if(lines.begin(), lines.end(), [&](auto& l) { return l.first == pans; });
    }
    ASSERT_NE(own, lines.end()) << "no statistics line for the new client's session";
    EXPECT_EQ(own->second, pans);
    for (const auto& [count, pan] : lines) sessionsBeforeKill += count == kSessionPans;
  }

  // Every statistics line is one whole session: a long one or a check.
  const std::vector<std::pair<int, int>> all = StatisticsLines(viewer_->DebugLog());
  EXPECT_GE(all.size(), static_cast<std::size_t>(kLongSessions + rounds));
  for (const auto& [count, pan] : all) {
    EXPECT_EQ(count, pan);
    EXPECT_TRUE(count == kSessionPans || checkCounts.count(count) != 0) << "Count: " << count;
  }
  RecordProperty("rounds", rounds);
  RecordProperty("killed", killed);
  RecordProperty("ended_first", endedFirst);
  RecordProperty("sessions_before_kill", sessionsBeforeKill);
  EXPECT_GT(killed, rounds / 2) << "most kills must find the play running";
  EXPECT_EQ(viewer_->Close(), 0) << viewer_->process().Stderr();
}

}  // namespace
