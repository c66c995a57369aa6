// orvalis-touch --companion waiting for a window that never comes: SIGINT and SIGTERM end
// the wait with 130 and 143 and let the event go, and a second companion is refused while
// the first holds the event.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "e2e/e2e_support.h"
#include "platform/base/error.h"
#include "platform/kernel/kernel.h"

namespace {

namespace fs = std::filesystem;

// The companion's process holds the event: one of its descriptors is the event's lock.
bool HoldsEvent(pid_t pid) {
  std::error_code ec;
  for (const fs::directory_entry& fd :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const fs::path target = fs::read_symlink(fd.path(), ec);
    if (!ec && target.filename() == "ev-OrvalisAutoData.lock") return true;
  }
  return false;
}

// Waits (at most 20 s) until the companion holds the event.
bool AwaitHold(const e2e::Background& tool) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!HoldsEvent(tool.pid())) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Nobody holds the event any more: opening it creates it.
bool EventReleased() {
  const plat::Handle event = plat::CreateEvent(u"OrvalisAutoData", false, false);
  const bool existed = plat::GetLastError() == plat::kErrorAlreadyExists;
  plat::CloseHandle(event);
  return !existed;
}

const std::vector<std::string> kWaiting = {"--companion",  "--wait-window", "3600", "--class",
                                           "NoSuchWindow", "send",          "x=1"};

TEST(CompanionWaitE2E, SignalsEndTheWaitForTheWindow) {
  for (const auto& [signal, code] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    testing_support::TestDirs dirs;
    e2e::Background tool("orvalis-touch", kWaiting, dirs.root());
    ASSERT_TRUE(AwaitHold(tool)) << tool.Stderr();
    tool.Signal(signal);
    EXPECT_EQ(tool.Wait(5000), code) << tool.Stderr();
    EXPECT_EQ(tool.Stderr(), "");
    EXPECT_TRUE(EventReleased());
  }
}

TEST(CompanionWaitE2E, ASecondCompanionIsRefused) {
  testing_support::TestDirs dirs;
  e2e::Background first("orvalis-touch", kWaiting, dirs.root());
  ASSERT_TRUE(AwaitHold(first)) << first.Stderr();
  const e2e::ToolResult second = e2e::Run("orvalis-touch", kWaiting);
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.err, "orvalis-touch: error: another companion holds \"OrvalisAutoData\"\n");
  EXPECT_EQ(second.out, "");
  // The refused one left the first one's event alone.
  EXPECT_TRUE(HoldsEvent(first.pid()));
  EXPECT_FALSE(EventReleased());
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(5000), 143) << first.Stderr();
  EXPECT_TRUE(EventReleased());
}

}  // namespace
