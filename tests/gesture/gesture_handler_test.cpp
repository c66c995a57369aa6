// Counting, session statistics and the statistics line.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/gesture/gesture_fixture.h"

namespace gesture_pipeline_test {
namespace {

using plat::kGidBegin;
using plat::kGidDirectManipulation;
using plat::kGidDoubleSelect;
using plat::kGidEnd;
using plat::kGidHold;
using plat::kGidPan;
using plat::kGidRotate;
using plat::kGidScroll;
using plat::kGidSelect;

// The expected statistics line without a newline; the debug output adds one and the readout does
// not. BeginFivePansTwoHoldsEnd spells the same wording out by hand, so a change of wording has to
// be made in both places.
std::string StatisticsLine(int rate, int count, int ms, int pan, int scroll, int dm, int hold,
                           int select, int dselect) {
  char line[300];
  std::snprintf(
      line, sizeof line,
      "Statistics: %d G/sec Count: %d in %dms  Pan: %d   Scroll: %d   Direct Manipulation: %d"
      "   Hold: %d   Select: %d   Double Select: %d",
      rate, count, ms, pan, scroll, dm, hold, select, dselect);
  return line;
}

using StatisticsTest = PipelineTest;

// BEGIN and END count in the running total of 9 but not in the session's 7. The session lasts 1700
// - 1000 = 700 ms, and 7 * 1000 / 700 gives 10 per second.
TEST_F(StatisticsTest, BeginFivePansTwoHoldsEnd) {
  Play({{kGidBegin, 1000},
        {kGidPan, 1100},
        {kGidPan, 1200},
        {kGidPan, 1300},
        {kGidPan, 1400},
        {kGidPan, 1500},
        {kGidHold, 1600},
        {kGidHold, 1650},
        {kGidEnd, 1700}});
  const std::string line =
      "Statistics: 10 G/sec Count: 7 in 700ms  Pan: 5   Scroll: 0   Direct Manipulation: 0   Hold: "
      "2   "
      "Select: 0   Double Select: 0";
  EXPECT_EQ(plat::DebugCaptured(), line + "\n") << "exactly one line";
  EXPECT_EQ(ReadoutText(), line);
  EXPECT_EQ(viewer.gestures.counters.total, 9u);
}

// Each case: the gesture messages with the tick count at which each is handled, and the
// statistics of the last END.
struct SessionCase {
  const char* what;
  std::vector<Step> steps;
  // Counts every message of the case, BEGIN, END and kinds without a column included. A second
  // BEGIN does not set it back.
  std::uint32_t total;
  std::string line;
};

// Each case runs as its own test with a fresh viewer from the fixture, so the totals start from
// zero.
class SessionTest : public PipelineTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionTest, GivesTheStatisticsOfTheLastSession) {
  const SessionCase& c = GetParam();
  Play(c.steps);
  EXPECT_EQ(viewer.gestures.counters.total, c.total);
  std::string captured = plat::DebugCaptured();
  // A case with two ENDs writes two lines, and the last one is wanted. Comparing from there to the
  // end of the capture also shows that nothing was written after it.
  std::size_t last = captured.rfind("Statistics: ");
  ASSERT_NE(last, std::string::npos) << captured;
  EXPECT_EQ(captured.substr(last), c.line + "\n");
}

// The rate is count * 1000 / ms, cut to a whole number: 3000 / 1500 is 2, but 3000 / 1600 is 1. A
// zero duration reports 99999 instead of dividing. ROTATE has no column, so the columns add up to
// 10 while the count is 11. After a second END the first one counts as a message: PAN, END and PAN
// make 3. The wrapped duration is 0x64 - 0xFFFFFF00 in unsigned 32-bit arithmetic, 100 + 256 = 356
// ms, and 1000 / 356 gives 2.
INSTANTIATE_TEST_SUITE_P(
    Sessions, SessionTest,
    ::testing::Values(
        SessionCase{"the counting example over 1.5 s",
                    {{kGidBegin, 0}, {kGidPan, 10}, {kGidPan, 20}, {kGidHold, 30}, {kGidEnd, 1500}},
                    5,
                    StatisticsLine(2, 3, 1500, 2, 0, 0, 1, 0, 0)},
        SessionCase{"the counting example over 1.6 s truncates",
                    {{kGidBegin, 0}, {kGidPan, 10}, {kGidPan, 20}, {kGidHold, 30}, {kGidEnd, 1600}},
                    5,
                    StatisticsLine(1, 3, 1600, 2, 0, 0, 1, 0, 0)},
        SessionCase{"begin then end",
                    {{kGidBegin, 50}, {kGidEnd, 60}},
                    2,
                    StatisticsLine(0, 0, 10, 0, 0, 0, 0, 0, 0)},
        SessionCase{"begin and end in the same millisecond",
                    {{kGidBegin, 50}, {kGidEnd, 50}},
                    2,
                    StatisticsLine(99999, 0, 0, 0, 0, 0, 0, 0, 0)},
        SessionCase{"every reported kind in its column",
                    {{kGidBegin, 0},
                     {kGidPan, 1},
                     {kGidScroll, 2},
                     {kGidScroll, 2},
                     {kGidDirectManipulation, 3},
                     {kGidDirectManipulation, 3},
                     {kGidDirectManipulation, 3},
                     {kGidHold, 4},
                     {kGidSelect, 5},
                     {kGidSelect, 5},
                     {kGidDoubleSelect, 6},
                     {kGidRotate, 7},
                     {kGidEnd, 1000}},
                    13,
                    StatisticsLine(11, 11, 1000, 1, 2, 3, 1, 2, 1)},
        SessionCase{"a second begin restarts the session",
                    {{kGidBegin, 100},
                     {kGidPan, 110},
                     {kGidPan, 120},
                     {kGidBegin, 500},
                     {kGidPan, 510},
                     {kGidEnd, 1500}},
                    6,
                    StatisticsLine(1, 1, 1000, 1, 0, 0, 0, 0, 0)},
        SessionCase{"an end before any begin counts from the start",
                    {{kGidPan, 1}, {kGidPan, 2}, {kGidScroll, 3}, {kGidEnd, 4242}},
                    4,
                    StatisticsLine(0, 3, 4242, 2, 1, 0, 0, 0, 0)},
        SessionCase{
            "an end after an end is measured from the last begin",
            {{kGidBegin, 0}, {kGidPan, 1}, {kGidEnd, 1000}, {kGidPan, 1500}, {kGidEnd, 2000}},
            5,
            StatisticsLine(1, 3, 2000, 2, 0, 0, 0, 0, 0)},
        SessionCase{"the duration wraps at 2^32",
                    {{kGidBegin, 0xFFFFFF00u}, {kGidPan, 0xFFFFFFF0u}, {kGidEnd, 0x00000064u}},
                    3,
                    StatisticsLine(2, 1, 356, 1, 0, 0, 0, 0, 0)}),
    [](const ::testing::TestParamInfo<SessionCase>& info) {
      // Test names may hold only letters, digits and underscores, so the index is used instead of
      // the description, which has spaces.
      return "case" + std::to_string(info.index);
    });

TEST_F(StatisticsTest, TheRateStaysRightPastFourMillionMessages) {
  // BEGIN is played on its own and fully handled, so that totalAtBegin is set before the total is
  // moved.
  Play({{kGidBegin, 0}});
  // As if 5,000,000 messages had arrived since the BEGIN: a 32-bit product would wrap.
  viewer.gestures.counters.total = viewer.gestures.session.totalAtBegin + 5000000u;
  // The END is not counted in its own session, which leaves exactly 5,000,000. Times 1000 that is
  // 5,000,000,000, above the 32-bit limit of 4,294,967,295; a wrapped product would report 705032
  // per second.
  Play({{kGidEnd, 1000}});
  EXPECT_EQ(viewer.gestures.session.gestureCount, 5000000u);
  EXPECT_EQ(viewer.gestures.session.gesturesPerSecond, 5000000u);
  EXPECT_NE(plat::DebugCaptured().find("Statistics: 5000000 G/sec Count: 5000000 in 1000ms"),
            std::string::npos);
}

TEST_F(StatisticsTest, IdentifiersAboveTwelveCountInTheTotalOnly) {
  // Slot 12 is the one an identifier clamped to twelve would raise, so it is checked again after
  // 13 and 0xFFFFFFFF have been sent. Both still count as messages: 4 in the total, 2 in the
  // session.
  viewer.gestures.counters.perId[12] = 0;
  Play({{kGidBegin, 0}, {13, 1}, {0xFFFFFFFFu, 2}, {kGidEnd, 1000}});
  EXPECT_EQ(viewer.gestures.counters.total, 4u);
  EXPECT_EQ(viewer.gestures.session.gestureCount, 2u);
  EXPECT_EQ(viewer.gestures.counters.perId[12], 0u);
  EXPECT_NE(ReadoutText().find("Count: 2 in 1000ms"), std::string::npos);
}

// An END closes the session's figures but not the counters: the total and the per-kind counts go
// on with the messages that follow.
TEST_F(StatisticsTest, MessagesAfterEndGoOnCounting) {
  Play({{kGidBegin, 0}, {kGidPan, 1}, {kGidEnd, 2}, {kGidPan, 3}, {kGidHold, 4}});
  EXPECT_EQ(viewer.gestures.counters.total, 5u);
  EXPECT_EQ(viewer.gestures.counters.perId[kGidPan], 2u);
  EXPECT_EQ(viewer.gestures.counters.perId[kGidHold], 1u);
  EXPECT_EQ(viewer.gestures.counters.perId[kGidEnd], 1u);
  // The statistics message reads the per-kind counts when it is handled.
  OnStatistics(viewer.gestures);
  // The rate, count and duration are still those fixed at the END: one PAN in 2 ms, 1000 / 2 =
  // 500. The columns are newer and include the PAN and HOLD that came after it.
  EXPECT_EQ(plat::DebugCaptured().substr(plat::DebugCaptured().rfind("Statistics: ")),
            StatisticsLine(500, 1, 2, 2, 0, 0, 1, 0, 0) + "\n");
}

// Sessions played back to back: each END is handled before the statistics message of the
// one before it.
TEST_F(StatisticsTest, BackToBackSessionsEachReportTheirOwnFigures) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> ids;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"two sessions",
       {kGidBegin, kGidPan, kGidEnd, kGidBegin, kGidHold, kGidHold, kGidSelect, kGidEnd},
       {StatisticsLine(99999, 1, 0, 1, 0, 0, 0, 0, 0),
        StatisticsLine(99999, 3, 0, 0, 0, 0, 2, 1, 0)}},
      {"three sessions",
       {kGidBegin, kGidPan, kGidEnd, kGidBegin, kGidScroll, kGidScroll, kGidEnd, kGidBegin,
        kGidEnd},
       {StatisticsLine(99999, 1, 0, 1, 0, 0, 0, 0, 0),
        StatisticsLine(99999, 2, 0, 0, 2, 0, 0, 0, 0),
        StatisticsLine(99999, 0, 0, 0, 0, 0, 0, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case with an empty capture, so the lines of the case before are not collected
    // again.
    plat::DebugCaptureBegin();
    // Delivers the whole list before anything is handled, unlike Play, which empties the queue
    // after each gesture. That puts later sessions ahead of the statistics messages. The tick
    // count stays 0 throughout, hence the zero durations and the rate of 99999.
    for (std::uint32_t id : c.ids)
      ASSERT_TRUE(plat::DeliverGesture(viewer.windows.main, Gesture(id)));
    Pump();
    std::vector<std::string> lines;
    const std::string captured = plat::DebugCaptured();
    // Collects each statistics line up to its newline. Searching on from one past the last match
    // moves to the next line, and comparing the whole list catches a missing, repeated or
    // misplaced one.
    for (std::size_t at = captured.find("Statistics: "); at != std::string::npos;
         at = captured.find("Statistics: ", at + 1))
      lines.push_back(captured.substr(at, captured.find('\n', at) - at));
    EXPECT_EQ(lines, c.lines);
  }
}

// Of the three sessions the first reports 1904, the second stays silent because the number is
// unchanged, and the third reports 1905, the whole count and not the one packet added.
TEST_F(StatisticsTest, EveryEndWritesTheWholeCountOfLostPacketsWhenItChanged) {
  viewer.packets.SetDropped(1904);
  Play({{kGidBegin, 0}, {kGidEnd, 1}});
  Play({{kGidBegin, 2}, {kGidEnd, 3}});
  viewer.packets.SetDropped(1905);
  Play({{kGidBegin, 4}, {kGidEnd, 5}});
  const std::string captured = plat::DebugCaptured();
  const std::string line = "TouchReader: 1904 raw touch packets dropped so far\n";
  EXPECT_NE(captured.find(line), std::string::npos) << captured;
  // The first and the last match being at the same place means that the line occurs once.
  EXPECT_EQ(captured.find(line), captured.rfind(line)) << "said once while it stays";
  EXPECT_NE(captured.find("TouchReader: 1905 raw touch packets dropped so far\n"),
            std::string::npos);
  viewer.packets.SetDropped(0);
}

TEST_F(StatisticsTest, ShowStatisticsOffWritesNothing) {
  settings.ShowStatistics = 0;
  Play({{kGidBegin, 0}, {kGidPan, 1}, {kGidEnd, 2}});
  // Set after the session, because its messages write to the readout themselves.
  SetReadoutText(u"kept");
  // The window procedure does not pass the message on while ShowStatistics is off, so the direct
  // call checks that OnStatistics obeys the setting by itself.
  OnStatistics(viewer.gestures);
  EXPECT_EQ(plat::DebugCaptured().find("Statistics"), std::string::npos);
  EXPECT_EQ(ReadoutText(), "kept");
  EXPECT_EQ(viewer.gestures.session.gestureCount, 1u) << "the session itself is still measured";
}

TEST_F(StatisticsTest, ShowDataOffKeepsTheReadoutText) {
  settings.ShowData = 0;
  // Mode 1 drains the raw packets, which is what raises the duplicate warning here. The warning
  // and the statistics must both reach the debug output while the readout stays as it was.
  settings.DisplayMode = 1;
  SetReadoutText(u"kept");
  QueueDuplicateIds();
  Play({{kGidBegin, 0}, {kGidPan, 1}, {kGidEnd, 2}});
  EXPECT_NE(plat::DebugCaptured().find("Statistics: 500 G/sec Count: 1 in 2ms"), std::string::npos);
  EXPECT_NE(plat::DebugCaptured().find("\nWarning, Duplicate dwID found!"), std::string::npos);
  EXPECT_EQ(ReadoutText(), "kept");
  // The gesture is not stored either, so no old line can appear at a later update.
  EXPECT_EQ(viewer.readout.state.lastGesture.size, 0u);
}

using OnGestureTest = PipelineTest;

TEST_F(OnGestureTest, AFailedFetchChangesNothing) {
  Play({{kGidBegin, 0}, {kGidPan, 5}});
  // Copied after a BEGIN and a PAN, when the total and the readout text are no longer empty, so a
  // reset would show as well as an increase.
  const GestureCountersRecord counters = viewer.gestures.counters;
  const SessionStatsRecord stats = viewer.gestures.session;
  const std::string text = ReadoutText();
  const std::uint32_t live = plat::LiveGestureHandles();

  plat::FaultArm(plat::FaultOp::kGestureFetch);
  // A PAN that got through would change the total and the text, and an END that got through would
  // write a statistics line.
  Send(Gesture(kGidPan, 1, 1), 10);
  Send(Gesture(kGidEnd), 20);
  plat::FaultReset();
  // A forged gesture message whose handle was never made.
  plat::PostMessage(viewer.windows.main, plat::kWmGesture, 0,
                    static_cast<plat::LParam>(0x70FFFFF0u));
  Pump();

  EXPECT_EQ(viewer.gestures.counters.total, counters.total);
  for (std::uint32_t i = 0; i < kGestureIdCount; ++i)
    EXPECT_EQ(viewer.gestures.counters.perId[i], counters.perId[i]) << i;
  EXPECT_EQ(viewer.gestures.session.gestureCount, stats.gestureCount);
  EXPECT_EQ(viewer.gestures.session.ticksAtBegin, stats.ticksAtBegin);
  EXPECT_EQ(ReadoutText(), text);
  EXPECT_EQ(plat::DebugCaptured().find("Statistics"), std::string::npos);
  EXPECT_EQ(plat::LiveGestureHandles(), live) << "default processing still released the handles";
}

TEST_F(OnGestureTest, ADisplayModeWithoutDrawingStillCountsAndDescribes) {
  // Modes on either side of the drawing range 1 to 5.
  for (std::int32_t mode : {0, 6}) {
    SCOPED_TRACE(mode);
    settings.DisplayMode = mode;
    // The viewer is shared by both passes, so the counters of the first are cleared before the
    // second.
    viewer.gestures.counters = {};
    Play({{kGidBegin, 0}, {kGidSelect, 1}});
    // A reverse search limited to position 0 matches only at the start, so this tests the
    // beginning of the text.
    EXPECT_EQ(ReadoutText().rfind("Gesture: SELECT ", 0), 0u) << ReadoutText();
    Play({{kGidEnd, 4}});
    EXPECT_NE(plat::DebugCaptured().find(StatisticsLine(250, 1, 4, 0, 0, 0, 0, 1, 0)),
              std::string::npos);
  }
}

// Only DisplayModes 1 and 3 drain the raw packets, so only they dump contacts and raise
// the duplicate-identifier warning; the others leave the packets queued.
TEST_F(OnGestureTest, RawPacketsAreDrainedOnlyInTheRawDisplayModes) {
  for (std::int32_t mode : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(mode);
    settings.DisplayMode = mode;
    // The modes that do not drain leave their packet queued, and it would otherwise be found by
    // the next mode.
    DiscardPackets(viewer.packets, viewer.wake);
    QueueDuplicateIds();
    plat::DebugCaptureEnd();
    plat::DebugCaptureBegin();

    Play({{kGidPan, 1}});
    const bool raw = mode == 1 || mode == 3;
    const std::string debug = plat::DebugCaptured();
    // Counts packets, not contacts: the three contacts were queued as one packet.
    EXPECT_EQ(viewer.packets.Count(), raw ? 0u : 1u);
    if (raw) {
      EXPECT_EQ(debug.find("TP[1 of 3]: "), 0u) << debug;
      // The warning is 30 characters with a newline on each side, so a match 32 characters from
      // the end is the very last output.
      EXPECT_EQ(debug.size() - debug.rfind("\nWarning, Duplicate dwID found!\n"), 32u)
          << "the warning comes last, after the dump";
      // The warning is written after the line of the PAN and replaces it in the window.
      EXPECT_EQ(ReadoutText(), "\nWarning, Duplicate dwID found!");
    } else {
      EXPECT_EQ(debug, "");
      EXPECT_EQ(ReadoutText().rfind("Gesture: PAN ", 0), 0u);
    }
  }
  DiscardPackets(viewer.packets, viewer.wake);
}

// Both ends of a session clear the flag, so the test sets it by hand before each of them.
TEST_F(OnGestureTest, BeginClearsTheReadoutAndTheLiftSeenFlag) {
  Play({{kGidPan, 0}});
  // Without some text here, the empty readout after the BEGIN would prove nothing.
  ASSERT_NE(ReadoutText(), "");
  viewer.liftSeen.Set();
  Play({{kGidBegin, 1}});
  EXPECT_EQ(ReadoutText(), "");
  EXPECT_EQ(viewer.liftSeen.Seen(), 0u);
  viewer.liftSeen.Set();
  Play({{kGidEnd, 2}});
  EXPECT_EQ(viewer.liftSeen.Seen(), 0u);
}

// The warning belongs to the message whose drain found the duplicate: the drain returns
// it, nothing is left over for the next message.
TEST_F(OnGestureTest, TheDuplicateIdentifierWarningIsShownOncePerMessage) {
  settings.DisplayMode = 3;
  const std::uint32_t alerts = plat::AlertCount();
  QueueDuplicateIds();
  QueueDuplicateIds();  // two in one drain: still one warning
  Play({{kGidBegin, 0}});
  const std::string debug = plat::DebugCaptured();
  EXPECT_EQ(debug.find("TP[1 of 3]: "), 0u) << debug;
  // The search runs from the front, so the first match already ends the output and there can be no
  // second one.
  EXPECT_EQ(debug.size() - debug.find("\nWarning, Duplicate dwID found!\n"), 32u)
      << "once, after the dump";
  EXPECT_EQ(ReadoutText(), "\nWarning, Duplicate dwID found!")
      << "shown after the BEGIN cleared the readout";
  EXPECT_EQ(plat::AlertCount(), alerts + 1);

  Play({{kGidPan, 1}});
  EXPECT_EQ(plat::AlertCount(), alerts + 1) << "nothing drained: not shown again";

  // Turning the warning off must not stop the drain: no alert sounds, but the packet still leaves
  // the queue.
  settings.ShowIDWarning = 0;
  QueueDuplicateIds();
  Play({{kGidPan, 2}});
  EXPECT_EQ(plat::AlertCount(), alerts + 1);
  EXPECT_EQ(viewer.packets.Count(), 0u);
}

}  // namespace
}  // namespace gesture_pipeline_test

namespace gesture_pipeline_test {
namespace {

// A gesture made of queued frames names the last message it was made from; in the raw
// display modes the message's contacts are drawn before the gesture, even when the reader
// has not taken it yet when the gesture comes: the handling waits for the reader. The
// second thread appends only once the handling waits, so no timing decides the order.
TEST_F(OnGestureTest, AGestureWaitsForTheContactsOfTheMessageItNames) {
  settings.DisplayMode = 3;
  TouchPoint early{}, named{};
  early.dwID = 1;
  named.dwID = 2;
  {
    // The queue is locked for as long as the guard lives. The inner block releases it before the
    // second thread and the handling need it.
    const PacketQueue::Guard guard(viewer.packets.Lock());
    viewer.packets.Append(&early, 1, 0, 41);
  }
  std::atomic<bool> handled{false};
  // The loop also ends once the gesture has been handled. If the handling never waited, the packet
  // would then arrive too late and stay queued, and the test would fail on the count instead of
  // hanging in join.
  std::thread reader([this, &named, &handled] {
    while (!viewer.packets.Waiting() && !handled.load()) std::this_thread::yield();
    const PacketQueue::Guard guard(viewer.packets.Lock());
    viewer.packets.Append(&named, 1, 0, 42);
  });
  plat::GestureRecord pan = Gesture(kGidPan, 100, 100);
  // Names the message the second thread will append, while the queue has so far been given only
  // 41.
  pan.touchSequence = 42;
  Send(pan, 1);
  handled.store(true);
  reader.join();
  const std::string debug = plat::DebugCaptured();
  EXPECT_EQ(viewer.packets.Count(), 0u) << "both packets drawn with the gesture";
  EXPECT_NE(debug.find("dwID:00000001"), std::string::npos) << debug;
  EXPECT_NE(debug.find("dwID:00000002"), std::string::npos) << debug;
}

// Gestures that name no message, a message already taken, or come in a mode that draws
// no raw contacts do not wait.
TEST_F(OnGestureTest, OnlyARawModeGestureNamingAMessageNotYetReadWaits) {
  // The packet queued for each case has sequence 5. Sequence 0 names no message, while 5 and 4 are
  // already covered by that packet. Sequence 9 has not arrived, but modes 2 and 4 do not draw raw
  // contacts and so have no reason to wait for it.
  struct Case {
    std::int32_t displayMode;
    std::uint32_t touchSequence;
  } cases[] = {{3, 0}, {3, 5}, {1, 4}, {2, 9}, {4, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.displayMode << " " << c.touchSequence);
    settings.DisplayMode = c.displayMode;
    TouchPoint point{};
    {
      const PacketQueue::Guard guard(viewer.packets.Lock());
      viewer.packets.Append(&point, 1, 0, 5);
    }
    plat::GestureRecord hold = Gesture(kGidHold, 10, 10);
    hold.touchSequence = c.touchSequence;
    // A wait would end only by its time-out here; the handling must not start one.
    std::atomic<bool> done{false};
    // Samples the waiting state from a second thread for as long as the gesture is being handled,
    // because Send returns only afterwards.
    std::thread watch([this, &done] {
      while (!done.load()) EXPECT_FALSE(viewer.packets.Waiting());
    });
    Send(hold, 1);
    done.store(true);
    // Joined before the end of the pass, since the thread uses the local flag by reference.
    watch.join();
    // Modes 2 and 4 leave the packet in the queue; it is removed so that each case starts with
    // just its own.
    DiscardPackets(viewer.packets, viewer.wake);
  }
}

}  // namespace
}  // namespace gesture_pipeline_test
