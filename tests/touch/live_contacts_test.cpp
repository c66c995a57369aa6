// The live view's contact table: trails, counts, speed, report rate, the three-finger tap;
// and the latency record of what each paint shows.
#include <gtest/gtest.h>

#include <vector>

#include "protocol/orvalis_protocol.h"
#include "touch/live_contacts.h"
#include "touch/paint_latency.h"

namespace {

// Event times are in microseconds; this is one millisecond.
constexpr std::uint64_t kMs = 1000;

// The two times swap places between the parameters and the braces, because a parameter with a
// default has to come last.
LiveInput At(std::uint32_t id, std::int32_t x, std::int32_t y, std::uint32_t flags,
             std::uint64_t timeUs, std::uint32_t deviceMs = 0) {
  return LiveInput{id, x, y, flags, false, 0, 0, deviceMs, timeUs};
}

// Checks used before the identifier, so an empty slot cannot pass for a contact. The pointer leads
// into the global table, and its slot may later be given to another contact.
const LiveContact* Slot(std::uint32_t id) {
  for (const LiveContact& c : LiveContacts.slots)
    if (c.used && c.id == id) return &c;
  return nullptr;
}

class LiveContactsTest : public ::testing::Test {
 protected:
  // The table is global and outlives each test; without the reset, contacts and counts would carry
  // over into the next.
  void SetUp() override { ResetLiveContacts(); }
};

TEST_F(LiveContactsTest, AStrokeLeavesDownMovesAndUpInOrder) {
  LiveContactInput(At(7, 10, 20, kTouchFlagDown, 0, 100));
  LiveContactInput(At(7, 40, 60, kTouchFlagMove, 10 * kMs, 110));  // 50 px in 10 ms
  LiveContactInput(At(7, 40, 60, kTouchFlagUp, 20 * kMs, 120));
  const LiveContact* c = Slot(7);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->stepCount, 3u);
  EXPECT_EQ(c->steps[0].kind, LiveStepKind::kDown);
  EXPECT_EQ(c->steps[1].kind, LiveStepKind::kMove);
  EXPECT_EQ(c->steps[1].x, 40);
  EXPECT_EQ(c->steps[1].y, 60);
  EXPECT_EQ(c->steps[2].kind, LiveStepKind::kUp);
  // From (10, 20) to (40, 60) is 30 and 40 px, so 50 px in 10 ms or 5000 px/s. The lift comes 10
  // ms later at the same place and would give 0 if it were measured too.
  EXPECT_EQ(c->velocity, 5000u);  // the lift keeps the speed of the last move
  EXPECT_FALSE(c->down);
  EXPECT_EQ(LiveContacts.downNow, 0u);
  EXPECT_EQ(LiveContacts.mostDown, 1u);
  EXPECT_EQ(&LiveContacts.slots[LiveContacts.latest], c);
}

TEST_F(LiveContactsTest, CountsContactsDownAndTheMostAtOnce) {
  LiveContactInput(At(1, 0, 0, kTouchFlagDown, 0));
  LiveContactInput(At(2, 0, 0, kTouchFlagDown, 0));
  LiveContactInput(At(1, 0, 0, kTouchFlagUp, kMs));
  // A contact first seen moving (its DN was lost) is down too.
  LiveContactInput(At(3, 0, 0, kTouchFlagMove, 2 * kMs));
  LiveContactInput(At(4, 0, 0, kTouchFlagMove, 2 * kMs));
  EXPECT_EQ(LiveContacts.downNow, 3u);
  EXPECT_EQ(LiveContacts.mostDown, 3u);
  ClearLiveTrails();
  LiveContactInput(At(2, 0, 0, kTouchFlagUp, 3 * kMs));
  // Clearing the trails does not forget the fingers on the glass: contacts 2, 3 and 4 were still
  // counted as down, and lifting 2 leaves two.
  EXPECT_EQ(LiveContacts.downNow, 2u);
  EXPECT_EQ(LiveContacts.mostDown, 3u);  // the three down at the clear
}

TEST_F(LiveContactsTest, OnlyAQuickStillThreeFingerTapAsksForAClear) {
  struct Case {
    const char* what;
    int fingers;
    std::int32_t move;
    std::uint64_t holdUs;
    bool clears;
  } cases[] = {
      {"three, still, quick", 3, 0, 200 * kMs, true},
      {"three, moved a little", 3, 10, 200 * kMs, true},
      {"three, dragged", 3, 40, 200 * kMs, false},
      {"three, held", 3, 0, 800 * kMs, false},
      {"two", 2, 0, 200 * kMs, false},
      {"four", 4, 0, 200 * kMs, false},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh table, since a clearWanted set by an earlier one could otherwise
    // still be true.
    ResetLiveContacts();
    for (int f = 0; f < c.fingers; ++f)
      LiveContactInput(At(f, 100 * f, 100, kTouchFlagDown, 5 * kMs * f));
    for (int f = 0; f < c.fingers; ++f)
      LiveContactInput(At(f, 100 * f + c.move, 100, kTouchFlagMove, c.holdUs / 2));
    for (int f = 0; f < c.fingers; ++f)
      LiveContactInput(At(f, 100 * f + c.move, 100, kTouchFlagUp, c.holdUs));
    // A pass needs exactly three fingers. The four-finger case matters because it has three down
    // both on the way in and on the way out. The cases place the limits between 10 and 40 px of
    // movement and between 200 and 800 ms of hold.
    EXPECT_EQ(LiveContacts.clearWanted, c.clears) << c.what;
  }
}

TEST_F(LiveContactsTest, ReportRateCoversTheLastSecond) {
  for (int i = 0; i < 250; ++i) LiveReport(10 * kMs + i * 4 * kMs);  // 250 Hz for 1 s
  const std::uint64_t end = 10 * kMs + 1000 * kMs;
  EXPECT_NEAR(LiveReportRate(end), 250, 15);
  // The reports run from 10 to 1006 ms. At 1510 ms the last second reaches back to 510 ms and
  // covers only the later half, about 125 of them.
  EXPECT_NEAR(LiveReportRate(end + 500 * kMs), 125, 15);
  EXPECT_EQ(LiveReportRate(end + 1100 * kMs), 0u);
  // An hour later the rate must still be 0: old reports may not count again however much time has
  // passed.
  EXPECT_EQ(LiveReportRate(end + 3600000 * kMs), 0u);
}

TEST_F(LiveContactsTest, AFullTableReusesTheLiftedContactReportedLongestAgo) {
  for (std::uint32_t id = 0; id < kLiveSlots; ++id)
    LiveContactInput(At(id, 0, 0, kTouchFlagDown, id));
  // Contact 9 lifts one microsecond before contact 4, so its slot goes to the newcomer. Contacts
  // still down keep theirs although their last reports are older.
  LiveContactInput(At(9, 0, 0, kTouchFlagUp, 100));
  LiveContactInput(At(4, 0, 0, kTouchFlagUp, 101));
  LiveContactInput(At(500, 1, 1, kTouchFlagDown, 102));
  EXPECT_EQ(Slot(9), nullptr);
  EXPECT_NE(Slot(4), nullptr);
  ASSERT_NE(Slot(500), nullptr);
  // Two lifted and one came down, which makes one less than a full table.
  EXPECT_EQ(LiveContacts.downNow, kLiveSlots - 1);
}

TEST_F(LiveContactsTest, ALateDrawKeepsTheNewestPosition) {
  LiveContactInput(At(1, 0, 0, kTouchFlagDown, 0));
  for (std::int32_t i = 1; i <= 200; ++i) LiveContactInput(At(1, i, 2 * i, kTouchFlagMove, i));
  const LiveContact* c = Slot(1);
  // The 201 inputs exceed what a contact can hold. The down at the start and the newest position
  // must both survive, so it is moves in between that get lost.
  ASSERT_EQ(c->stepCount, kLiveStepsPerContact);
  EXPECT_EQ(c->steps[0].kind, LiveStepKind::kDown);
  EXPECT_EQ(c->steps[kLiveStepsPerContact - 1].x, 200);
  EXPECT_EQ(c->steps[kLiveStepsPerContact - 1].y, 400);
}

TEST(PaintLatencyTest, EachPacketIsAgedByThePaintThatFirstShowsIt) {
  ResetPaintLatency();
  NotePacketDrawn(1000);
  NotePacketDrawn(5000);
  NotePacketDrawn(9000);
  const PaintShown first = NotePaint(10000);
  EXPECT_EQ(first.packets, 3u);
  EXPECT_EQ(first.oldestUs, 9000u);
  EXPECT_EQ(first.newestUs, 1000u);
  // A packet counts only for the first paint after it was drawn. This empty paint adds to paints
  // but not to samples, so idle repaints do not shift the percentiles.
  const PaintShown second = NotePaint(20000);  // nothing new
  EXPECT_EQ(second.packets, 0u);
  EXPECT_EQ(PaintLatency.paints, 2u);
  EXPECT_EQ(PaintLatency.samples, 3u);
  // The ages are 1000, 5000 and 9000 us, with 5000 in the middle. Percentiles are read from
  // buckets 10 us wide, so the answer is the bucket's upper edge.
  EXPECT_EQ(LatencyPercentileUs(0.5), 5010u);  // the upper edge of 5000's bucket
  EXPECT_EQ(LatencyPercentileUs(0.99), 9010u);
}

TEST(PaintLatencyTest, PercentilesOfManyPaints) {
  ResetPaintLatency();
  // With no samples yet the percentile is 0.
  EXPECT_EQ(LatencyPercentileUs(0.5), 0u);
  for (std::uint64_t age = 1; age <= 1000; ++age) {  // 10 us .. 10 ms
    NotePacketDrawn(0);
    NotePaint(age * 10);
  }
  // The 500th of the 1000 ages is 5000 us and the 990th is 9900 us; each is reported as the upper
  // edge of its bucket, 10 us higher.
  EXPECT_EQ(LatencyPercentileUs(0.5), 5010u);
  EXPECT_EQ(LatencyPercentileUs(0.99), 9910u);
  NotePacketDrawn(0);
  NotePaint(10'000'000);  // beyond the histogram: counted in its last bucket
  // The highest percentile stops at the histogram's upper end, so for such a late paint it reads
  // lower than the true age.
  EXPECT_EQ(LatencyPercentileUs(1.0), std::uint64_t{kLatencyBuckets} * kLatencyBucketUs);
}

}  // namespace
