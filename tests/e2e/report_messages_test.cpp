// One message per report: a recording replayed into OrvalisView in DisplayMode 1 (raw
// contacts, companion mode) gives one TP line per contact of every report in which a
// contact is down or lifts, the reports in which nothing a TouchPoint carries changed
// included. The count comes from the recording's own frames.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"
#include "platform/kernel/kernel.h"
#include "tools/touch/checks/contact_stream.h"
#include "tools/touch/record/recording.h"

namespace {

using e2e::Count;
using e2e::Ctl;

struct Expected {
  std::size_t contacts = 0;   // TP lines: every contact of every report that has one
  std::size_t unchanged = 0;  // reports in which no contact moved, resized, came or went
};

// Reads the recording's frames: the contacts down at each frame's end and those lifted
// in it, and at the end the contacts still down, which the replay lifts.
Expected FromFrames(const std::string& events, const std::string& desc) {
  touchtool::Recording recording;
  std::string error;
  EXPECT_TRUE(touchtool::OpenRecording(events, desc, -1, &recording, &error)) << error;
  touchtool::ContactStream stream;
  stream.Reset(recording.device);
  Expected expected;
  touchtool::InputEvent e;
  bool first = true;
  std::int64_t startUs = 0;
  while (recording.events->Next(&e, &error) == touchtool::ReadStatus::kEvent) {
    if (first) startUs = e.TimeUs();
    first = false;
    if (!stream.Feed(e, touchtool::Place{e.TimeUs() - startUs})) continue;
    const touchtool::ContactFrame& f = stream.frame();
    expected.contacts += f.downCount + f.endedCount;
    bool changed = f.endedCount > 0;
    for (std::size_t i = 0; i < f.downCount; ++i) {
      changed = changed || f.down[i]->began || f.down[i]->moved || f.down[i]->sizeChanged;
    }
    if (f.downCount > 0 && !changed) ++expected.unchanged;
  }
  expected.contacts += stream.frame().downCount;
  return expected;
}

TEST(ReportMessagesE2E, EveryReportWithAContactIsOneMessageInDisplayModeOne) {
  const std::string events =
      testing_support::RecordingPath("ELAN_CANDO_Windows7.1-finger-drag-up-down.events");
  const std::string desc = testing_support::RecordingPath("ELAN_CANDO_Windows7.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  ASSERT_TRUE(testing_support::InputExists(desc));
  const Expected expected = FromFrames(events, desc);
  ASSERT_GT(expected.unchanged, 10u) << "the recording has no reports without a change";

  testing_support::TestDirs dirs;
  // The companion event, held before OrvalisView starts, makes it take raw contacts.
  const plat::Handle companion = plat::CreateEvent(u"OrvalisAutoData", false, false);
  ASSERT_NE(companion, plat::kNoHandle);
  // No statistics: their end of session would discard packets still queued.
  e2e::SetRegistryValues(dirs,
                         {{"DisplayMode", "dword:00000001"}, {"ShowStatistics", "dword:00000000"}});
  e2e::Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();

  const e2e::ToolResult replay =
      e2e::Run("orvalis-touch", {"--fast", "--evemu", events, "--desc", desc});
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  // In DisplayMode 1 a gesture drains the raw packets; the reader thread moves each
  // message a moment after it was written, so gesture until all have shown.
  std::string log;
  for (int i = 0; i < 200; ++i) {
    Ctl({"gesture", "PAN", "200", "200"});
    log = viewer.DebugLog();
    if (Count(log, "TP[") >= expected.contacts) break;
  }
  EXPECT_EQ(Count(log, "TP["), expected.contacts);
  EXPECT_EQ(viewer.Close(), 0);
  plat::CloseHandle(companion);
}

}  // namespace
