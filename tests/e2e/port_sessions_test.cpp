// Gesture sessions of several clients against the real program: a client that falls
// silent inside its session has it ended and learns so, nobody's statistics line is
// mixed, and a session never delays another client's close.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "platform/gesture/gesture.h"
#include "platform/gesture/gesture_wire.h"
#include "platform/port/port.h"
#include "protocol/orvalis_protocol.h"

namespace {

using e2e::Ctl;
using e2e::Viewer;
using ::testing::HasSubstr;
using testing_support::TestDirs;

constexpr int kWaitMs = 20000;  // upper bounds only

// Waits until the DataReadout (child 102) contains `what`.
bool WaitForReadout(const std::string& what) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < until) {
    const e2e::ToolResult text = Ctl({"text", "102"});
    if (text.exitCode == 0 && text.out.find(what) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The (Count, Pan) of every statistics line of the log.
std::vector<std::pair<int, int>> StatisticsLines(const std::string& log) {
  const std::regex line("Count: ([0-9]+) in -?[0-9]+ms  Pan: ([0-9]+) ");
  std::vector<std::pair<int, int>> lines;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator();
       ++it)
    lines.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
  return lines;
}

std::unique_ptr<e2e::Background> StartPlay(const Viewer& viewer, const std::string& name,
                                           const std::string& script) {
  const std::string file = viewer.dir() + "/" + name + ".play";
  testing_support::WriteFile(file, script);
  const std::string out = viewer.dir() + "/" + name;
  std::filesystem::create_directories(out);
  return std::make_unique<e2e::Background>("orvalis-ctl", std::vector<std::string>{"play", file},
                                           out);
}

TEST(PortSessionsE2E, AClientPausingInsideItsSessionHasItEndedAndNoLineIsMixed) {
  TestDirs dirs;
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  // The first client pauses 3 s inside its session, after one PAN.
  auto pausing = StartPlay(viewer, "pausing",
                           "gesture BEGIN 100 100 flags=1\n"
                           "gesture PAN 111 100\n"
                           "+3000 gesture PAN 112 100\n"
                           "gesture END 112 100 flags=4\n");
  ASSERT_TRUE(WaitForReadout(" 111, 100")) << "the first PAN handled";
  // The second plays a whole session of three PANs meanwhile: it waits for the first's
  // session to be abandoned, then runs.
  auto other = StartPlay(viewer, "other",
                         "gesture BEGIN 200 200 flags=1\n"
                         "gesture PAN 201 200\ngesture PAN 202 200\ngesture PAN 203 200\n"
                         "gesture END 203 200 flags=4\n");
  ASSERT_EQ(other->Wait(kWaitMs), 0) << other->Stderr();
  EXPECT_THAT(other->Stdout(), HasSubstr("play: 5 gestures handled"));

  EXPECT_EQ(pausing->Wait(kWaitMs), 1);
  const std::string err = pausing->Stderr();
  EXPECT_THAT(err, HasSubstr("pausing.play:3: gesture: the session was ended by the program"));
  EXPECT_THAT(err, ::testing::Not(HasSubstr("was ended with an END"))) << "none was open";
  ASSERT_EQ(viewer.Close(), 0);

  const std::string log = viewer.DebugLog();
  EXPECT_EQ(e2e::Count(log, "message port: abandoned the gesture session of process " +
                                std::to_string(pausing->pid()) + " (no gesture for 2 s)"),
            1u)
      << log;
  // Only the whole session has its line, counting its own PANs.
  EXPECT_EQ(StatisticsLines(log), (std::vector<std::pair<int, int>>{{3, 3}})) << log;
}

TEST(PortSessionsE2E, AnotherClientsSessionNeverDelaysACloseNorATextRequest) {
  TestDirs dirs;
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  // A client inside its session, asking for text every 1.9 s (never a gesture).
  std::string script = "gesture BEGIN 100 100 flags=1\ngesture PAN 121 100\n";
  for (int i = 0; i < 6; ++i) script += "+1900 text 102\n";
  script += "gesture END 121 100 flags=4\n";
  auto holder = StartPlay(viewer, "holder", script);
  ASSERT_TRUE(WaitForReadout(" 121, 100"));
  // Text and close are answered inside the session: the program ends before the
  // session could be abandoned or ended.
  const e2e::ToolResult text = Ctl({"text", "102"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  const e2e::ToolResult close = Ctl({"close"});
  EXPECT_EQ(close.exitCode, 0) << close.err;
  EXPECT_EQ(viewer.process().Wait(kWaitMs), 0);
  const std::string log = viewer.DebugLog();
  EXPECT_EQ(e2e::Count(log, "abandoned the gesture session"), 0u) << log;
  EXPECT_TRUE(StatisticsLines(log).empty()) << log;
  EXPECT_NE(holder->Wait(kWaitMs), 0) << "the window went away under it";
}

// The gesture engine's session (touch frames) holds another client's gesture like a
// client's session would.
TEST(PortSessionsE2E, ASessionOfTheGestureEngineHoldsInjectedGestures) {
  TestDirs dirs;
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  ASSERT_EQ(Ctl({"touch", "x=300,y=200,id=1,flags=DN"}).exitCode, 0);
  // Another client's BEGIN is on its way before the engine's session goes on.
  plat::PortConnection other;
  ASSERT_EQ(other.Open(kWindowClassName).status, 0);
  auto gesture = [](std::uint32_t id, std::int16_t x) {
    plat::GestureRecord record{};
    record.size = sizeof record;
    record.id = id;
    record.x = x;
    record.y = 50;
    std::vector<std::uint8_t> payload(plat::kGestureRecordBytes);
    plat::EncodeGestureRecord(record, payload.data());
    return payload;
  };
  const std::vector<std::uint8_t> begin = gesture(plat::kGidBegin, 50);
  plat::PortReply failure;
  ASSERT_TRUE(other.Send(plat::PortRequest::kGesture, begin.data(), begin.size(), &failure))
      << failure.text;
  for (int i = 1; i <= 5; ++i)
    ASSERT_EQ(Ctl({"touch", "x=" + std::to_string(300 + 20 * i) + ",y=200,id=1,flags=MV"}).exitCode,
              0);
  ASSERT_EQ(Ctl({"touch", "x=400,y=200,id=1,flags=UP"}).exitCode, 0);
  EXPECT_EQ(other.Receive(plat::PortRequest::kGesture).status, 0);
  for (const auto& payload : {gesture(plat::kGidPan, 51), gesture(plat::kGidEnd, 51)}) {
    const plat::PortReply reply =
        other.Call(plat::PortRequest::kGesture, payload.data(), payload.size());
    EXPECT_EQ(reply.status, 0) << reply.text;
  }
  other.Close();
  ASSERT_EQ(viewer.Close(), 0);
  // The engine's session first and whole (its five moves), then the injected one alone.
  // Had the injected session run inside the engine's, its line would come first and the
  // engine's would count only what followed it.
  const auto lines = StatisticsLines(viewer.DebugLog());
  ASSERT_EQ(lines.size(), 2u) << viewer.DebugLog();
  EXPECT_GE(lines[0].second, 5) << viewer.DebugLog();
  EXPECT_EQ(lines[1], (std::pair<int, int>{1, 1})) << viewer.DebugLog();
}

// A session of the gesture engine whose feeder went away with a contact down is ended by
// the program too: the rest of that session never reaches the window, and the next touch
// starts afresh.
TEST(PortSessionsE2E, AnEngineSessionLeftWithAContactDownIsAbandonedAndTheNextStartsAfresh) {
  TestDirs dirs;
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  const e2e::ToolResult down = Ctl({"touch", "x=300,y=200,id=1,flags=DN"});
  ASSERT_EQ(down.exitCode, 0) << down.err;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (e2e::Count(viewer.DebugLog(), "abandoned the gesture session") == 0 &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(e2e::Count(viewer.DebugLog(),
                       "abandoned the gesture session of the gesture engine, fed by connection"),
            1u)
      << viewer.DebugLog();
  // The one-shot feeder has gone; a later frame of the old contact comes and goes unseen.
  EXPECT_EQ(Ctl({"touch", "x=340,y=200,id=1,flags=MV"}).exitCode, 0);
  EXPECT_EQ(Ctl({"touch", "x=340,y=200,id=1,flags=UP"}).exitCode, 0);
  // A tap afterwards is a session of its own, whole.
  EXPECT_EQ(Ctl({"touch", "x=500,y=300,id=2,flags=DN"}).exitCode, 0);
  EXPECT_EQ(Ctl({"touch", "x=500,y=300,id=2,flags=UP"}).exitCode, 0);
  ASSERT_EQ(viewer.Close(), 0);
  const std::string log = viewer.DebugLog();
  ASSERT_EQ(StatisticsLines(log).size(), 1u) << log;
  EXPECT_EQ(StatisticsLines(log)[0].first, 1) << "the tap alone: " << log;
  EXPECT_NE(log.find("Select: 1"), std::string::npos) << log;
}

}  // namespace
