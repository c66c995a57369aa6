// An evemu recording cut off while it was written (a kill, a full disk) ends inside a
// line: it is read up to its last whole report, and one warning names the file and the
// cut line. A file that ends with its line break is read whole, without a word.
#include <gtest/gtest.h>
#include <linux/input.h>

#include <string>
#include <vector>

#include "support/recording_sink.h"
#include "support/test_env.h"
#include "tools/touch/evemu_replay.h"
#include "tools/touch/record/recording.h"

namespace touchtool {
namespace {

constexpr char kHeader[] =
    "N: cut screen\n"
    "I: 0018 0001 0002 0100\n"
    "P: 02 00 00 00 00 00 00 00\n"
    "B: 00 09 00 00 00 00 00 00 00\n"
    "B: 03 00 00 00 00 00 80 60 02\n"  // ABS_MT_SLOT, POSITION_X/Y, TRACKING_ID
    "A: 2f 0 9 0 0 0\n"
    "A: 35 0 1000 0 0 0\n"
    "A: 36 0 1000 0 0 0\n"
    "A: 39 0 65535 0 0 0\n";
// Lines 10.. of the file: two whole reports, then a third.
constexpr char kEvents[] =
    "E: 0.000000 0003 002f 0000\n"
    "E: 0.000000 0003 0039 0001\n"
    "E: 0.000000 0003 0035 0100\n"
    "E: 0.000000 0003 0036 0100\n"
    "E: 0.000000 0000 0000 0000\n"  // line 14
    "E: 0.010000 0003 0035 0200\n"
    "E: 0.010000 0000 0000 0000\n"  // line 16
    "E: 0.020000 0003 0035 0300\n"
    "E: 0.020000 0000 0000 0000\n";

std::vector<InputEvent> ReadAll(const std::string& text, std::vector<std::string>* warnings,
                                std::string* error) {
  Recording recording;
  std::vector<InputEvent> events;
  if (!OpenRecordingText(text, "cut.evemu", "", -1, &recording, error)) return events;
  *warnings = recording.warnings;
  InputEvent e;
  while (recording.events->Next(&e, error) == ReadStatus::kEvent) events.push_back(e);
  return events;
}

TEST(EvemuCut, ACutFileIsReadToItsLastWholeReportWithOneWarning) {
  const std::string whole = std::string(kHeader) + kEvents;
  struct Case {
    const char* what;
    std::size_t cutBefore;  // bytes taken off the end of the whole file
    std::size_t events;
    const char* warning;  // "" for none
  } cases[] = {
      {"whole", 0, 9, ""},
      {"the last line without its line break", 1, 7,
       "cut.evemu:18: the file ends inside this line (cut off?): read up to its last whole report"},
      // "E: 0.020000 0003 0035 03": a value cut short still reads as a number.
      {"inside a value", 1 + 27 + 2, 7, "cut.evemu:17: "},
      {"inside the second report's SYN_REPORT", 1 + 27 + 27 + 3, 5, "cut.evemu:16: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> warnings;
    std::string error;
    const std::vector<InputEvent> events =
        ReadAll(whole.substr(0, whole.size() - c.cutBefore), &warnings, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(events.size(), c.events);
    if (!*c.warning) {
      EXPECT_TRUE(warnings.empty());
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << warnings[0];
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, EV_SYN);
  }
}

TEST(EvemuCut, ACutBeforeTheFirstWholeReportIsAnError) {
  const std::string whole = std::string(kHeader) + kEvents;
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"N: cut scr", "cut.evemu:1: "},
      {std::string(kHeader).substr(0, 60), "cut.evemu:3: "},  // inside the P: line
      {std::string(kHeader) + "E: 0.0000", "cut.evemu:10: "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    std::string error;
    ReadAll(c.text, &warnings, &error);
    EXPECT_EQ(error,
              c.error + std::string("the file ends inside this line, before any whole report"));
  }
}

TEST(EvemuCut, AReplayPassesTheWarningToItsSink) {
  testing_support::TestDirs dirs;
  const std::string path = dirs.root() + "/cut.evemu";
  const std::string whole = std::string(kHeader) + kEvents;
  testing_support::WriteFile(path, whole.substr(0, whole.size() - 5));
  testing_support::RecordingSink sink;
  std::string error;
  ASSERT_TRUE(ReplayEvemuFile(path, "", {}, &sink, &error)) << error;
  ASSERT_EQ(sink.warnings.size(), 1u);
  EXPECT_EQ(sink.warnings[0].rfind(path + ":18: ", 0), 0u) << sink.warnings[0];
  EXPECT_FALSE(sink.messages.empty());
}

}  // namespace
}  // namespace touchtool
