/*
 * Covers thread handles: the signal when the thread ends, the exit code before and after, closing
 * the handle early, and creation that fails. Threads are held at a Gate's event, so a test can
 * examine one that cannot have finished and then let it go. The 30-second waits are bounds for a
 * broken run; a working one returns as soon as the event or thread is signalled.
 */
#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/kernel/kernel.h"
#include "support/test_env.h"

namespace {

using plat::Handle;

// Lives on the test's stack and is used by the thread through a pointer, so the test has to wait
// for the thread before it returns. The plain int is read after that wait.
struct Gate {
  Handle go;
  int touched = 0;
};

std::uint32_t WaitForGate(void* arg) {
  auto* gate = static_cast<Gate*>(arg);
  // A gate that never opens gives exit code 1 and leaves touched at 0, so it cannot pass for the
  // normal 7 and 42.
  if (plat::WaitForSingleObject(gate->go, 30000) != plat::kWaitObject0) return 1;
  gate->touched = 42;
  return 7;
}

class KernelThread : public ::testing::Test {
 protected:
  void TearDown() override { plat::FaultReset(); }
  testing_support::TestDirs dirs_;
};

TEST_F(KernelThread, HandleIsSignalledWhenTheThreadEnds) {
  Gate gate{plat::CreateEvent(nullptr, true, false)};
  Handle thread = plat::CreateThread(WaitForGate, &gate);
  ASSERT_NE(thread, plat::kNoHandle);
  std::uint32_t code = 0;
  // The gate is still shut, so this time-out does not depend on how fast the thread starts.
  EXPECT_EQ(plat::WaitForSingleObject(thread, 0), plat::kWaitTimeout);
  ASSERT_TRUE(plat::GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, plat::kStillActive);

  plat::SetEvent(gate.go);
  ASSERT_EQ(plat::WaitForSingleObject(thread, 30000), plat::kWaitObject0);
  EXPECT_EQ(plat::WaitForSingleObject(thread, 0), plat::kWaitObject0) << "stays signalled";
  ASSERT_TRUE(plat::GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(gate.touched, 42) << "the thread's writes are visible after the wait";
  plat::CloseHandle(thread);
  plat::CloseHandle(gate.go);
}

TEST_F(KernelThread, ClosingTheHandleLeavesTheThreadRunning) {
  Gate gate{plat::CreateEvent(nullptr, true, false)};
  // Stands in for the thread's handle, which is closed early and cannot be waited on.
  Handle done = plat::CreateEvent(nullptr, true, false);
  struct Both {
    Gate* gate;
    Handle done;
  } both{&gate, done};
  Handle thread = plat::CreateThread(
      [](void* arg) -> std::uint32_t {
        auto* b = static_cast<Both*>(arg);
        std::uint32_t r = WaitForGate(b->gate);
        // Set after the last use of the gate, because the test's locals may go once this is
        // signalled.
        plat::SetEvent(b->done);
        return r;
      },
      &both);
  ASSERT_NE(thread, plat::kNoHandle);
  EXPECT_TRUE(plat::CloseHandle(thread));
  plat::SetEvent(gate.go);
  EXPECT_EQ(plat::WaitForSingleObject(done, 30000), plat::kWaitObject0);
  plat::CloseHandle(done);
  plat::CloseHandle(gate.go);
}

TEST_F(KernelThread, CreationFailures) {
  plat::FaultArm(plat::FaultOp::kThreadCreate);
  Gate gate{plat::kNoHandle};
  EXPECT_EQ(plat::CreateThread(WaitForGate, &gate), plat::kNoHandle);
  // Disarmed first, so that the null function is what makes the next creation fail.
  plat::FaultReset();
  EXPECT_EQ(plat::CreateThread(nullptr, nullptr), plat::kNoHandle);
  std::uint32_t code;
  EXPECT_FALSE(plat::GetExitCodeThread(0x40FFFFFF, &code));
  Handle ev = plat::CreateEvent(nullptr, true, false);
  EXPECT_FALSE(plat::GetExitCodeThread(ev, &code)) << "an event is not a thread";
  plat::CloseHandle(ev);
}

}  // namespace
