// orvalis-touch --device on the emulated device node, feeding a real headless
// OrvalisView in companion mode with DisplayMode 3 (every contact dumped): the program
// gets the messages of --replay of the same recording; --record of the device, replayed,
// gives the live run's messages again, also across a burst lost to SYN_DROPPED; a
// recording run alone ends on Ctrl-C with its file whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/emulated_device_support.h"
#include "platform/kernel/kernel.h"
#include "support/recording_sink.h"
#include "tools/touch/evemu_replay.h"

namespace {

using e2e::EnvChanges;

// The TP lines of a debug log, each time given from the first line's.
std::vector<std::string> ContactLines(const std::string& log) {
  std::vector<std::string> lines;
  const std::regex tp("TP\\[[^\n]*dwTime:([0-9A-F]{8})[^\n]*");
  bool first = true;
  unsigned long start = 0;
  for (std::sregex_iterator it(log.begin(), log.end(), tp), end; it != end; ++it) {
    const unsigned long time = std::strtoul((*it)[1].str().c_str(), nullptr, 16);
    if (first) start = time;
    first = false;
    std::string line = (*it)[0].str();
    line.replace(static_cast<std::size_t>((*it).position(1) - (*it).position(0)), 8,
                 std::to_string(time - start));
    lines.push_back(line);
  }
  return lines;
}

// The contacts an in-process replay of a recording sends.
std::size_t ContactsOf(const std::string& path, const std::string& desc) {
  testing_support::RecordingSink sink;
  touchtool::ReplayOptions options;
  std::string error;
  EXPECT_TRUE(touchtool::ReplayEvemuFile(path, desc, options, &sink, &error)) << error;
  std::size_t contacts = 0;
  for (const std::string& m : sink.messages) contacts += 1 + std::count(m.begin(), m.end(), ' ');
  return contacts;
}

// Equal, or the sizes and the first line that differs.
::testing::AssertionResult SameLines(const std::vector<std::string>& a,
                                     const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i])
      return ::testing::AssertionFailure() << "line " << i << ":\n  " << a[i] << "\n  " << b[i];
  }
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << a.size() << " lines against " << b.size();
  return ::testing::AssertionSuccess();
}

class LiveDeviceE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    companion_ = plat::CreateEvent(u"OrvalisAutoData", false, false);
    ASSERT_NE(companion_, plat::kNoHandle);
    // No statistics: their line after each session's END discards the packets not yet
    // drawn, and a device read flat out puts the next touch's first packet there.
    e2e::SetRegistryValues(
        dirs_, {{"DisplayMode", "dword:00000003"}, {"ShowStatistics", "dword:00000000"}});
    viewer_ = std::make_unique<e2e::Viewer>(dirs_);
    ASSERT_TRUE(viewer_->Started()) << viewer_->process().Stderr();
  }
  void TearDown() override {
    if (viewer_) {
      EXPECT_EQ(viewer_->Close(), 0);
    }
    if (companion_) plat::CloseHandle(companion_);
  }

  // Runs orvalis-touch and returns the contacts OrvalisView dumped for the run: at least
  // `contacts` of them, waited for with gestures that drain the raw packets.
  std::vector<std::string> Fed(const std::vector<std::string>& args, std::size_t contacts,
                               const EnvChanges& env = {}) {
    const std::size_t before = viewer_->DebugLog().size();
    const e2e::ToolResult run = e2e::Run("orvalis-touch", args, 60000, env);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i) {
      lines = ContactLines(viewer_->DebugLog().substr(before));
      if (lines.size() >= contacts) break;
      e2e::Ctl({"gesture", "PAN", "200", "200"});
    }
    return lines;
  }

  std::string Path(const std::string& name) const { return dirs_.root() + "/" + name; }

  testing_support::TestDirs dirs_;
  plat::Handle companion_ = plat::kNoHandle;
  std::unique_ptr<e2e::Viewer> viewer_;
};

struct Source {
  const char* events;
  const char* desc;
};
constexpr Source kSources[] = {
    {"EP0430M09.2-finger-scroll-down.events", "EP0430M09.desc"},
    {"dell_canvas_touch.evemu", ""},
};

TEST_F(LiveDeviceE2E, DeviceSendsTheMessagesOfTheReplayAndItsRecordReplaysThemAgain) {
  for (const Source& s : kSources) {
    SCOPED_TRACE(s.events);
    const std::string events = testing_support::RecordingPath(s.events);
    const std::string desc = *s.desc ? testing_support::RecordingPath(s.desc) : "";
    ASSERT_TRUE(testing_support::InputExists(events));
    const std::size_t contacts = ContactsOf(events, desc);
    ASSERT_GT(contacts, 10u);
    for (const char* format : {"evemu", "yaml"}) {
      SCOPED_TRACE(format);
      const std::string record = Path(std::string("live.") + format);
      const std::vector<std::string> live =
          Fed({"--gestures", "--device", e2e::kEmulatedNode, "--record", record, "--record-format",
               format, "--feed"},
              contacts, e2e::EmulatedDevice(events, desc));
      std::vector<std::string> replayArgs = {"--gestures", "--fast", "--replay", events};
      if (!desc.empty()) replayArgs.insert(replayArgs.end(), {"--desc", desc});
      const std::vector<std::string> replayed = Fed(replayArgs, contacts);
      const std::vector<std::string> again =
          Fed({"--gestures", "--fast", "--replay", record}, contacts);
      EXPECT_EQ(live.size(), contacts);
      EXPECT_TRUE(SameLines(live, replayed));
      EXPECT_TRUE(SameLines(again, live));
    }
  }
}

// The burst lost to SYN_DROPPED is in the record as SYN_DROPPED and libevdev's
// resynchronisation: its replay gives the frames the live run gave, not those of the
// recording the device played.
TEST_F(LiveDeviceE2E, RecordOfADroppedBurstReplaysLikeTheLiveRun) {
  const std::string events = testing_support::RecordingPath("EP0430M09.4-finger-drag-down.events");
  const std::string desc = testing_support::RecordingPath("EP0430M09.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  const std::string record = Path("dropped.evemu");
  const EnvChanges drop = e2e::EmulatedDevice(
      events, desc, {{"ORV_EVDEV_DROP_AT", "400"}, {"ORV_EVDEV_DROP_COUNT", "300"}});
  // Alone first, to learn what the live run sends.
  const e2e::ToolResult alone =
      e2e::Run("orvalis-touch", {"--record", record, "--device", e2e::kEmulatedNode}, 20000, drop);
  ASSERT_EQ(alone.exitCode, 0) << alone.err;
  EXPECT_EQ(alone.err, "");
  ASSERT_NE(testing_support::ReadFile(record).find("E: "), std::string::npos);
  ASSERT_NE(testing_support::ReadFile(record).find(" 0000 0003 0000\t# EV_SYN / SYN_DROPPED"),
            std::string::npos);
  const std::size_t contacts = ContactsOf(record, "");
  ASSERT_LT(contacts, ContactsOf(events, desc));  // frames were lost

  const std::vector<std::string> live =
      Fed({"--gestures", "--device", e2e::kEmulatedNode}, contacts, drop);
  const std::vector<std::string> replayed =
      Fed({"--gestures", "--fast", "--replay", record}, contacts);
  EXPECT_EQ(live.size(), contacts);
  EXPECT_TRUE(SameLines(replayed, live));
}

// --check of the device gives the verdicts of --check of its recording, and records
// what it checked on the way.
TEST(LiveDeviceCheck, CheckOfTheDeviceIsTheCheckOfItsRecording) {
  testing_support::TestDirs dirs;
  const std::string record = dirs.root() + "/checked.evemu";
  const std::string events =
      testing_support::RecordingPath("EP0430M09.2-finger-scroll-down.events");
  const std::string desc = testing_support::RecordingPath("EP0430M09.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  const e2e::ToolResult device =
      e2e::Run("orvalis-touch",
               {"--check", "--json", "-", "--record", record, "--device", e2e::kEmulatedNode},
               20000, e2e::EmulatedDevice(events, desc));
  const e2e::ToolResult replay =
      e2e::Run("orvalis-touch", {"--check", "--json", "-", "--replay", events, "--desc", desc});
  EXPECT_TRUE(device.exitCode == 0 || device.exitCode == 3) << device.err;
  EXPECT_EQ(device.exitCode, replay.exitCode) << device.err;
  // The verdicts agree check by check.
  const std::regex verdict("\"name\": *\"([a-z-]+)\"[^}]*\"verdict\": *\"([a-z/]+)\"");
  auto verdicts = [&](const std::string& json) {
    std::vector<std::string> v;
    for (std::sregex_iterator it(json.begin(), json.end(), verdict), end; it != end; ++it)
      v.push_back((*it)[1].str() + "=" + (*it)[2].str());
    return v;
  };
  EXPECT_FALSE(verdicts(device.out).empty()) << device.out;
  EXPECT_EQ(verdicts(device.out), verdicts(replay.out));
  EXPECT_EQ(device.out.rfind("{", 0), 0u) << "stdout is the JSON alone: " << device.out;
  testing_support::RecordingSink recorded, original;
  std::string error;
  ASSERT_TRUE(touchtool::ReplayEvemuFile(record, "", {}, &recorded, &error)) << error;
  ASSERT_TRUE(touchtool::ReplayEvemuFile(events, desc, {}, &original, &error)) << error;
  EXPECT_FALSE(recorded.messages.empty());
  EXPECT_EQ(recorded.messages, original.messages);
}

// Recording alone from a device nobody touches any more: Ctrl-C ends it, and the file
// holds every event read, closed cleanly.
TEST(LiveDeviceRecord, CtrlCClosesTheRecordingWhole) {
  testing_support::TestDirs dirs;
  const std::string events =
      testing_support::RecordingPath("EP0430M09.2-finger-scroll-down.events");
  const std::string desc = testing_support::RecordingPath("EP0430M09.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  const std::string record = dirs.root() + "/held.yml", done = dirs.root() + "/all-read";
  e2e::Background tool(
      e2e::Binary("orvalis-touch"),
      {"--record", record, "--record-format", "yaml", "--device", e2e::kEmulatedNode}, dirs.root(),
      e2e::EmulatedDevice(events, desc,
                          {{"ORV_EVDEV_KEEP_OPEN", "1"}, {"ORV_EVDEV_DONE_FILE", done}}));
  for (int i = 0; i < 2000 && access(done.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(access(done.c_str(), F_OK), 0) << "the device was not read to its end";
  tool.Signal(SIGINT);
  EXPECT_EQ(tool.Wait(), 128 + SIGINT) << tool.Stderr();
  EXPECT_EQ(tool.Stderr(), "");
  testing_support::RecordingSink a, b;
  std::string error;
  ASSERT_TRUE(touchtool::ReplayEvemuFile(record, "", {}, &a, &error)) << error;
  ASSERT_TRUE(touchtool::ReplayEvemuFile(events, desc, {}, &b, &error)) << error;
  EXPECT_EQ(a.messages, b.messages);
}

}  // namespace
