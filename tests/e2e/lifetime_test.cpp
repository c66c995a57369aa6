// The program's life from outside: start-up with and without the companion, the ways it
// is closed, a start-up that fails, and what the message port refuses.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "e2e/e2e_support.h"
#include "platform/base/error.h"
#include "platform/kernel/kernel.h"

namespace {

using e2e::Ctl;
using e2e::Viewer;
using testing_support::TestDirs;

const char* const kSwitchLines[] = {"ERROR -- Unable to disable PAN/SCROLL gestures",
                                    "ERROR -- Unable to enable DM gestures",
                                    "<<<<< Now using DIRECTMANIPULATION Gestures >>>>>",
                                    "ERROR -- Unable to disable DM gestures",
                                    "ERROR -- Unable to enable PAN/SCROLL gestures",
                                    ">>>>> Now using PAN/SCROLL Gestures <<<<<"};

TEST(LifetimeE2E, AloneTheCompanionEventIsCreatedAndClosedAgain) {
  TestDirs dirs;
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  // The program no longer holds the event: creating it now makes it anew.
  plat::Handle event = plat::CreateEvent(u"OrvalisAutoData", false, false);
  ASSERT_NE(event, plat::kNoHandle);
  EXPECT_NE(plat::GetLastError(), plat::kErrorAlreadyExists);
  // Starting the companion later does not change the mode: 0x8000 sets nothing.
  EXPECT_EQ(Ctl({"post", "0x8000"}).exitCode, 0);
  EXPECT_EQ(plat::WaitForSingleObject(event, 300), plat::kWaitTimeout);
  plat::CloseHandle(event);
  EXPECT_EQ(viewer.Close(), 0);
}

TEST(LifetimeE2E, WithTheCompanionPost8000SetsItsEvent) {
  TestDirs dirs;
  plat::Handle event = plat::CreateEvent(u"OrvalisAutoData", false, false);
  ASSERT_NE(event, plat::kNoHandle);
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  EXPECT_EQ(Ctl({"post", "0x8000"}).exitCode, 0);
  EXPECT_EQ(plat::WaitForSingleObject(event, 10000), plat::kWaitObject0);
  EXPECT_EQ(viewer.Close(), 0);
  plat::CloseHandle(event);
}

TEST(LifetimeE2E, ShowDmSwitchesAndSaysSo) {
  for (bool dm : {false, true}) {
    TestDirs dirs;
    e2e::SetRegistryValues(dirs, {{"ShowDM", dm ? "dword:00000001" : "dword:00000000"}});
    Viewer viewer(dirs);
    ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
    ASSERT_EQ(viewer.Close(), 0);
    std::string log = viewer.DebugLog();
    if (dm) {
      EXPECT_NE(log.find("<<<<< Now using DIRECTMANIPULATION Gestures >>>>>"), std::string::npos)
          << log;
    } else {
      for (const char* line : kSwitchLines) EXPECT_EQ(log.find(line), std::string::npos) << line;
    }
  }
}

TEST(LifetimeE2E, CloseRequestEndsWithZeroAndSignalsWithTheShellsCode) {
  for (int how : {0, SIGTERM, SIGINT}) {
    TestDirs dirs;
    Viewer viewer(dirs);
    ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
    int code;
    if (how == 0) {
      code = viewer.Close();
    } else {
      viewer.process().Signal(how);
      code = viewer.process().Wait();
    }
    EXPECT_EQ(code, how == 0 ? 0 : 128 + how)
        << "signal " << how << ": " << viewer.process().Stderr();
    EXPECT_TRUE(viewer.process().ExitedByItself()) << "signal " << how << " killed it";
    // Gone: no window of the class any more.
    EXPECT_EQ(Ctl({"post", "0x8000"}).exitCode, 1);
  }
}

TEST(LifetimeE2E, RawTouchQueueFailureIsReportedAndExitsOne) {
  TestDirs dirs;
  setenv("ORVALIS_FAULTS", "queue-create", 1);
  std::string snapshot = dirs.root() + "/../failed.png";
  e2e::ToolResult result = e2e::Run(
      "orvalisview", {"--display", "headless", "--root", dirs.root(), "--snapshot", snapshot});
  unsetenv("ORVALIS_FAULTS");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("TouchInput"), std::string::npos) << result.err;
  // The window was shown and painted once before the program gave up.
  EXPECT_FALSE(testing_support::ReadFile(snapshot).empty());
}

TEST(LifetimeE2E, ClientSnapshotHasTheClientAreaSize) {
  TestDirs dirs;
  Viewer viewer(dirs, {"--screen", "640x400"});
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  std::string file = dirs.root() + "/../client.png";
  ASSERT_EQ(Ctl({"snapshot", "--client", file}).exitCode, 0);
  std::string png = testing_support::ReadFile(file);
  ASSERT_GT(png.size(), 24u);
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  unsigned width = be32(16), height = be32(20);
  // Below the caption and inside the border: smaller than the screen, but most of it.
  EXPECT_LT(width, 640u);
  EXPECT_GT(width, 600u);
  EXPECT_LT(height, 400u);
  EXPECT_GT(height, 340u);
  EXPECT_EQ(viewer.Close(), 0);
}

TEST(LifetimeE2E, RefusedMessagesChangeNothing) {
  TestDirs dirs;
  Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  // A destruction or quit message from outside must not end the program.
  EXPECT_NE(Ctl({"post", "0x0002"}).exitCode, 0);
  EXPECT_NE(Ctl({"post", "0x0012"}).exitCode, 0);
  EXPECT_NE(Ctl({"post", "0xC000"}).exitCode, 0);
  EXPECT_EQ(Ctl({"wait", "--timeout", "1"}).exitCode, 0);
  EXPECT_EQ(viewer.Close(), 0);
}

}  // namespace
