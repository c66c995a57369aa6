// The live view's side of the raw-touch path: the drain dumps and checks exactly as
// DrawRawTouches does, while the default drains leave the queue to it; the reader's
// wake-up is coalesced to one waiting message.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/app_messages.h"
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

using testing_support::Touch;

class LiveDrainTest : public touch_test::TouchWindowTest {
 protected:
  static void SetUpTestSuite() { OpenWindowSystem(plat::DefWindowProc, u"LiveDrainTest"); }
  void SetUp() override {
    TouchWindowTest::SetUp();
    settings.ContactsMin = 12;
    settings.ContactsMax = 80;
    settings.ShowIDWarning = 1;
    settings.ShowContactsWarning = 1;
    settings.RawOffsetY = -15;
    // Takes out what the set-up posted, so that a test sees only the messages it caused itself.
    TakePosted();
  }

  // The first packet holds id 5 twice, for the duplicate check, and the second has a contact width
  // of 11, below the ContactsMin of 12. The last argument is the time the packet was read, from
  // which a paint works out its age.
  void QueueSample() {
    testing_support::QueuePoints(
        viewer.packets,
        {Touch(5).At(400, 800).Flags(kTouchFlagDown).Contact(40, 40),
         Touch(7).At(800, 800).Flags(kTouchFlagDown), Touch(5).At(1200, 800)},
        1000);
    testing_support::QueuePoints(
        viewer.packets, {Touch(5).At(440, 840).Flags(kTouchFlagMove).Contact(11, 40)}, 2000);
  }
  DrainFindings DrainLive() {
    return DrainLiveContacts(Scope(),
                             LiveDrainTarget{viewer.live, viewer.latency, nullptr, nullptr});
  }
  DrainFindings DrainDefault() {
    return DrawRawTouches(Scope(), RawTouchOutput{render.canvas, nullptr, nullptr});
  }
  // The posted messages waiting, without painting.
  std::vector<std::uint32_t> TakePosted() {
    std::vector<std::uint32_t> posted;
    // GetMessage blocks on an empty queue, so the marker gives the loop a certain end. Messages
    // posted earlier come out ahead of it, and it is not returned itself.
    plat::PostMessage(viewer.windows.main, plat::kWmApp + 0x3FFF, 0, 0);  // the end marker
    // With nothing left to repaint, GetMessage does not hand out a paint message among the posted
    // ones.
    plat::ValidateWindow(viewer.windows.main);
    plat::Msg msg{};
    while (plat::GetMessage(&msg, 0, 0, 0) > 0 && msg.message != plat::kWmApp + 0x3FFF)
      posted.push_back(msg.message);
    return posted;
  }
};

// The default drain has to run first, while the live view is still off; once that is on, it would
// leave the packets in the queue. Each run gets its own sample because a drain empties the queue.
TEST_F(LiveDrainTest, DumpsAndChecksExactlyAsTheDefaultDrain) {
  QueueSample();
  plat::DebugCaptureBegin();
  const DrainFindings byDefaultFound = DrainDefault();
  const std::string byDefault = plat::DebugCaptureEnd();
  // Taken before the second run, so that the messages of the two drains are not mixed.
  const std::vector<std::uint32_t> defaultPosted = TakePosted();

  viewer.wake.TurnOn(viewer.windows.main);
  QueueSample();
  plat::DebugCaptureBegin();
  const DrainFindings liveFound = DrainLive();
  const std::string live = plat::DebugCaptureEnd();

  EXPECT_EQ(liveFound.packets, 2u);
  // Makes sure the dump has contents, as two empty outputs would also compare equal.
  EXPECT_NE(byDefault.find("TP[3 of 3]"), std::string::npos);
  EXPECT_EQ(live, byDefault);
  EXPECT_TRUE(byDefaultFound.duplicateId);
  EXPECT_TRUE(liveFound.duplicateId);
  EXPECT_EQ(liveFound.sizeWarning, byDefaultFound.sizeWarning);
  EXPECT_EQ(TakePosted(), defaultPosted);
  EXPECT_EQ(defaultPosted, std::vector<std::uint32_t>{WM_APP_CONTACTS_WARNING});
  EXPECT_TRUE(viewer.live.sizeCheckFailed);
  EXPECT_TRUE(viewer.live.duplicateIdFailed);
  EXPECT_EQ(viewer.packets.Count(), 0u);
}

TEST_F(LiveDrainTest, ContactsLandWhereTheMarksWouldAndPacketsWaitForThePaint) {
  viewer.wake.TurnOn(viewer.windows.main);
  QueueSample();
  DrainLive();
  const TouchPoint moved = Touch(5).At(440, 840);
  // The expected place comes from the mapping used for the marks, with the settings of this test,
  // so the vertical offset of -15 is included.
  const plat::Point expected = ContactClientPoint(settings, viewer.windows.main, moved);
  const LiveContact& latest = viewer.live.slots[viewer.live.latest];
  EXPECT_EQ(latest.id, 5u);
  EXPECT_EQ(latest.x, expected.x);
  EXPECT_EQ(latest.y, expected.y);
  EXPECT_TRUE(latest.sized);
  // 11 / 4 is 2.75 and the fraction is dropped; the height of 40 gives exactly 10.
  EXPECT_EQ(latest.cx, 2);  // 11 quarter pixels
  EXPECT_EQ(latest.cy, 10);
  // Ids 5 and 7: the second record of id 5 in the same packet does not count as another contact.
  EXPECT_EQ(viewer.live.downNow, 2u);
  EXPECT_EQ(viewer.latency.waitingPackets, 2u);
  // The packets were read at 1000 and 2000 us, so a paint at 5000 us finds them 4000 and 3000 us
  // old.
  const PaintShown shown = NotePaint(viewer.latency, 5000);
  EXPECT_EQ(shown.oldestUs, 4000u);
  EXPECT_EQ(shown.newestUs, 3000u);
}

TEST_F(LiveDrainTest, WithTheLiveViewOnTheDefaultDrainsLeaveThePacketsQueued) {
  viewer.wake.TurnOn(viewer.windows.main);
  QueueSample();
  plat::DebugCaptureBegin();
  DrainDefault();
  // Discarding also goes by the wake: while the live view is on, it must not throw away packets
  // that the view has yet to drain.
  DiscardPackets(viewer.packets, viewer.wake);
  EXPECT_EQ(plat::DebugCaptureEnd(), "");
  EXPECT_EQ(viewer.packets.Count(), 2u);
}

TEST_F(LiveDrainTest, TheReaderWakesTheViewWithOneWaitingMessage) {
  LiveWake& wake = viewer.wake;
  wake.Wake();  // off: nothing
  EXPECT_TRUE(TakePosted().empty());

  wake.TurnOn(viewer.windows.main);
  std::thread reader([&wake] {
    for (int i = 0; i < 1000; ++i) wake.Wake();
  });
  // Joined before the messages are counted, so all 1000 wakes are over by then.
  reader.join();
  EXPECT_EQ(TakePosted(), std::vector<std::uint32_t>{WM_APP_LIVE_CONTACTS});
  wake.Wake();  // not taken yet: still folded into the first
  EXPECT_TRUE(TakePosted().empty());
  // Removing the message from the window's queue is not enough to allow another one; only Take
  // lets the next Wake post again. A handler that left it out would get no further wake-ups.
  wake.Take();
  wake.Wake();
  EXPECT_EQ(TakePosted(), std::vector<std::uint32_t>{WM_APP_LIVE_CONTACTS});
}

}  // namespace
