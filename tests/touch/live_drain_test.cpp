// The live view's side of the raw-touch path: the drain dumps and checks exactly as
// DrawRawTouches does, while the default drains leave the queue to it; the reader's
// wake-up is coalesced to one waiting message.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/app_messages.h"
#include "core/app_state.h"
#include "platform/base/debug.h"
#include "platform/draw/draw.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"
#include "render/drawing_kit.h"
#include "settings/settings.h"
#include "support/packet_feed.h"
#include "support/touch_point_builder.h"
#include "tests/touch/touch_window_fixture.h"
#include "touch/live_contacts.h"
#include "touch/live_drain.h"
#include "touch/live_wake.h"
#include "touch/packet_queue.h"
#include "touch/paint_latency.h"
#include "touch/raw_touch.h"

namespace {

using testing_support::QueuePoints;
using testing_support::Touch;

// Feeds packets to DrainLiveContacts and to the default drain, and compares what they dump, flag,
// post and leave queued. A test fills the queue with QueueSample, runs a drain and reads the
// outcome from program-wide state such as DuplicateIdFlag, LiveContacts and the window's message
// queue. That state outlives a test, so SetUp resets it. LiveContactsOn decides which drain takes
// the packets and must be set before draining. The last test uses no packets and counts wake-up
// messages instead.
class LiveDrainTest : public touch_test::TouchWindowTest {
 protected:
  static void SetUpTestSuite() { OpenWindow(plat::DefWindowProc, u"LiveDrainTest"); }
  void SetUp() override {
    Settings = SettingsRecord{};
    Settings.ContactsMin = 12;
    Settings.ContactsMax = 80;
    Settings.ShowIDWarning = 1;
    Settings.ShowContactsWarning = 1;
    Settings.RawOffsetY = -15;
    // Off before DiscardPackets, which leaves the queue alone while the live view is on; packets
    // of an earlier test would stay.
    LiveContactsOn.store(0);
    DiscardPackets();
    ResetLiveContacts();
    ResetPaintLatency();
    // Clears a wake still marked as waiting; otherwise the next WakeLiveView would post nothing.
    TakeLiveWake();
    TakePosted();
  }
  void TearDown() override {
    LiveContactsOn.store(0);
    DiscardPackets();
    TakeLiveWake();
  }

  // Two packets, stamped 1000 and 2000, that trip both checks: id 5 occurs twice in the first, id
  // 7 has no size, and the second's width of 11 is below the ContactsMin of 12.
  void QueueSample() {
    QueuePoints({Touch(5).At(400, 800).Flags(kTouchFlagDown).Contact(40, 40),
                 Touch(7).At(800, 800).Flags(kTouchFlagDown), Touch(5).At(1200, 800)},
                1000);
    QueuePoints({Touch(5).At(440, 840).Flags(kTouchFlagMove).Contact(11, 40)}, 2000);
  }
  // The posted messages waiting, without painting.
  static std::vector<std::uint32_t> TakePosted() {
    std::vector<std::uint32_t> posted;
    plat::PostMessage(MainWindow, plat::kWmApp + 0x3FFF, 0, 0);  // the end marker
    // With nothing left to repaint, the loop sees no paint message, only what was posted ahead of
    // the marker.
    plat::ValidateWindow(MainWindow);
    plat::Msg msg{};
    while (plat::GetMessage(&msg, 0, 0, 0) > 0 && msg.message != plat::kWmApp + 0x3FFF)
      posted.push_back(msg.message);
    return posted;
  }
};

TEST_F(LiveDrainTest, DumpsAndChecksExactlyAsTheDefaultDrain) {
  QueueSample();
  plat::DebugCaptureBegin();
  DrawRawTouches({Canvas, nullptr});
  const std::string byDefault = plat::DebugCaptureEnd();
  const std::uint32_t defaultDuplicate = DuplicateIdFlag;
  // Taken before the live drain runs, so that the later TakePosted returns that drain's messages
  // alone.
  const std::vector<std::uint32_t> defaultPosted = TakePosted();

  LiveContactsOn.store(1);
  QueueSample();
  plat::DebugCaptureBegin();
  EXPECT_EQ(DrainLiveContacts(nullptr), 2u);
  const std::string live = plat::DebugCaptureEnd();

  // Proves the dump is not empty; two empty strings would also compare equal below.
  EXPECT_NE(byDefault.find("TP[3 of 3]"), std::string::npos);
  EXPECT_EQ(live, byDefault);
  EXPECT_EQ(DuplicateIdFlag, defaultDuplicate);
  EXPECT_EQ(DuplicateIdFlag, 1u);
  EXPECT_EQ(TakePosted(), defaultPosted);
  EXPECT_EQ(defaultPosted, std::vector<std::uint32_t>{WM_APP_CONTACTS_WARNING});
  EXPECT_TRUE(LiveContacts.sizeCheckFailed);
  EXPECT_TRUE(LiveContacts.duplicateIdFailed);
  EXPECT_EQ(PacketQueue.count.load(), 0u);
}

TEST_F(LiveDrainTest, ContactsLandWhereTheMarksWouldAndPacketsWaitForThePaint) {
  LiveContactsOn.store(1);
  QueueSample();
  DrainLiveContacts(nullptr);
  const TouchPoint moved = Touch(5).At(440, 840);
  const plat::Point expected = ContactClientPoint(moved);
  const LiveContact& latest = LiveContacts.slots[LiveContacts.latest];
  EXPECT_EQ(latest.id, 5u);
  EXPECT_EQ(latest.x, expected.x);
  EXPECT_EQ(latest.y, expected.y);
  EXPECT_TRUE(latest.sized);
  EXPECT_EQ(latest.cx, 2);  // 11 quarter pixels
  EXPECT_EQ(latest.cy, 10);
  // Ids 5 and 7 both went down and neither was lifted.
  EXPECT_EQ(LiveContacts.downNow, 2u);
  EXPECT_EQ(PaintLatency.waitingPackets, 2u);
  // Ages count back from the paint: 5000 - 1000 for the oldest packet, 5000 - 2000 for the newest.
  const PaintShown shown = NotePaint(5000);
  EXPECT_EQ(shown.oldestUs, 4000u);
  EXPECT_EQ(shown.newestUs, 3000u);
}

TEST_F(LiveDrainTest, WithTheLiveViewOnTheDefaultDrainsLeaveThePacketsQueued) {
  LiveContactsOn.store(1);
  QueueSample();
  plat::DebugCaptureBegin();
  DrawRawTouches({Canvas, nullptr});
  DiscardPackets();
  EXPECT_EQ(plat::DebugCaptureEnd(), "");
  EXPECT_EQ(PacketQueue.count.load(), 2u);
}

TEST_F(LiveDrainTest, TheReaderWakesTheViewWithOneWaitingMessage) {
  WakeLiveView();  // off: nothing
  EXPECT_TRUE(TakePosted().empty());

  LiveContactsOn.store(1);
  std::thread reader([] {
    for (int i = 0; i < 1000; ++i) WakeLiveView();
  });
  reader.join();
  EXPECT_EQ(TakePosted(), std::vector<std::uint32_t>{WM_APP_LIVE_CONTACTS});
  WakeLiveView();  // not taken yet: still folded into the first
  EXPECT_TRUE(TakePosted().empty());
  // Marks the wake as taken, which lets the next call post again.
  TakeLiveWake();
  WakeLiveView();
  EXPECT_EQ(TakePosted(), std::vector<std::uint32_t>{WM_APP_LIVE_CONTACTS});
}

}  // namespace
