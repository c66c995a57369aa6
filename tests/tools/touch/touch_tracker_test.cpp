// The per-slot tracking of orvalis-touch: what each evdev frame becomes.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/touch/frame_tracker.h"
#include "tools/touch/nearest_match.h"

namespace touchtool {
namespace {

// Keeps its own copy of each frame, so a test can compare frames long after the tracker has gone
// on to later ones. SendFrame and SendBytes always succeed, so these tests see only the path on
// which the sink takes each message.
class RecordingSink : public TouchSink {
 public:
  bool SendFrame(const TouchPoint* points, std::uint32_t count, std::string*) override {
    frames.emplace_back(points, points + count);
    return true;
  }
  bool SendBytes(std::uint32_t, std::string*) override { return true; }
  void Warn(const std::string& text) override { warnings.push_back(text); }
  std::vector<std::vector<TouchPoint>> frames;
  std::vector<std::string> warnings;
};

// The leading true is what makes an axis count as declared; the tests assign a default AxisRange{}
// to take an axis away again.
AxisRange Range(std::int32_t minimum, std::int32_t maximum) {
  return AxisRange{true, minimum, maximum, 0};
}

// A protocol B panel whose axes match an 800x480 screen: a device unit is a pixel.
DeviceInfo SlotPanel() {
  // With 800 by 480 units on an 800x480 screen, the only scaling left is the factor 4 for quarter
  // pixels: a device value of 100 is expected as 400.
  DeviceInfo d;
  d.name = "panel";
  d.source = 0x12340056;
  d.axes[ABS_X] = d.axes[ABS_MT_POSITION_X] = Range(0, 799);
  d.axes[ABS_Y] = d.axes[ABS_MT_POSITION_Y] = Range(0, 479);
  d.axes[ABS_MT_SLOT] = Range(0, 9);
  d.axes[ABS_MT_TRACKING_ID] = Range(0, 65535);
  d.touchKey = true;
  return d;
}

// Tests build a tracker with Make, feed it events with Abs and Ev, and close a frame with Report;
// what the tracker then sends is found in sink_. Make has to come first, since tracker_ is null
// until then.
class TrackerTest : public ::testing::Test {
 protected:
  // Replaces the tracker but leaves sink_ as it is, so a test that calls this more than once must
  // clear the recorded frames itself.
  void Make(const DeviceInfo& device, ScreenSize screen = {}) {
    tracker_ = std::make_unique<FrameTracker>(device, screen, &sink_);
  }
  void Abs(int code, int value) { Ev(EV_ABS, code, value); }
  // ASSERT_TRUE returns from this helper only, not from the test that called it: after a failed
  // Feed the test is marked failed but still runs on.
  void Ev(int type, int code, int value) {
    std::string error;
    ASSERT_TRUE(tracker_->Feed(static_cast<std::uint16_t>(type), static_cast<std::uint16_t>(code),
                               value, time_, &error));
  }
  void Report(int value = 0) { Ev(EV_SYN, SYN_REPORT, value); }
  void Finish() {
    std::string error;
    ASSERT_TRUE(tracker_->Finish(time_, &error));
  }
  // Needs at least one recorded frame, because back() on an empty vector is undefined. The
  // reference holds only until the next frame is recorded, which may move the vector's elements.
  const std::vector<TouchPoint>& Last() { return sink_.frames.back(); }

  // Declared before tracker_ and so destroyed after it: the tracker is given a pointer to this
  // sink.
  RecordingSink sink_;
  std::unique_ptr<FrameTracker> tracker_;
  // Passed with each event and to Finish. It stands still unless a test sets it, so frames share
  // one time where the time does not matter.
  std::uint32_t time_ = 1000;
};

TEST_F(TrackerTest, ContactGoesDownMovesAndLiftsInScreenQuarterPixels) {
  Make(SlotPanel());
  EXPECT_EQ(tracker_->mode(), FrameTracker::Mode::kSlots);
  Abs(ABS_MT_TRACKING_ID, 7);  // no ABS_MT_SLOT first: slot 0 is implied
  Abs(ABS_MT_POSITION_X, 100);
  Abs(ABS_MT_POSITION_Y, 200);
  Ev(EV_KEY, BTN_TOUCH, 1);
  Report();
  time_ = 1016;
  Abs(ABS_MT_POSITION_X, 101);
  Ev(EV_KEY, BTN_TOUCH, 2);  // auto-repeat of the key: the touch goes on
  Report(1);                 // some drivers send SYN_REPORT with value 1
  time_ = 1032;
  Abs(ABS_MT_TRACKING_ID, -1);
  Ev(EV_KEY, BTN_TOUCH, 0);
  Report();

  ASSERT_EQ(sink_.frames.size(), 3u);
  const TouchPoint& down = sink_.frames[0].at(0);
  EXPECT_EQ(down.x, 400);
  EXPECT_EQ(down.y, 800);
  EXPECT_EQ(down.dwID, 7u);
  EXPECT_EQ(down.dwFlags, kTouchFlagDown);
  EXPECT_EQ(down.hSource, 0x12340056u);
  EXPECT_EQ(down.dwMask, 0u);  // the panel reports no contact size
  EXPECT_EQ(down.dwTime, 1000u);
  EXPECT_EQ(sink_.frames[1].at(0).dwFlags, kTouchFlagMove);
  EXPECT_EQ(sink_.frames[1].at(0).x, 404);
  EXPECT_EQ(sink_.frames[1].at(0).dwTime, 1016u);
  ASSERT_EQ(sink_.frames[2].size(), 1u);
  EXPECT_EQ(sink_.frames[2][0].dwFlags, kTouchFlagUp);
  // A lift brings no position and its tracking value is -1, so the tracker has to remember both: x
  // stays at 101 * 4 = 404 and the identifier stays 7.
  EXPECT_EQ(sink_.frames[2][0].x, 404);
  EXPECT_EQ(sink_.frames[2][0].dwID, 7u);
}

TEST_F(TrackerTest, NewContactKeepsTheValuesItsSlotCarriesOver) {
  Make(SlotPanel());
  Abs(ABS_MT_TRACKING_ID, 3);
  Abs(ABS_MT_POSITION_X, 50);
  Abs(ABS_MT_POSITION_Y, 60);
  Report();
  Abs(ABS_MT_TRACKING_ID, -1);
  Report();
  // The kernel drops a value equal to the slot's last one: only X comes.
  Abs(ABS_MT_TRACKING_ID, 4);
  Abs(ABS_MT_POSITION_X, 70);
  Report();
  ASSERT_EQ(sink_.frames.size(), 3u);
  EXPECT_EQ(Last().at(0).dwID, 4u);
  EXPECT_EQ(Last()[0].dwFlags, kTouchFlagDown);
  EXPECT_EQ(Last()[0].x, 280);
  // The slot's y of 60 outlives contact 3 and gives 60 * 4 = 240 for contact 4. If a lift reset
  // the slot's axes, the new contact would land at y 0.
  EXPECT_EQ(Last()[0].y, 240);
}

TEST_F(TrackerTest, EveryFrameListsAllContactsInSlotOrder) {
  Make(SlotPanel());
  // Slot 2 is filled before slot 0 on purpose: the frame must still list identifier 10 ahead of
  // 20, so the order comes from the slot numbers and not from the order of arrival.
  Abs(ABS_MT_SLOT, 2);
  Abs(ABS_MT_TRACKING_ID, 20);
  Abs(ABS_MT_POSITION_X, 10);
  Abs(ABS_MT_SLOT, 0);
  Abs(ABS_MT_TRACKING_ID, 10);
  Report();
  Abs(ABS_MT_SLOT, 2);
  Abs(ABS_MT_POSITION_X, 11);  // only slot 2 moves
  Report();
  // No ABS_MT_SLOT is needed here, because the selected slot lasts across reports. Slot 2 is still
  // current, so this lifts identifier 20 and leaves 10 down.
  Abs(ABS_MT_TRACKING_ID, -1);
  Report();
  ASSERT_EQ(sink_.frames.size(), 3u);
  ASSERT_EQ(sink_.frames[0].size(), 2u);
  EXPECT_EQ(sink_.frames[0][0].dwID, 10u);
  EXPECT_EQ(sink_.frames[0][1].dwID, 20u);
  ASSERT_EQ(sink_.frames[1].size(), 2u);
  // Slot 0 got no event in this report, yet it is listed as a move: a frame carries the full set
  // of contacts, not just the ones that changed.
  EXPECT_EQ(sink_.frames[1][0].dwFlags, kTouchFlagMove);
  EXPECT_EQ(sink_.frames[1][1].x, 44);
  ASSERT_EQ(sink_.frames[2].size(), 2u);
  EXPECT_EQ(sink_.frames[2][0].dwFlags, kTouchFlagMove);
  EXPECT_EQ(sink_.frames[2][1].dwFlags, kTouchFlagUp);
}

// Every report in which a contact is down or lifts makes exactly one message, changed or
// not, so that OrvalisView sees the device's report rate; a report without contacts
// makes none. One stream per kind of device.
TEST_F(TrackerTest, EveryReportWithAContactMakesOneMessage) {
  DeviceInfo reports = SlotPanel();
  // Without slots and tracking identifiers, but with the multi-touch position axes kept, the
  // device is taken as protocol A.
  reports.axes[ABS_MT_SLOT] = AxisRange{};
  reports.axes[ABS_MT_TRACKING_ID] = AxisRange{};
  DeviceInfo single;
  single.axes[ABS_X] = Range(0, 799);
  single.axes[ABS_Y] = Range(0, 479);
  single.touchKey = true;
  struct Case {
    const char* kind;
    DeviceInfo device;
    std::function<void()> down, up;  // a contact at x 10 goes down; it lifts
  };
  // The lambdas reach tracker_ through the fixture when they are called, not when the table is
  // built, so they act on whichever tracker the loop has just made.
  const Case cases[] = {
      {"slots", SlotPanel(),
       [&] {
         Abs(ABS_MT_TRACKING_ID, 1);
         Abs(ABS_MT_POSITION_X, 10);
       },
       [&] { Abs(ABS_MT_TRACKING_ID, -1); }},
      // Protocol A lists its contacts in every report; a report that lists none and
      // releases none leaves them as they were.
      {"reports", reports,
       [&] {
         Abs(ABS_MT_POSITION_X, 10);
         Ev(EV_SYN, SYN_MT_REPORT, 0);
       },
       [&] { Ev(EV_KEY, BTN_TOUCH, 0); }},
      {"single touch", single,
       [&] {
         Ev(EV_KEY, BTN_TOUCH, 1);
         Abs(ABS_X, 10);
       },
       [&] { Ev(EV_KEY, BTN_TOUCH, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The sink is shared by all three devices; frames left from the one before would spoil the
    // count of five below.
    sink_.frames.clear();
    Make(c.device);
    Report();  // nothing down
    // A timestamp is an event like others, but with no contact down it must not be enough to make
    // a message.
    Ev(EV_MSC, MSC_TIMESTAMP, 5000);
    Report();
    c.down();
    Report();
    Ev(EV_MSC, MSC_TIMESTAMP, 6000);
    Report();  // down, and nothing about it changed
    Abs(ABS_MT_PRESSURE, 30);
    Abs(ABS_PRESSURE, 30);
    Report();  // only an axis that a TouchPoint does not carry changed
    // True for protocol A alone: the slot device declares ABS_MT_SLOT, and the single-touch one
    // lacks ABS_MT_POSITION_X.
    if (c.device.Declares(ABS_MT_POSITION_X) && !c.device.Declares(ABS_MT_SLOT)) c.down();
    Report();  // protocol A: the contact listed again, unchanged
    c.up();
    Report();
    Report();  // nothing down again
    Ev(EV_MSC, MSC_TIMESTAMP, 7000);
    Report();
    // Of the nine reports, the first two and the last two have no contact. The five between them
    // give one down, three moves and one up.
    ASSERT_EQ(sink_.frames.size(), 5u);
    const std::uint32_t flags[] = {kTouchFlagDown, kTouchFlagMove, kTouchFlagMove, kTouchFlagMove,
                                   kTouchFlagUp};
    for (std::size_t i = 0; i < sink_.frames.size(); ++i) {
      ASSERT_EQ(sink_.frames[i].size(), 1u) << "message " << i;
      EXPECT_EQ(sink_.frames[i][0].dwFlags, flags[i]) << "message " << i;
      EXPECT_EQ(sink_.frames[i][0].x, 40) << "message " << i;
      // The protocol A and single-touch streams bring no identifier, so here the tracker must keep
      // the one it gave the contact from down to up.
      EXPECT_EQ(sink_.frames[i][0].dwID, sink_.frames[0][0].dwID) << "message " << i;
    }
  }
}

TEST_F(TrackerTest, ClampsToDeclaredRangesAndIgnoresUndeclaredAxes) {
  Make(SlotPanel());
  Abs(ABS_MT_TRACKING_ID, 1);
  Abs(ABS_MT_POSITION_X, 5000);
  Abs(ABS_MT_POSITION_Y, -30);
  Abs(ABS_MT_TOUCH_MAJOR, 40);  // not declared: no size, no mask
  Abs(0x1d, 9);                 // an axis without a name, undeclared
  Report();
  ASSERT_EQ(sink_.frames.size(), 1u);
  // 5000 is cut to the axis maximum of 799 before scaling, giving 3196, and -30 is raised to 0, so
  // a contact cannot land off the screen.
  EXPECT_EQ(Last()[0].x, 799 * 4);
  EXPECT_EQ(Last()[0].y, 0);
  EXPECT_EQ(Last()[0].dwMask, 0u);
  EXPECT_EQ(Last()[0].cxContact, 0u);
}

TEST_F(TrackerTest, ScalesPositionsAndSizesToTheScreen) {
  DeviceInfo d = SlotPanel();
  // Positions 0 to 9599 are 9600 steps, so the scale divides by the count of values and not by the
  // maximum.
  d.axes[ABS_MT_POSITION_X] = Range(0, 9599);
  d.axes[ABS_MT_POSITION_Y] = Range(0, 7199);
  d.axes[ABS_MT_TOUCH_MAJOR] = Range(0, 9600);
  d.axes[ABS_MT_TOUCH_MINOR] = Range(0, 7200);
  Make(d, ScreenSize{1920, 1080});
  Abs(ABS_MT_TRACKING_ID, 1);
  Abs(ABS_MT_POSITION_X, 4800);
  Abs(ABS_MT_POSITION_Y, 7199);
  Abs(ABS_MT_TOUCH_MAJOR, 120);
  Abs(ABS_MT_TOUCH_MINOR, 80);
  Report();
  ASSERT_EQ(sink_.frames.size(), 1u);
  EXPECT_EQ(Last()[0].x, 1920 * 4 / 2);
  // The division drops the fraction: 7199 * 4320 / 7200 is 4319.4, expected as 4319. The last
  // device row thus stays inside the screen's 4320 quarter pixels.
  EXPECT_EQ(Last()[0].y, 7199 * 1080 * 4 / 7200);
  EXPECT_EQ(Last()[0].dwMask, kTouchMaskContact);
  EXPECT_EQ(Last()[0].cxContact, 120u * 1920 * 4 / 9600);
  EXPECT_EQ(Last()[0].cyContact, 80u * 1080 * 4 / 7200);
}

TEST_F(TrackerTest, WidthAxesGiveTheSizeWhenTouchAxesAreMissing) {
  DeviceInfo d = SlotPanel();
  d.axes[ABS_MT_WIDTH_MAJOR] = Range(0, 100);
  Make(d);
  Abs(ABS_MT_TRACKING_ID, 1);
  Abs(ABS_MT_WIDTH_MAJOR, 150);  // beyond its range: 100
  Report();
  EXPECT_EQ(Last()[0].dwMask, kTouchMaskContact);
  // The value is first cut from 150 to 100 and then multiplied by 4.
  EXPECT_EQ(Last()[0].cxContact, 400u);
  EXPECT_EQ(Last()[0].cyContact, 400u);  // no minor axis: round contact
}

TEST_F(TrackerTest, IdentifierChangeInASlotLiftsTheOldContact) {
  Make(SlotPanel());
  Abs(ABS_MT_TRACKING_ID, 1);
  Abs(ABS_MT_POSITION_X, 10);
  Report();
  Abs(ABS_MT_TRACKING_ID, 2);  // no -1 in between
  Abs(ABS_MT_POSITION_X, 300);
  Report();
  // One slot can give two entries in a frame. The up for identifier 1 comes before the down for 2,
  // and the new x of 300 must not leak into the old contact's last position.
  ASSERT_EQ(Last().size(), 2u);
  EXPECT_EQ(Last()[0].dwID, 1u);
  EXPECT_EQ(Last()[0].dwFlags, kTouchFlagUp);
  EXPECT_EQ(Last()[0].x, 40);  // where it was last seen
  EXPECT_EQ(Last()[1].dwID, 2u);
  EXPECT_EQ(Last()[1].dwFlags, kTouchFlagDown);
}

TEST_F(TrackerTest, ContactWithinOneFrameIsSentAsDownAndUp) {
  Make(SlotPanel());
  Abs(ABS_MT_TRACKING_ID, 9);
  Abs(ABS_MT_POSITION_X, 10);
  Abs(ABS_MT_TRACKING_ID, -1);
  Report();
  ASSERT_EQ(sink_.frames.size(), 1u);
  ASSERT_EQ(Last().size(), 1u);
  // Both flags go into a single entry. Judged only by the slot's state at the report, which is
  // empty again, the short touch would vanish without a trace.
  EXPECT_EQ(Last()[0].dwFlags, kTouchFlagDown | kTouchFlagUp);
}

TEST_F(TrackerTest, SynDroppedDropsThePartialFrame) {
  Make(SlotPanel());
  Abs(ABS_MT_TRACKING_ID, 1);
  Report();
  Ev(EV_SYN, SYN_DROPPED, 0);
  Abs(ABS_MT_POSITION_X, 500);
  Report();  // ends the dropped part: no message
  Abs(ABS_MT_POSITION_Y, 5);
  Report();
  ASSERT_EQ(sink_.frames.size(), 2u);
  // The 500 came between SYN_DROPPED and the report that ends the dropped part, so it is thrown
  // away and x is still 0. The contact itself survives, and the next report sends it with y 5 * 4
  // = 20.
  EXPECT_EQ(Last()[0].x, 0);
  EXPECT_EQ(Last()[0].y, 20);
}

TEST_F(TrackerTest, EndOfSourceLiftsWhatIsStillDown) {
  Make(SlotPanel());
  Abs(ABS_MT_TRACKING_ID, 1);
  Abs(ABS_MT_SLOT, 1);
  Abs(ABS_MT_TRACKING_ID, 2);
  Report();
  // No report comes before this: Finish itself sends one frame that lifts both contacts, so a
  // source that ends abruptly leaves none of them down at the receiver.
  Finish();
  ASSERT_EQ(sink_.frames.size(), 2u);
  ASSERT_EQ(Last().size(), 2u);
  EXPECT_EQ(Last()[0].dwFlags, kTouchFlagUp);
  EXPECT_EQ(Last()[1].dwFlags, kTouchFlagUp);
  Finish();  // nothing left
  EXPECT_EQ(sink_.frames.size(), 2u);
}

TEST_F(TrackerTest, MoreThanSixteenContactsSendsTheFirstSixteenAndWarnsOnce) {
  DeviceInfo d = SlotPanel();
  d.axes[ABS_MT_SLOT] = Range(0, 19);
  Make(d);
  for (int s = 0; s < 20; ++s) {
    Abs(ABS_MT_SLOT, s);
    Abs(ABS_MT_TRACKING_ID, 100 + s);
  }
  Report();
  // The current slot is still 19, whose contact is past the sixteen that fit. The report makes a
  // message all the same, and a second report with 20 contacts must not warn again.
  Abs(ABS_MT_POSITION_X, 1);
  Report();
  ASSERT_EQ(sink_.frames.size(), 2u);
  EXPECT_EQ(sink_.frames[0].size(), 16u);
  // Slots 0 to 15 are kept, so the last entry is identifier 100 + 15.
  EXPECT_EQ(sink_.frames[0][15].dwID, 115u);
  ASSERT_EQ(sink_.warnings.size(), 1u);
  EXPECT_NE(sink_.warnings[0].find("20 contacts"), std::string::npos);
}

TEST_F(TrackerTest, SlotsBeyondTheDeclaredOnesAreIgnored) {
  Make(SlotPanel());
  // The declared slots are 0 to 9, so 10 is the first one outside. The identifier that follows
  // must be dropped, not put into the slot selected before; otherwise the first report would make
  // a message too.
  Abs(ABS_MT_SLOT, 10);
  Abs(ABS_MT_TRACKING_ID, 1);
  Report();
  Abs(ABS_MT_SLOT, 1);
  Abs(ABS_MT_TRACKING_ID, 2);
  Report();
  ASSERT_EQ(sink_.frames.size(), 1u);
  EXPECT_EQ(Last()[0].dwID, 2u);
}

// Protocol A: contacts without identifiers, one SYN_MT_REPORT each.
TEST_F(TrackerTest, UnnamedContactsGetIdentifiersByNearestNeighbour) {
  DeviceInfo d = SlotPanel();
  d.axes[ABS_MT_SLOT] = AxisRange{};
  d.axes[ABS_MT_TRACKING_ID] = AxisRange{};
  Make(d);
  EXPECT_EQ(tracker_->mode(), FrameTracker::Mode::kUnnamedContacts);
  // In protocol A the SYN_MT_REPORT closes one contact, so the position must be sent before it.
  auto contact = [&](int x, int y) {
    Abs(ABS_MT_POSITION_X, x);
    Abs(ABS_MT_POSITION_Y, y);
    Ev(EV_SYN, SYN_MT_REPORT, 0);
  };
  contact(100, 100);
  Report();
  contact(500, 400);  // a second finger, reported first
  contact(102, 101);
  Report();
  contact(498, 398);
  Report();  // the first finger went
  // The key is what releases the last finger. An empty report alone would leave it down.
  Ev(EV_KEY, BTN_TOUCH, 0);
  Report();  // no contacts at all
  ASSERT_EQ(sink_.frames.size(), 4u);
  const std::uint32_t first = sink_.frames[0].at(0).dwID;
  ASSERT_EQ(sink_.frames[1].size(), 2u);
  EXPECT_EQ(sink_.frames[1][0].dwFlags, kTouchFlagDown);
  const std::uint32_t second = sink_.frames[1][0].dwID;
  EXPECT_NE(second, first);
  // (102, 101) is a step away from the old (100, 100) while (500, 400) is far off, so the first
  // finger keeps its identifier although it is now second in the list.
  EXPECT_EQ(sink_.frames[1][1].dwID, first);
  EXPECT_EQ(sink_.frames[1][1].dwFlags, kTouchFlagMove);
  ASSERT_EQ(sink_.frames[2].size(), 2u);
  EXPECT_EQ(sink_.frames[2][0].dwID, second);
  EXPECT_EQ(sink_.frames[2][0].dwFlags, kTouchFlagMove);
  // Lifted contacts follow those still down, so the first finger moves to the end of the frame.
  EXPECT_EQ(sink_.frames[2][1].dwID, first);
  EXPECT_EQ(sink_.frames[2][1].dwFlags, kTouchFlagUp);
  ASSERT_EQ(sink_.frames[3].size(), 1u);
  EXPECT_EQ(sink_.frames[3][0].dwID, second);
  EXPECT_EQ(sink_.frames[3][0].dwFlags, kTouchFlagUp);
}

TEST_F(TrackerTest, SingleTouchDevicesUseTheTouchKey) {
  DeviceInfo d;
  d.axes[ABS_X] = Range(0, 799);
  d.axes[ABS_Y] = Range(0, 479);
  d.touchKey = true;
  Make(d);
  EXPECT_EQ(tracker_->mode(), FrameTracker::Mode::kSingleTouch);
  Ev(EV_KEY, BTN_TOUCH, 1);
  Abs(ABS_X, 10);
  Report();
  Abs(ABS_X, 11);
  Report();
  Ev(EV_KEY, BTN_TOUCH, 0);
  Report();
  // The second touch brings no ABS_X and still goes down. Its identifier must differ from the
  // first touch's, or a receiver could take the two for one contact.
  Ev(EV_KEY, BTN_TOUCH, 1);
  Report();
  ASSERT_EQ(sink_.frames.size(), 4u);
  EXPECT_EQ(sink_.frames[0][0].dwFlags, kTouchFlagDown);
  EXPECT_EQ(sink_.frames[1][0].dwFlags, kTouchFlagMove);
  EXPECT_EQ(sink_.frames[1][0].x, 44);
  EXPECT_EQ(sink_.frames[2][0].dwFlags, kTouchFlagUp);
  EXPECT_EQ(sink_.frames[3][0].dwFlags, kTouchFlagDown);
  EXPECT_NE(sink_.frames[3][0].dwID, sink_.frames[0][0].dwID);
}

TEST(NearestMatch, ClosestPairsWinAndNewContactsStayUnmatched) {
  std::vector<int> match;
  // Previous contacts come first, current ones second. The result has one entry for each current
  // contact: the index of its previous contact, or -1. (98, 1) lies near previous 1 and (1, 1)
  // near previous 0, which leaves (500, 500) as new.
  MatchNearest({{0, 0}, {100, 0}}, {{98, 1}, {500, 500}, {1, 1}}, &match);
  EXPECT_EQ(match, (std::vector<int>{1, -1, 0}));
  // The closer of two current contacts takes the previous one.
  MatchNearest({{0, 0}}, {{10, 0}, {3, 0}}, &match);
  // At distance 3 the second contact beats the first at distance 10, so pairs are taken by
  // distance and not in list order.
  EXPECT_EQ(match, (std::vector<int>{-1, 0}));
  MatchNearest({}, {{1, 1}}, &match);
  EXPECT_EQ(match, (std::vector<int>{-1}));
}

TEST(FrameTrackerSupports, NeedsPositionAxes) {
  DeviceInfo d;
  d.name = "keys";
  std::string error;
  EXPECT_FALSE(FrameTracker::Supports(d, &error));
  // The message quotes the device's name, so that a user with several input devices can tell which
  // one was refused.
  EXPECT_NE(error.find("\"keys\""), std::string::npos);
  EXPECT_TRUE(FrameTracker::Supports(SlotPanel(), &error));
}

}  // namespace
}  // namespace touchtool
