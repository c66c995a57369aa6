// Memory, paths, metrics, sound and the last error.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/base/command_line.h"
#include "platform/base/error.h"
#include "platform/base/memory.h"
#include "platform/base/metrics.h"
#include "platform/base/paths.h"
#include "platform/base/sound.h"
#include "support/test_env.h"

namespace {

TEST(LocalAlloc, ZeroFilledAndFreeable) {
  auto* p = static_cast<unsigned char*>(plat::LocalAlloc(plat::kMemZeroInit, 4096));
  ASSERT_NE(p, nullptr);
  // Fatal, so a block that is not cleared reports its first bad index and not up to 4096 failures.
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(p[i], 0) << i;
  EXPECT_EQ(plat::LocalFree(p), nullptr);
  EXPECT_EQ(plat::LocalFree(nullptr), nullptr);
}

// Both slash kinds separate, while empty and "." parts are dropped. Any ".." is refused, even in
// "\a\..\b", which would still end up under the root.
TEST(DevicePaths, MapUnderTheRootOnly) {
  testing_support::TestDirs dirs;
  const std::string root = plat::DeviceRoot();
  // The device root is kept with links resolved, so the test folder's path is made canonical
  // before comparing.
  EXPECT_EQ(std::filesystem::path(root), std::filesystem::canonical(dirs.root()));
  struct Case {
    const char16_t* device;
    bool ok;
    std::string host;
  };
  const Case cases[] = {
      {u"\\FlashDisk\\Fennwick\\WallpaperKestrin.bmp", true,
       "/FlashDisk/Fennwick/WallpaperKestrin.bmp"},
      {u"FlashDisk/a.bmp", true, "/FlashDisk/a.bmp"},
      {u"\\\\a\\.\\b\\", true, "/a/b"},
      {u"\\", true, ""},
      {u"\\a\\..\\b", false, ""},
      {u"..", false, ""},
      {u"\\a\\..", false, ""},
  };
  for (const Case& c : cases) {
    // A marker value, to show that a refused path leaves the output string untouched.
    std::string host = "unchanged";
    EXPECT_EQ(plat::MapDevicePath(c.device, &host), c.ok);
    EXPECT_EQ(host, c.ok ? root + c.host : std::string("unchanged"));
  }
  // A null path is refused before the output pointer is used.
  EXPECT_FALSE(plat::MapDevicePath(nullptr, nullptr));
}

TEST(DevicePaths, RootIsCreatedOrTheFailureNamed) {
  testing_support::TestDirs dirs;
  std::string error;
  // Two missing levels, so the parents have to be created as well.
  const std::string fresh = dirs.root() + "/a/b";
  ASSERT_TRUE(plat::InitDeviceRoot(fresh, &error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(fresh));
  EXPECT_EQ(plat::DeviceRoot(), fresh);
  testing_support::WriteFile(dirs.root() + "/file", "x");
  // A regular file stands where a folder is needed, so nothing can be created below it.
  EXPECT_FALSE(plat::InitDeviceRoot(dirs.root() + "/file/sub", &error));
  EXPECT_NE(error.find(dirs.root() + "/file/sub"), std::string::npos) << error;
  EXPECT_EQ(plat::DeviceRoot(), fresh) << "a failed choice keeps the previous root";
}

TEST(Metrics, ScreenSizeParsingAndMetrics) {
  plat::Size size;
  EXPECT_TRUE(plat::ParseSize("1920x1080", &size));
  EXPECT_EQ(size.width, 1920);
  EXPECT_EQ(size.height, 1080);
  EXPECT_TRUE(plat::ParseSize("16384x1", &size));
  // Both sides must be plain decimal numbers from 1 to 16384 around one small x: 16384 passes
  // above and 16385 fails here, as do signs, spaces, hex and trailing text.
  for (const char* bad : {"", "800", "800x", "x480", "0x480", "800x480x", "16385x10", "-1x5",
                          "800X480", " 800x480", "800x0x1E0", "+8x8"})
    EXPECT_FALSE(plat::ParseSize(bad, &size)) << bad;
  plat::SetScreenSize(640, 360);
  EXPECT_EQ(plat::GetSystemMetric(plat::kMetricScreenWidth), 640);
  EXPECT_EQ(plat::GetSystemMetric(plat::kMetricScreenHeight), 360);
  // An index that is not known gives 0.
  EXPECT_EQ(plat::GetSystemMetric(77), 0);
  // The screen size is shared by the process, so later tests find 800x480 and not this test's
  // 640x360.
  plat::SetScreenSize(800, 480);
}

void CountingPlayer(std::uint32_t type) {
  static_cast<void>(type);
  plat::SetLastError(type);  // visible side effect of the player
}

TEST(Sound, PlayerGetsTheAlertAndSilenceStillCounts) {
  // The count runs on for the whole process, so only the difference is compared.
  std::uint32_t before = plat::AlertCount();
  plat::SetAlertPlayer(nullptr);
  plat::PlayAlertSound(plat::kSoundExclamation);
  // Cleared first, so that the value read below can come only from the player.
  plat::SetLastError(0);
  plat::SetAlertPlayer(CountingPlayer);
  plat::PlayAlertSound(plat::kSoundExclamation);
  plat::SetAlertPlayer(nullptr);
  // The last error is kept per thread, so finding it here also shows that the player ran on the
  // calling thread.
  EXPECT_EQ(plat::GetLastError(), plat::kSoundExclamation);
  // Two alerts, the one without a player included.
  EXPECT_EQ(plat::AlertCount(), before + 2);
}

TEST(LastError, PerThreadAndMappedFromErrno) {
  plat::SetLastError(plat::kErrorAlreadyExists);
  std::uint32_t other = 1;
  // The join ends the thread before its result is read. A new thread starts without an error,
  // whatever this one has set.
  std::thread([&] { other = plat::GetLastError(); }).join();
  EXPECT_EQ(other, plat::kErrorSuccess);
  EXPECT_EQ(plat::GetLastError(), plat::kErrorAlreadyExists);
  EXPECT_EQ(plat::ErrorFromErrno(ENOENT), plat::kErrorFileNotFound);
  EXPECT_EQ(plat::ErrorFromErrno(EACCES), plat::kErrorAccessDenied);
  // An errno without a mapping of its own becomes the generic error.
  EXPECT_EQ(plat::ErrorFromErrno(EIO), plat::kErrorGeneric);
}

TEST(LastError, TextGivesTheCodeAndWhatItMeans) {
  const struct {
    std::uint32_t code;
    const char* text;
  } cases[] = {
      {plat::kErrorAccessDenied, "error 5: access denied"},
      {plat::kErrorTimeout, "error 1460: timed out"},
      {plat::kErrorBusy, "error 170: busy"},
      {4242, "error 4242"},  // a code the platform never sets keeps its number only
  };
  for (const auto& c : cases) EXPECT_EQ(plat::ErrorText(c.code), c.text);
}

}  // namespace
