// The event lines of a YAML recording: the plain ones are read beside libyaml and the
// rest by it, and the replay gets every event in file order with its line, the same
// errors for lines that are not events, and no event out of its list's indentation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/touch/record/yaml_record.h"

namespace touchtool {
namespace {

const char kHead[] =
    "version: 1\n"
    "devices:\n"
    "- node: /dev/input/event5\n"
    "  evdev:\n"
    "    name: \"Touch Screen\"\n"
    "    id: [24, 1267, 9, 1]\n"
    "    codes:\n"
    "      0: [0]\n"
    "      3: [53, 57]\n"
    "    absinfo:\n"
    "      53: [0, 4095, 0, 0, 0]\n"
    "      57: [0, 65535, 0, 0, 0]\n"
    "    properties: [1]\n"
    "  events:\n";
constexpr int kHeadLines = 14;

// "code=value@line" per event, or "error: ..." at the first failure.
std::vector<std::string> Replay(const std::string& events) {
  const std::string text = kHead + events;
  YamlRecording recording;
  std::string error;
  if (!ReadYamlRecording(text, "rec.yml", -1, &recording, &error)) return {"error: " + error};
  std::vector<std::string> seen;
  InputEvent e;
  for (;;) {
    const ReadStatus status = recording.events->Next(&e, &error);
    if (status == ReadStatus::kEnd) return seen;
    if (status == ReadStatus::kError) {
      seen.push_back("error: " + error);
      return seen;
    }
    seen.push_back(std::to_string(e.code) + "=" + std::to_string(e.value) + "@" +
                   std::to_string(e.line - kHeadLines));
  }
}

TEST(YamlEvents, EveryEventInFileOrderWithItsLine) {
  struct Case {
    const char* what;
    std::string events;
    std::vector<std::string> expected;  // lines counted from the first after the head
  };
  const Case cases[] = {
      {"plain lines",
       "  - evdev:\n"
       "    - [  5, 100, 3, 57, 7] # EV_ABS\n"
       "    - [  5, 100, 0,  0, 0]\n",
       {"57=7@2", "0=0@3"}},
      {"lines libyaml reads between plain ones",
       "  - evdev:\n"
       "    - [5, 100, 3, 57, 7]\n"
       "    - [5, 100,\n"
       "       3, 53, 9]\n"
       "    - [5, 100, 3, 53, +11]\n"
       "    - [5, 100, 0, 0, 0]\n",
       {"57=7@2", "53=9@3", "53=11@5", "0=0@6"}},
      {"a frame with another key after its list, and the next frame",
       "  - evdev:\n"
       "    - [5, 100, 3, 57, 7]\n"
       "    time: 5\n"
       "  - libinput:\n"
       "    - {time: 0.0, type: DEVICE_ADDED}\n"
       "  - evdev:\n"
       "      - [6, 0, 3, 57, -1]\n",
       {"57=7@2", "57=-1@7"}},
      {"a value out of its bounds goes to libyaml and is refused",
       "  - evdev:\n"
       "    - [5, 100, 3, 57, 7]\n"
       "    - [5, 1000000, 0, 0, 0]\n",
       {"57=7@2", "error: rec.yml:17: not an event [sec, usec, type, code, value]"}},
      {"an event indented deeper than the ones before",
       "  - evdev:\n"
       "    - [5, 100, 3, 57, 7]\n"
       "      - [5, 100, 0, 0, 0]\n",
       {"57=7@2", "error: rec.yml:17: not valid YAML (an event not in line with its list)"}},
      {"an event indented deeper than the list libyaml found",
       "  - evdev:\n"
       "    - [5, 100,\n"
       "       3, 57, 7]\n"
       "      - [5, 100, 0, 0, 0]\n",
       {"57=7@2", "error: rec.yml:18: not valid YAML (an event not in line with its list)"}},
      {"an empty evdev value",
       "  - evdev:\n"
       "  - evdev:\n"
       "    - [5, 100, 0, 0, 0]\n",
       {"error: rec.yml:15: evdev: not a list of events"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Replay(c.events), c.expected) << c.what;
}

// More event lines in one frame than wait beside libyaml at once: the rest go to libyaml,
// still in order.
TEST(YamlEvents, AFrameLongerThanTheQueueKeepsItsOrder) {
  std::string events = "  - evdev:\n";
  std::vector<std::string> expected;
  for (int i = 0; i < 10000; ++i) {
    events += "    - [5, 100, 3, 53, " + std::to_string(i) + "]\n";
    expected.push_back("53=" + std::to_string(i) + "@" + std::to_string(i + 2));
  }
  EXPECT_EQ(Replay(events), expected);
}

}  // namespace
}  // namespace touchtool
