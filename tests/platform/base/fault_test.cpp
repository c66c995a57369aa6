/*
 * Tests the planned failures and the call trace that other tests use to drive error paths. Arming
 * an operation makes FaultHit report true for it, either on each call or only on the nth, and
 * LocalAlloc shows the effect by returning null. Plans can also be armed from a text list. Both
 * the plan and the trace are shared by the process, so they have to be switched off after use.
 */
#include "platform/base/fault.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/memory.h"

namespace {

// An operation left armed would make later tests in the same process fail, even after an assertion
// has ended this one early.
class FaultPlan : public ::testing::Test {
 protected:
  void TearDown() override { plat::FaultReset(); }
};

TEST_F(FaultPlan, EveryCallOrOnlyTheNth) {
  using plat::FaultOp;
  plat::FaultArm(FaultOp::kQueueCreate);
  EXPECT_TRUE(plat::FaultHit(FaultOp::kQueueCreate));
  EXPECT_TRUE(plat::FaultHit(FaultOp::kQueueCreate));
  EXPECT_FALSE(plat::FaultHit(FaultOp::kEventCreate));
  plat::FaultDisarm(FaultOp::kQueueCreate);
  EXPECT_FALSE(plat::FaultHit(FaultOp::kQueueCreate));

  // With a count of 3, the first two allocations succeed, the third returns null and the fourth
  // succeeds again: the fault fires once and does not stay on.
  plat::FaultArm(FaultOp::kAlloc, 3);
  void* a = plat::LocalAlloc(plat::kMemZeroInit, 8);
  void* b = plat::LocalAlloc(plat::kMemZeroInit, 8);
  void* c = plat::LocalAlloc(plat::kMemZeroInit, 8);
  void* d = plat::LocalAlloc(plat::kMemZeroInit, 8);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_NE(d, nullptr);
  for (void* p : {a, b, d}) plat::LocalFree(p);
}

TEST_F(FaultPlan, ParsesTheEnvironmentList) {
  std::string error;
  // An entry without a number fires on each call; "@2" lets the first call through and fires on
  // the second only.
  ASSERT_TRUE(plat::FaultArmFromList("registry-open,gesture-fetch@2", &error)) << error;
  EXPECT_TRUE(plat::FaultHit(plat::FaultOp::kRegistryOpen));
  EXPECT_FALSE(plat::FaultHit(plat::FaultOp::kGestureFetch));
  EXPECT_TRUE(plat::FaultHit(plat::FaultOp::kGestureFetch));
  EXPECT_FALSE(plat::FaultHit(plat::FaultOp::kGestureFetch));
  plat::FaultReset();

  // The first list starts with a valid entry, so it shows that one bad entry rejects the whole
  // list instead of leaving the earlier part armed. Counts start at 1, so "@0" is refused.
  for (const char* bad : {"alloc,nonsense", "alloc@0", "alloc@x", "alloc@"}) {
    error.clear();
    EXPECT_FALSE(plat::FaultArmFromList(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
    EXPECT_FALSE(plat::FaultHit(plat::FaultOp::kAlloc)) << "nothing armed after " << bad;
  }
  EXPECT_STREQ(plat::FaultOpName(plat::FaultOp::kDrawCreate), "draw-create");
}

TEST(Trace, RecordsOnlyWhileOn) {
  plat::TraceCall("before");
  EXPECT_FALSE(plat::TraceEnabled());
  plat::TraceBegin();
  plat::TraceCall("open", "HKLM");
  plat::TraceCall("close");
  auto calls = plat::TraceEnd();
  plat::TraceCall("after");
  EXPECT_EQ(calls, (std::vector<std::string>{"open HKLM", "close"}));
  // TraceEnd hands over the recorded calls and leaves nothing behind, so a second call returns an
  // empty list.
  EXPECT_TRUE(plat::TraceEnd().empty());
}

}  // namespace
