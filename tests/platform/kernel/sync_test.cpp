// Critical sections, atomic counters and the tick count.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/kernel/kernel.h"

namespace {

constexpr int kThreads = 4;
// With 4 threads this makes 80000 updates in each concurrent test.
constexpr int kRounds = 20000;

TEST(KernelCriticalSection, IsRecursiveAndExcludesOtherThreads) {
  plat::CriticalSection cs;
  plat::InitializeCriticalSection(&cs);
  plat::EnterCriticalSection(&cs);
  plat::EnterCriticalSection(&cs);  // the same thread again: no deadlock
  plat::LeaveCriticalSection(&cs);
  plat::LeaveCriticalSection(&cs);

  long counter = 0;  // a plain word: only the lock keeps the updates whole
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        plat::EnterCriticalSection(&cs);
        // Read and write are separate steps, so without the lock two threads could both read 5 and
        // both write 6, losing an update.
        long seen = counter;
        counter = seen + 1;
        plat::LeaveCriticalSection(&cs);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, long{kThreads} * kRounds);
  plat::DeleteCriticalSection(&cs);
}

TEST(KernelAtomic, ReturnsTheNewValueAndWrapsAt32Bits) {
  std::uint32_t v = 0xFFFFFFFE;
  EXPECT_EQ(plat::AtomicIncrement(&v), 0xFFFFFFFFu);
  EXPECT_EQ(plat::AtomicIncrement(&v), 0u);
  EXPECT_EQ(plat::AtomicDecrement(&v), 0xFFFFFFFFu);
  // The Word forms take a pointer-sized integer and also return the value after the change.
  std::uintptr_t w = 1;
  EXPECT_EQ(plat::AtomicDecrementWord(&w), 0u);
  EXPECT_EQ(plat::AtomicIncrementWord(&w), 1u);
}

TEST(KernelAtomic, ConcurrentUpdatesAreNotLost) {
  // One counter climbs from 0 to 80000 while the other falls from 80000 to 0, so a lost update on
  // either side leaves a wrong end value.
  std::uint32_t up = 0, down = kThreads * kRounds;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        plat::AtomicIncrement(&up);
        plat::AtomicDecrement(&down);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(up, std::uint32_t{kThreads * kRounds});
  EXPECT_EQ(down, 0u);
}

// The source takes no argument, so the time it gives is kept in a global that the test sets.
std::uint32_t g_fakeTicks = 0;
std::uint32_t FakeTicks() {
  return g_fakeTicks;
}

TEST(KernelTickCount, UsesTheInjectedSourceAndDifferencesSurviveTheWrap) {
  plat::SetTickSource(FakeTicks);
  g_fakeTicks = 0xFFFFFF00;
  std::uint32_t start = plat::GetTickCount();
  g_fakeTicks = 0x00000100;  // 512 ms later, past 2^32
  // Unsigned subtraction works modulo 2^32: 0x100 - 0xFFFFFF00 is 0x200, although the later
  // reading is the smaller number.
  EXPECT_EQ(plat::GetTickCount() - start, 0x200u);
  // Null brings the real clock back; otherwise later tests in this program would read a frozen
  // time.
  plat::SetTickSource(nullptr);
  std::uint32_t a = plat::GetTickCount();
  std::uint32_t b = plat::GetTickCount();
  EXPECT_LT(b - a, 1000u) << "the real clock runs forward (modulo 2^32)";
}

}  // namespace
