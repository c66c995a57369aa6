// The live view's contact table: trails, counts, speed, report rate, the three-finger tap;
// and the latency record of what each paint shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/orvalis_protocol.h"
#include "touch/live_contacts.h"
#include "touch/paint_latency.h"

namespace {

// Times given to the contact table are in microseconds; this is one millisecond.
constexpr std::uint64_t kMs = 1000;

LiveInput At(std::uint32_t id, std::int32_t x, std::int32_t y, std::uint32_t flags,
             std::uint64_t timeUs, std::uint32_t deviceMs = 0) {
  return LiveInput{id, x, y, flags, false, 0, 0, deviceMs, timeUs};
}

class LiveContactsTest : public ::testing::Test {
 protected:
  // Finds a lifted contact as well, since its slot stays used until another contact takes it over.
  // The pointer leads into `live`, so it shows later inputs too.
  const LiveContact* Slot(std::uint32_t id) const {
    for (const LiveContact& c : live.slots)
      if (c.used && c.id == id) return &c;
    return nullptr;
  }

  LiveContactsRecord live{};
};

// The move goes 30 px across and 40 px down, which is 50 px; in 10 ms that makes 5000 px per
// second. The lift comes at the same place 10 ms later, so a speed worked out anew there would be
// 0.
TEST_F(LiveContactsTest, AStrokeLeavesDownMovesAndUpInOrder) {
  LiveContactInput(live, At(7, 10, 20, kTouchFlagDown, 0, 100));
  LiveContactInput(live, At(7, 40, 60, kTouchFlagMove, 10 * kMs, 110));  // 50 px in 10 ms
  LiveContactInput(live, At(7, 40, 60, kTouchFlagUp, 20 * kMs, 120));
  const LiveContact* c = Slot(7);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->stepCount, 3u);
  EXPECT_EQ(c->steps[0].kind, LiveStepKind::kDown);
  EXPECT_EQ(c->steps[1].kind, LiveStepKind::kMove);
  EXPECT_EQ(c->steps[1].x, 40);
  EXPECT_EQ(c->steps[1].y, 60);
  EXPECT_EQ(c->steps[2].kind, LiveStepKind::kUp);
  EXPECT_EQ(c->velocity, 5000u);  // the lift keeps the speed of the last move
  EXPECT_FALSE(c->down);
  EXPECT_EQ(live.downNow, 0u);
  EXPECT_EQ(live.mostDown, 1u);
  EXPECT_EQ(&live.slots[live.latest], c);
}

// The count runs 1, 2, then 1 after the first lift, then 2 and 3 as contacts 3 and 4 turn up
// moving. Clearing the trails does not lift anything, so the later lift of contact 2 brings it
// from 3 to 2.
TEST_F(LiveContactsTest, CountsContactsDownAndTheMostAtOnce) {
  LiveContactInput(live, At(1, 0, 0, kTouchFlagDown, 0));
  LiveContactInput(live, At(2, 0, 0, kTouchFlagDown, 0));
  LiveContactInput(live, At(1, 0, 0, kTouchFlagUp, kMs));
  // A contact first seen moving (its DN was lost) is down too.
  LiveContactInput(live, At(3, 0, 0, kTouchFlagMove, 2 * kMs));
  LiveContactInput(live, At(4, 0, 0, kTouchFlagMove, 2 * kMs));
  EXPECT_EQ(live.downNow, 3u);
  EXPECT_EQ(live.mostDown, 3u);
  ClearLiveTrails(live);
  LiveContactInput(live, At(2, 0, 0, kTouchFlagUp, 3 * kMs));
  EXPECT_EQ(live.downNow, 2u);
  EXPECT_EQ(live.mostDown, 3u);  // the three down at the clear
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
  // Fingers land 5 ms apart, all move at half the hold time and then all lift together, so even
  // the fourth finger, down at 15 ms, is there before the first move.
  for (const Case& c : cases) {
    // The cases use the same ids, so without the reset the contacts and the clear request of one
    // case could reach the next.
    ResetLiveContacts(live);
    for (int f = 0; f < c.fingers; ++f)
      LiveContactInput(live, At(f, 100 * f, 100, kTouchFlagDown, 5 * kMs * f));
    for (int f = 0; f < c.fingers; ++f)
      LiveContactInput(live, At(f, 100 * f + c.move, 100, kTouchFlagMove, c.holdUs / 2));
    for (int f = 0; f < c.fingers; ++f)
      LiveContactInput(live, At(f, 100 * f + c.move, 100, kTouchFlagUp, c.holdUs));
    EXPECT_EQ(live.clearWanted, c.clears) << c.what;
  }
}

TEST_F(LiveContactsTest, ExtremePositionsKeepTheTapAndTheSpeedExact) {
  // A three-finger tap from `from` to `to`: their distance and its square do not fit in
  // 32 bits at the ends of the range.
  constexpr std::int32_t kMin = INT32_MIN;
  constexpr std::int32_t kMax = INT32_MAX;
  // Each move takes 1 ms, so the speed is the distance times 1000: 20 px gives 20000. From 0 to
  // INT32_MIN is 2^31 px, which times 1000 no longer fits and is held at 0xFFFFFFFF. The rows with
  // 20 and 21 px mark the two sides of the slop.
  struct Case {
    std::int32_t from, to;
    bool clears;  // still within the slop
    std::uint32_t velocity;
  } cases[] = {
      {0, 0, true, 0},
      {-1, 0, true, 1000},
      {0, -1, true, 1000},
      {kMax, kMax, true, 0},
      {kMin, kMin, true, 0},
      {kMax, kMax - 20, true, 20000},
      {kMin, kMin + 21, false, 21000},
      {kMin, kMax, false, 0xFFFFFFFFu},  // 2^32 px in a millisecond: the widest it says
      {kMax, kMin, false, 0xFFFFFFFFu},
      {0, kMin, false, 0xFFFFFFFFu},
      {-1, kMax, false, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    ResetLiveContacts(live);
    for (std::uint32_t f = 0; f < 3; ++f)
      LiveContactInput(live, At(f, c.from, c.from, kTouchFlagDown, 0));
    // Only x changes, so the distance is exactly the difference between `to` and `from`, with no
    // rounding from a square root.
    for (std::uint32_t f = 0; f < 3; ++f)
      LiveContactInput(live, At(f, c.to, c.from, kTouchFlagMove, kMs));
    EXPECT_EQ(Slot(0)->velocity, c.velocity) << c.from << " to " << c.to;
    for (std::uint32_t f = 0; f < 3; ++f)
      LiveContactInput(live, At(f, c.to, c.from, kTouchFlagUp, 2 * kMs));
    EXPECT_EQ(live.clearWanted, c.clears) << c.from << " to " << c.to;
  }
}

// The reports run from 10 ms to 1006 ms. At 1010 ms the last second holds all 250; 500 ms later it
// starts at 510 ms and holds about half; at 2110 ms it starts after the last report. The tolerance
// leaves room for coarse counting at the edges of the second.
TEST_F(LiveContactsTest, ReportRateCoversTheLastSecond) {
  for (int i = 0; i < 250; ++i) LiveReport(live, 10 * kMs + i * 4 * kMs);  // 250 Hz for 1 s
  const std::uint64_t end = 10 * kMs + 1000 * kMs;
  EXPECT_NEAR(LiveReportRate(live, end), 250, 15);
  EXPECT_NEAR(LiveReportRate(live, end + 500 * kMs), 125, 15);
  EXPECT_EQ(LiveReportRate(live, end + 1100 * kMs), 0u);
  EXPECT_EQ(LiveReportRate(live, end + 3600000 * kMs), 0u);
}

// Contact 4 went down before contact 9 but was lifted after it, so choosing by the time of the
// first touch would give up the wrong one. Two lifts and one new contact leave kLiveSlots - 1
// down.
TEST_F(LiveContactsTest, AFullTableReusesTheLiftedContactReportedLongestAgo) {
  for (std::uint32_t id = 0; id < kLiveSlots; ++id)
    LiveContactInput(live, At(id, 0, 0, kTouchFlagDown, id));
  LiveContactInput(live, At(9, 0, 0, kTouchFlagUp, 100));
  LiveContactInput(live, At(4, 0, 0, kTouchFlagUp, 101));
  LiveContactInput(live, At(500, 1, 1, kTouchFlagDown, 102));
  EXPECT_EQ(Slot(9), nullptr);
  EXPECT_NE(Slot(4), nullptr);
  ASSERT_NE(Slot(500), nullptr);
  EXPECT_EQ(live.downNow, kLiveSlots - 1);
}

// The 201 inputs are more than a trail holds. The first step and the newest position must both
// survive, so whatever is given up lies between them.
TEST_F(LiveContactsTest, ALateDrawKeepsTheNewestPosition) {
  LiveContactInput(live, At(1, 0, 0, kTouchFlagDown, 0));
  for (std::int32_t i = 1; i <= 200; ++i)
    LiveContactInput(live, At(1, i, 2 * i, kTouchFlagMove, i));
  const LiveContact* c = Slot(1);
  ASSERT_EQ(c->stepCount, kLiveStepsPerContact);
  EXPECT_EQ(c->steps[0].kind, LiveStepKind::kDown);
  EXPECT_EQ(c->steps[kLiveStepsPerContact - 1].x, 200);
  EXPECT_EQ(c->steps[kLiveStepsPerContact - 1].y, 400);
}

class PaintLatencyTest : public ::testing::Test {
 protected:
  // Declared ahead of `latency`, which is bound to the object it points to; members are
  // initialised in the order of their declaration.
  std::unique_ptr<PaintLatencyRecord> record_ = std::make_unique<PaintLatencyRecord>();
  PaintLatencyRecord& latency = *record_;
};

TEST_F(PaintLatencyTest, EachPacketIsAgedByThePaintThatFirstShowsIt) {
  NotePacketDrawn(latency, 1000);
  NotePacketDrawn(latency, 5000);
  NotePacketDrawn(latency, 9000);
  const PaintShown first = NotePaint(latency, 10000);
  EXPECT_EQ(first.packets, 3u);
  EXPECT_EQ(first.oldestUs, 9000u);
  EXPECT_EQ(first.newestUs, 1000u);
  // A paint with no packet waiting counts as a paint but adds no sample, so the percentiles are
  // not pulled down by it.
  const PaintShown second = NotePaint(latency, 20000);  // nothing new
  EXPECT_EQ(second.packets, 0u);
  EXPECT_EQ(latency.paints, 2u);
  EXPECT_EQ(latency.samples, 3u);
  EXPECT_EQ(LatencyPercentileUs(latency, 0.5), 5010u);  // the upper edge of 5000's bucket
  EXPECT_EQ(LatencyPercentileUs(latency, 0.99), 9010u);
}

TEST_F(PaintLatencyTest, PercentilesOfManyPaints) {
  EXPECT_EQ(LatencyPercentileUs(latency, 0.5), 0u);
  // Each paint takes the one waiting packet, so there are 1000 samples, each in a bucket of its
  // own. The 500th is 5000 us and the 990th 9900 us, and each is reported as the upper edge of its
  // bucket, 10 us higher.
  for (std::uint64_t age = 1; age <= 1000; ++age) {  // 10 us .. 10 ms
    NotePacketDrawn(latency, 0);
    NotePaint(latency, age * 10);
  }
  EXPECT_EQ(LatencyPercentileUs(latency, 0.5), 5010u);
  EXPECT_EQ(LatencyPercentileUs(latency, 0.99), 9910u);
  NotePacketDrawn(latency, 0);
  NotePaint(latency, 10'000'000);  // beyond the histogram: counted in its last bucket
  // The highest percentile is therefore limited to the upper edge of the last bucket and does not
  // show the real 10 s.
  EXPECT_EQ(LatencyPercentileUs(latency, 1.0), std::uint64_t{kLatencyBuckets} * kLatencyBucketUs);
}

}  // namespace
