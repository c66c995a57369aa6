// The live-device path end to end on an emulated device node: a preload library answers
// the evdev ioctls from a recording's description and reads out its events, so libevdev
// (and mtdev) run as against a kernel device. The messages are those of the replay of
// the same recording; a burst that overflows into SYN_DROPPED resynchronises cleanly.
#include <gtest/gtest.h>
#include <linux/input.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/emulated_device_support.h"
#include "support/recording_sink.h"
#include "tools/touch/evemu_replay.h"

namespace {

struct DeviceRun {
  int exitCode = -1;
  std::string err;
  std::vector<std::string> messages;
  std::vector<std::vector<int>> events;     // type, code, value as the observers saw them
  std::vector<std::size_t> messagesBefore;  // per event: the messages sent before it
};

DeviceRun RunEmulated(const std::string& recording, const std::string& desc,
                      const std::map<std::string, std::string>& extra = {}) {
  const e2e::ToolResult result = e2e::Run("touch_record_util", {"device", e2e::kEmulatedNode},
                                          20000, e2e::EmulatedDevice(recording, desc, extra));

  DeviceRun run;
  run.exitCode = result.exitCode;
  run.err = result.err;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("message ", 0) == 0) {
      run.messages.push_back(line.substr(8));
    } else if (line.rfind("event ", 0) == 0) {
      std::istringstream s(line.substr(6));
      std::vector<int> e(3);
      s >> e[0] >> e[1] >> e[2];
      run.events.push_back(e);
      run.messagesBefore.push_back(run.messages.size());
    }
  }
  return run;
}

std::vector<std::string> Replayed(const std::string& recording, const std::string& desc,
                                  std::vector<std::vector<int>>* events = nullptr) {
  touchtool::Recording r;
  std::string error;
  EXPECT_TRUE(touchtool::OpenRecording(recording, desc, -1, &r, &error)) << error;
  if (events) {
    // What a kernel delivers: the codes the device declares.
    touchtool::InputEvent e;
    while (r.events->Next(&e, &error) == touchtool::ReadStatus::kEvent) {
      if (r.device.HasCode(e.type, e.code)) events->push_back({e.type, e.code, e.value});
    }
    EXPECT_TRUE(touchtool::OpenRecording(recording, desc, -1, &r, &error)) << error;
  }
  testing_support::RecordingSink sink;
  EXPECT_TRUE(touchtool::ReplayRecording(&r, touchtool::ReplayOptions{}, &sink, &error)) << error;
  return sink.messages;
}

TEST(EmulatedDevice, SendsTheMessagesOfTheReplay) {
  struct Case {
    const char* events;
    const char* desc;
  } cases[] = {
      {"EP0430M09.2-finger-scroll-down.events", "EP0430M09.desc"},  // slots
      {"Wacom_ISDv4_E6_Finger.double-center-scroll.events", "Wacom_ISDv4_E6_Finger.desc"},
      {"dell_canvas_touch.evemu", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    const std::string events = testing_support::RecordingPath(c.events);
    const std::string desc = *c.desc ? testing_support::RecordingPath(c.desc) : "";
    ASSERT_TRUE(testing_support::InputExists(events));
    std::vector<std::vector<int>> recorded;
    const std::vector<std::string> replayed = Replayed(events, desc, &recorded);
    const DeviceRun run = RunEmulated(events, desc);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.events, recorded);  // the observers saw the kernel's events as they came
    ASSERT_FALSE(replayed.empty());
    ASSERT_EQ(run.messages.size(), replayed.size());
    for (std::size_t i = 0; i < replayed.size(); ++i)
      ASSERT_EQ(run.messages[i], replayed[i]) << "message " << i;
  }
}

// A protocol A device goes through mtdev, which names the contacts itself and passes
// over frames that change nothing: the same contacts, put down and lifted.
TEST(EmulatedDevice, ProtocolADeviceGoesThroughMtdev) {
  const std::string events =
      testing_support::RecordingPath("N-Trig_MultiTouch.2-fingers-touch-release.events");
  const std::string desc = testing_support::RecordingPath("N-Trig_MultiTouch.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  ASSERT_TRUE(testing_support::InputExists(desc));
  const DeviceRun run = RunEmulated(events, desc);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> replayed = Replayed(events, desc);
  auto count = [](const std::vector<std::string>& messages, const char* flag) {
    int n = 0;
    for (const std::string& m : messages) {
      for (std::size_t at = m.find(flag); at != std::string::npos; at = m.find(flag, at + 1)) ++n;
    }
    return n;
  };
  EXPECT_FALSE(run.messages.empty());
  EXPECT_LE(run.messages.size(), replayed.size());
  EXPECT_GT(count(run.messages, "flags=0x2,"), 0);  // down
  EXPECT_EQ(count(run.messages, "flags=0x2,"), count(replayed, "flags=0x2,"));
  EXPECT_EQ(count(run.messages, "flags=0x4,"), count(replayed, "flags=0x4,"));  // up
}

// The events of a burst are lost; SYN_DROPPED comes in their place, libevdev reads the
// state back through the ioctls, and from the frame after the resynchronisation on the
// messages are those of the replay again.
TEST(EmulatedDevice, ResynchronisesAfterADroppedBurst) {
  const std::string events = testing_support::RecordingPath("EP0430M09.4-finger-drag-down.events");
  const std::string desc = testing_support::RecordingPath("EP0430M09.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  const std::vector<std::string> replayed = Replayed(events, desc);
  const DeviceRun run =
      RunEmulated(events, desc, {{"ORV_EVDEV_DROP_AT", "400"}, {"ORV_EVDEV_DROP_COUNT", "300"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::size_t drop = 0;
  while (drop < run.events.size() && run.events[drop] != std::vector<int>{EV_SYN, SYN_DROPPED, 0})
    ++drop;
  ASSERT_LT(drop, run.events.size()) << "no SYN_DROPPED reached the observers";
  // The burst begins with the first frame from event 400 on; all before it came through.
  std::vector<std::vector<int>> recorded;
  Replayed(events, desc, &recorded);
  EXPECT_GE(drop, 400u);
  ASSERT_LT(drop, recorded.size());
  EXPECT_EQ(recorded[drop - 1], (std::vector<int>{EV_SYN, SYN_REPORT, 0}));
  EXPECT_TRUE(std::equal(run.events.begin(), run.events.begin() + static_cast<long>(drop),
                         recorded.begin()));
  // libevdev's resynchronisation ends in a SYN_REPORT of its own.
  std::size_t sync = drop + 1;
  while (sync < run.events.size() && run.events[sync] != std::vector<int>{EV_SYN, SYN_REPORT, 0})
    ++sync;
  ASSERT_LT(sync, run.events.size());
  EXPECT_GT(sync, drop + 1) << "no state came back after the drop";

  // Every contact is put down once and lifted once, also across the gap.
  std::map<std::string, int> down;
  for (const std::string& m : run.messages) {
    std::istringstream s(m);
    for (std::string point; s >> point;) {
      const std::string id =
          point.substr(point.find("id="), point.find(",flags") - point.find("id="));
      if (point.find("flags=0x2,") != std::string::npos) {
        EXPECT_EQ(down[id]++, 0) << m;
      }
      if (point.find("flags=0x4,") != std::string::npos) {
        EXPECT_EQ(down[id]--, 1) << m;
      }
    }
  }
  for (const auto& [id, n] : down) EXPECT_EQ(n, 0) << id;

  // After the frame of the resynchronisation the device and the replay agree again.
  const std::size_t after = run.messagesBefore[sync] + 1;
  ASSERT_LT(after, run.messages.size());
  const std::size_t tail = run.messages.size() - after;
  ASSERT_LT(tail, replayed.size());
  ASSERT_LT(run.messages.size(), replayed.size());  // frames were lost
  for (std::size_t i = 0; i < tail; ++i) {
    ASSERT_EQ(run.messages[after + i], replayed[replayed.size() - tail + i]) << "message " << i;
  }
}

}  // namespace
