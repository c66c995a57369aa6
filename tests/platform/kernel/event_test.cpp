/*
 * Exercises events through their handles: sharing by name, reset modes, lifetime and failure
 * codes, first inside one process and then with a forked child. A wait of zero length is the probe
 * for an event's state, so on an auto-reset event looking also takes the signal. The tests with a
 * child read its one-byte reports before they act, which fixes the order of the two processes'
 * calls. Events need no cleanup between tests beyond closing handles, since closing the last one
 * ends the event.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/kernel/child_process.h"
#include "platform/kernel/kernel.h"
#include "support/test_env.h"

namespace {

using plat::Handle;
using testing_support::ChildProcess;

class KernelEvent : public ::testing::Test {
 protected:
  // Runs even when an assertion ended the test early, so a fault still armed does not reach the
  // next test.
  void TearDown() override { plat::FaultReset(); }
  // Returns at once. A failed wait counts as false too, so a false result does not tell an
  // unsignalled event from a bad handle.
  bool Signalled(Handle h) { return plat::WaitForSingleObject(h, 0) == plat::kWaitObject0; }
  testing_support::TestDirs dirs_;
};

TEST_F(KernelEvent, SecondCreateOfANameReports183AndSharesTheEvent) {
  Handle first = plat::CreateEvent(u"OrvalisAutoData", true, false);
  ASSERT_NE(first, plat::kNoHandle);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorSuccess);
  Handle second = plat::CreateEvent(u"OrvalisAutoData", false, false);
  ASSERT_NE(second, plat::kNoHandle);
  // The last error is what tells an opener from the creator: both calls give a valid handle, and
  // the two handles differ.
  EXPECT_EQ(plat::GetLastError(), plat::kErrorAlreadyExists);
  EXPECT_NE(first, second);

  ASSERT_TRUE(plat::SetEvent(second));
  // The opener's reset mode is ignored: the event stays manual-reset.
  EXPECT_TRUE(Signalled(first));
  // The second probe is the telling one: an auto-reset event would have lost its signal to the
  // first.
  EXPECT_TRUE(Signalled(first));
  ASSERT_TRUE(plat::ResetEvent(first));
  EXPECT_FALSE(Signalled(second));
  plat::CloseHandle(first);
  plat::CloseHandle(second);
}

TEST_F(KernelEvent, ClosingTheLastHandleEndsTheEvent) {
  Handle h = plat::CreateEvent(u"Gone", true, true);
  ASSERT_NE(h, plat::kNoHandle);
  plat::CloseHandle(h);
  // Same name, opposite initial state: the first event was made signalled, so any state that
  // outlived its handle would show below.
  h = plat::CreateEvent(u"Gone", true, false);
  ASSERT_NE(h, plat::kNoHandle);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorSuccess);
  EXPECT_FALSE(Signalled(h)) << "the new event must not inherit the old signal";
  plat::CloseHandle(h);
}

TEST_F(KernelEvent, ResetModes) {
  struct Case {
    const char16_t* name;
    bool manual;
  };
  for (Case c :
       {Case{nullptr, true}, Case{nullptr, false}, Case{u"Manual", true}, Case{u"Auto", false}}) {
    SCOPED_TRACE(c.manual ? "manual" : "auto");
    Handle h = plat::CreateEvent(c.name, c.manual, true);
    ASSERT_NE(h, plat::kNoHandle);
    EXPECT_TRUE(Signalled(h)) << "initial state";
    // The line above was itself a wait. It took the auto-reset event's signal, so this one gives
    // false there and true for manual reset.
    EXPECT_EQ(Signalled(h), c.manual) << "a wait resets only an auto-reset event";
    plat::SetEvent(h);
    // Set twice with no wait between: an object that counted its signals would let the auto-reset
    // event pass twice.
    plat::SetEvent(h);
    EXPECT_TRUE(Signalled(h));
    EXPECT_EQ(Signalled(h), c.manual) << "two sets are one signal";
    plat::ResetEvent(h);
    EXPECT_FALSE(Signalled(h));
    plat::CloseHandle(h);
  }
}

TEST_F(KernelEvent, AutoResetReleasesOneOfTwoHandles) {
  Handle a = plat::CreateEvent(u"One", false, false);
  Handle b = plat::CreateEvent(u"One", false, false);
  plat::SetEvent(a);
  // The bools add up as integers. Whichever handle is probed first takes the single signal and the
  // other finds none, so the sum is 1; a manual-reset event would give 2.
  EXPECT_EQ(Signalled(a) + Signalled(b), 1);
  plat::CloseHandle(a);
  plat::CloseHandle(b);
}

TEST_F(KernelEvent, NamesNeverLeaveTheNamespaceDirectory) {
  namespace fs = std::filesystem;
  Handle slash = plat::CreateEvent(u"../a/b", true, false);
  // This is what the first name becomes if its slashes are escaped as %2F. Unless the percent sign
  // is escaped as well, both names would meet in one file and this create would report an existing
  // event.
  Handle other = plat::CreateEvent(u"..%2Fa%2Fb", true, false);
  ASSERT_NE(slash, plat::kNoHandle);
  ASSERT_NE(other, plat::kNoHandle);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorSuccess) << "distinct names stay distinct";
  // Where the first name would lead if it were used as a path unescaped.
  EXPECT_FALSE(fs::exists(dirs_.runtime() + "/../a"));
  for (const auto& entry : fs::directory_iterator(dirs_.runtime()))
    EXPECT_TRUE(entry.is_regular_file() || entry.is_fifo()) << entry.path();
  plat::CloseHandle(slash);
  plat::CloseHandle(other);
}

TEST_F(KernelEvent, FailuresAreReported) {
  // The count of 1 makes the next create fail and leaves the one after it alone, which the second
  // create with the same name confirms.
  plat::FaultArm(plat::FaultOp::kEventCreate, 1);
  EXPECT_EQ(plat::CreateEvent(u"Faulty", false, false), plat::kNoHandle);
  EXPECT_NE(plat::GetLastError(), plat::kErrorSuccess);
  Handle h = plat::CreateEvent(u"Faulty", false, false);
  EXPECT_NE(h, plat::kNoHandle) << "only the armed call fails";

  std::u16string tooLong(300, u'x');
  EXPECT_EQ(plat::CreateEvent(tooLong.c_str(), false, false), plat::kNoHandle);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorInvalidParameter);

  EXPECT_TRUE(plat::CloseHandle(h));
  // The handle was closed on the line above, so closing, setting and resetting it must all be
  // refused.
  EXPECT_FALSE(plat::CloseHandle(h));
  EXPECT_EQ(plat::GetLastError(), plat::kErrorInvalidHandle);
  EXPECT_FALSE(plat::SetEvent(h));
  EXPECT_FALSE(plat::ResetEvent(0x12345678));
}

// Another process holds the event: our create reports 183, and our set ends its wait.
TEST_F(KernelEvent, SharedWithAnotherProcess) {
  ChildProcess child([](const std::function<void(char)>& report) {
    Handle h = plat::CreateEvent(u"OrvalisAutoData", false, false);
    // The last error is read straight after the create: 0 means that the child made the event and
    // did not find one.
    report(h != plat::kNoHandle && plat::GetLastError() == 0 ? 'c' : 'x');
    std::uint32_t r = plat::WaitForSingleObject(h, ChildProcess::kSafetyTimeoutMs);
    report(r == plat::kWaitObject0 ? 's' : 't');
  });
  ASSERT_TRUE(child.started());
  // Waiting for this byte lets the child create first. Without it the parent could win, and the
  // child would report 'x'.
  ASSERT_EQ(child.Next(), 'c');
  Handle h = plat::CreateEvent(u"OrvalisAutoData", false, false);
  ASSERT_NE(h, plat::kNoHandle);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorAlreadyExists);
  plat::SetEvent(h);
  // Read before the probe below: a probe made earlier could take the signal that the child is
  // waiting for.
  EXPECT_EQ(child.Next(), 's');
  EXPECT_FALSE(Signalled(h)) << "the child's wait took the auto-reset signal";
  plat::CloseHandle(h);
}

// The event lives while any process holds it, and ends with a holder killed by -9.
TEST_F(KernelEvent, LivesUntilTheLastHolderIsKilled) {
  // The body returns without closing the handle; ChildProcess then blocks the child in a read, so
  // the event stays held until the kill.
  ChildProcess child([](const std::function<void(char)>& report) {
    Handle h = plat::CreateEvent(u"Held", true, false);
    plat::SetEvent(h);
    report(h != plat::kNoHandle ? 'r' : 'x');
  });
  ASSERT_EQ(child.Next(), 'r');
  Handle h = plat::CreateEvent(u"Held", true, false);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorAlreadyExists);
  EXPECT_TRUE(Signalled(h));
  plat::CloseHandle(h);

  h = plat::CreateEvent(u"Held", true, false);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorAlreadyExists) << "the child still holds it";
  plat::CloseHandle(h);

  // SIGKILL gives the child no chance to close its handle, and Kill() reaps it before returning,
  // so the next create runs with the holder gone.
  int status = child.Kill();
  EXPECT_TRUE(WIFSIGNALED(status));
  h = plat::CreateEvent(u"Held", true, false);
  ASSERT_NE(h, plat::kNoHandle);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorSuccess);
  EXPECT_FALSE(Signalled(h));
  plat::CloseHandle(h);
}

}  // namespace
