// Every real recording replays without error, and the contacts sent are the contacts
// the recording holds, each put down once and lifted once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "tools/touch/evemu_replay.h"

namespace touchtool {
namespace {

namespace fs = std::filesystem;

// Replays recordings through ReplayEvemuFile into sinks that only count, and compares the counts
// with numbers obtained another way. CountingSink keeps the ids that are down and tallies repeated
// downs, points without a contact and positions off the screen. CountContacts works out the
// expected number of contacts straight from the event lines, so a mistake in the replay's tracking
// does not carry over to it. Sinks derived from CountingSink also note sizes or times before
// passing the frame on, and the last tests cover refused input and pacing.
class CountingSink : public TouchSink {
 public:
  bool SendFrame(const TouchPoint* points, std::uint32_t count, std::string*) override {
    ++frames;
    if (count == 0 || count > kMaxTouchPoints) ++badFrames;
    for (std::uint32_t i = 0; i < count; ++i) {
      const TouchPoint& p = points[i];
      if (p.dwFlags & kTouchFlagDown) {
        ++downs;
        // insert reports false when the id is already in the set, that is when a contact goes down
        // a second time without a lift between.
        if (!down.insert(p.dwID).second) ++downTwice;
      } else if (!down.count(p.dwID)) {
        ++strayPoints;  // a move or lift of a contact that is not down
      }
      // Not an else: a point that carries both flags is counted both ways. Erasing the id lets a
      // later contact use it again.
      if (p.dwFlags & kTouchFlagUp) {
        ++ups;
        down.erase(p.dwID);
      }
      // Positions are in quarter pixels: on an 800x480 screen x may run from 0 to 3199 and y from
      // 0 to 1919.
      if (p.x < 0 || p.x >= 800 * 4 || p.y < 0 || p.y >= 480 * 4) ++offScreen;
    }
    return true;
  }
  bool SendBytes(std::uint32_t, std::string*) override { return false; }
  void Warn(const std::string&) override {}

  int frames = 0, badFrames = 0, downs = 0, ups = 0, downTwice = 0, strayPoints = 0, offScreen = 0;
  std::set<std::uint32_t> down;
};

struct RawEvent {
  int type, code, value;
};

std::vector<RawEvent> RawEvents(const std::string& path) {
  std::ifstream in(path);
  std::vector<RawEvent> events;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("E:", 0) != 0) continue;
    std::istringstream s(line.substr(2));
    std::string time;
    RawEvent e{};
    // Type and code are hexadecimal and the value is decimal: "0003 0039 12" gives 3, 57 and 12.
    // The time is read as text only to step over it.
    s >> time >> std::hex >> e.type >> e.code >> std::dec >> e.value;
    events.push_back(e);
  }
  return events;
}

// Contacts in the raw file, counted without the tracker: with slots, a tracking id that
// a slot takes up; without them, every rise in the number of contacts per frame.
int CountContacts(const std::vector<RawEvent>& events, bool slots) {
  int contacts = 0;
  if (slots) {
    std::map<int, int> id;  // slot → tracking id
    int slot = 0;
    for (const RawEvent& e : events) {
      if (e.type != 3) continue;
      // Slot events (ABS_MT_SLOT, 0x2f) come only when the slot changes, so the last one applies
      // to the tracking ids that follow; slot 0 is assumed until then.
      if (e.code == 0x2f) slot = e.value;
      if (e.code != 0x39) continue;
      const int before = id.count(slot) ? id[slot] : -1;
      // A new id in a slot is a new contact, even with no -1 before it. The values 5, 5, 6, -1, 7
      // in one slot count three: 5, 6 and 7.
      if (e.value >= 0 && e.value != before) ++contacts;
      id[slot] = e.value;
    }
    return contacts;
  }
  int previous = 0, reports = 0;
  bool released = false, sawReport = false;
  for (const RawEvent& e : events) {
    if (e.type == 0 && e.code == 2) {
      ++reports;
      sawReport = true;
    } else if (e.type == 1 && e.code == 0x14a && e.value == 0) {
      released = true;
    } else if (e.type == 0 && e.code == 0) {
      // A frame counts only if it listed contacts or released the touch button; others leave
      // previous as it was. Frames with 1, 2, 0 (released) and 1 contacts add 1 + 1 + 0 + 1 = 3.
      if (sawReport || released) {
        if (reports > previous) contacts += reports - previous;
        previous = reports;
      }
      reports = 0;
      sawReport = released = false;
    }
  }
  return contacts;
}

// "EP0430M09.2-finger-scroll-down.events" gives "EP0430M09", the name its .desc file goes by. A
// name without a dot comes back whole.
std::string DeviceOf(const std::string& file) {
  return file.substr(0, file.find('.'));
}

TEST(TouchRecordings, EachReplaysWithTheContactsItHolds) {
  const std::string dir = testing_support::RecordingsDir();
  ASSERT_TRUE(testing_support::InputExists(dir));
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".events" || ext == ".evemu") files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 24u) << "recordings missing in " << dir;

  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string path = dir + "/" + file;
    const std::string text = testing_support::ReadFile(path);
    // A name line (N:) shows that the recording carries its own description; the replay is then
    // given an empty desc path. The search includes the newline before it, so a match cannot come
    // from the middle of a line.
    const bool ownDescription = text.find("\nN:") != std::string::npos;
    const std::string desc = ownDescription ? "" : dir + "/" + DeviceOf(file) + ".desc";
    ASSERT_TRUE(testing_support::InputExists(ownDescription ? path : desc));
    const std::string descText = testing_support::ReadFile(ownDescription ? path : desc);
    const bool slots = descText.find("\nA: 2f ") != std::string::npos;

    CountingSink sink;
    ReplayOptions options;  // no pacer: as fast as it goes
    std::string error;
    ASSERT_TRUE(ReplayEvemuFile(path, desc, options, &sink, &error)) << error;
    const int expected = CountContacts(RawEvents(path), slots);
    // Without this, a recording read as empty on both sides would pass with zero equal to zero.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(sink.downs, expected);
    EXPECT_EQ(sink.ups, sink.downs);  // every contact lifted, also at the recording's end
    EXPECT_TRUE(sink.down.empty());
    EXPECT_EQ(sink.downTwice, 0);
    EXPECT_EQ(sink.strayPoints, 0);
    EXPECT_EQ(sink.badFrames, 0);
    EXPECT_EQ(sink.offScreen, 0);
  }
}

TEST(TouchRecordings, SizesComeOnlyFromDevicesThatReportThem) {
  struct Case {
    const char* events;
    const char* desc;
    bool sized;
  } cases[] = {
      {"N-Trig_MultiTouch.1-finger-drag-NW-SE.events", "N-Trig_MultiTouch.desc", true},
      {"ELAN_CANDO_Windows7.1-finger-drag-up-down.events", "ELAN_CANDO_Windows7.desc", true},
      {"Wacom_ISDv4_E6_Finger.single-tap-center.events", "Wacom_ISDv4_E6_Finger.desc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    struct MaskSink : CountingSink {
      bool SendFrame(const TouchPoint* p, std::uint32_t n, std::string* e) override {
        for (std::uint32_t i = 0; i < n; ++i) {
          masked += (p[i].dwMask & kTouchMaskContact) ? 1 : 0;
          unmasked += (p[i].dwMask & kTouchMaskContact) ? 0 : 1;
          if (p[i].cxContact == 0 && (p[i].dwMask & kTouchMaskContact)) ++zeroSize;
        }
        return CountingSink::SendFrame(p, n, e);
      }
      int masked = 0, unmasked = 0, zeroSize = 0;
    } sink;
    const std::string events = testing_support::RecordingPath(c.events);
    const std::string desc = testing_support::RecordingPath(c.desc);
    ASSERT_TRUE(testing_support::InputExists(events));
    ASSERT_TRUE(testing_support::InputExists(desc));
    std::string error;
    ASSERT_TRUE(ReplayEvemuFile(events, desc, ReplayOptions{}, &sink, &error)) << error;
    // The mask is all or nothing: a device that reports sizes must mark each point, and one that
    // does not must mark none. The checks for more than 0 make sure that points came at all.
    if (c.sized) {
      EXPECT_GT(sink.masked, 0);
      EXPECT_EQ(sink.unmasked, 0);
    } else {
      EXPECT_EQ(sink.masked, 0);
      EXPECT_GT(sink.unmasked, 0);
    }
  }
}

TEST(TouchRecordings, EventsWithoutDescriptionNeedDesc) {
  const std::string path =
      testing_support::RecordingPath("Wacom_ISDv4_E6_Finger.single-tap-center.events");
  ASSERT_TRUE(testing_support::InputExists(path));
  CountingSink sink;
  std::string error;
  EXPECT_FALSE(ReplayEvemuFile(path, "", ReplayOptions{}, &sink, &error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("--desc"), std::string::npos) << error;
  EXPECT_EQ(sink.frames, 0);
}

// A bad event line stops the replay with its file and line.
TEST(TouchRecordings, BadEventLineIsNamed) {
  testing_support::TestDirs dirs;
  const std::string desc = testing_support::RecordingPath("Wacom_ISDv4_E6_Finger.desc");
  ASSERT_TRUE(testing_support::InputExists(desc));
  const std::string events = dirs.root() + "/bad.events";
  testing_support::WriteFile(events,
                             "# comment\n"
                             "E: 1.000000 0003 0039 5\n"
                             "E: 1.000000 0000 0000 0\n"
                             "E: 1.010000 0003 zz\n");
  CountingSink sink;
  std::string error;
  EXPECT_FALSE(ReplayEvemuFile(events, desc, ReplayOptions{}, &sink, &error));
  EXPECT_NE(error.find(events + ":4:"), std::string::npos) << error;
  EXPECT_EQ(sink.frames, 1);
}

TEST(TouchRecordings, PacedReplayWaitsForEachFrameAtItsRecordedTime) {
  class FakePacer : public Pacer {
   public:
    bool WaitUntil(std::uint64_t offsetMs) override {
      // Returning true at once lets the replay go on without waiting, so the test checks the
      // offsets asked for and takes no real time.
      waits.push_back(offsetMs);
      return true;
    }
    std::vector<std::uint64_t> waits;
  } pacer;
  struct TimeSink : CountingSink {
    bool SendFrame(const TouchPoint* p, std::uint32_t n, std::string* e) override {
      times.push_back(p[0].dwTime);
      return CountingSink::SendFrame(p, n, e);
    }
    std::vector<std::uint32_t> times;
  } sink;
  const std::string events =
      testing_support::RecordingPath("Wacom_ISDv4_E6_Finger.double-tap-center.events");
  const std::string desc = testing_support::RecordingPath("Wacom_ISDv4_E6_Finger.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  ASSERT_TRUE(testing_support::InputExists(desc));
  ReplayOptions options;
  options.pacer = &pacer;
  options.timeBase = 0xFFFFFF00u;  // dwTime wraps like the tick count
  std::string error;
  ASSERT_TRUE(ReplayEvemuFile(events, desc, options, &sink, &error)) << error;
  // The four SYN_REPORTs at .185, .217, .357 and .417 s.
  EXPECT_EQ(pacer.waits, (std::vector<std::uint64_t>{0, 32, 172, 232}));
  ASSERT_FALSE(sink.times.empty());
  // The first frame carries timeBase itself, and the second adds the offset handed to the pacer:
  // 0xFFFFFF00 + 32 = 0xFFFFFF20.
  EXPECT_EQ(sink.times.front(), 0xFFFFFF00u);
  EXPECT_EQ(sink.times[1], static_cast<std::uint32_t>(0xFFFFFF00u + pacer.waits[1]));
}

}  // namespace
}  // namespace touchtool
