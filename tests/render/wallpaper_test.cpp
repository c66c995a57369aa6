// Loading the wallpaper file and showing it under the panel (BkMode 1).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/base/debug.h"
#include "tests/render/bmp_file.h"
#include "tests/render/canvas_pixels.h"
#include "tests/render/picture_check.h"
#include "tests/render/render_fixture.h"

namespace render_test {
namespace {

using WallpaperTest = RenderTest;

// Handle, size and header info must be cleared together, so that no size of an earlier picture
// outlives its bitmap.
void ExpectNothingHeld(const WallpaperRecord& wallpaper) {
  EXPECT_EQ(wallpaper.bitmap, plat::kNoHandle);
  EXPECT_EQ(wallpaper.width, 0);
  EXPECT_EQ(wallpaper.height, 0);
  EXPECT_EQ(wallpaper.info.width, 0);
}

// The device root is fresh for each test, so no file is there unless the test writes one.
TEST_F(WallpaperTest, MissingFileIsRefused) {
  EXPECT_FALSE(LoadWallpaper(render.wallpaper));
  ExpectNothingHeld(render.wallpaper);
}

TEST_F(WallpaperTest, BadFilesAreRefusedAndReleaseTheHeldBitmap) {
  const std::string good = QuadrantWallpaper(24);
  std::string lying = good;
  // In a BMP header the width is at bytes 18 to 21 and the height at 22 to 25, low byte first.
  // Setting byte 24 to 1 and clearing 22 and 23 makes the height 0x10000.
  lying[22] = lying[23] = '\0';  // height 0x10000: far more rows than the file holds
  lying[24] = '\x01';
  std::string hugeHeader = MakeBmp(1, 1, 24, Quadrant);
  hugeHeader[18] = hugeHeader[19] = '\0';
  hugeHeader[20] = '\x01';  // width 0x10000, height 0x10000: past the allocation limit
  hugeHeader[22] = hugeHeader[23] = '\0';
  hugeHeader[24] = '\x01';
  const struct {
    const char* name;
    std::string contents;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"header only", good.substr(0, 30)},
      {"lying height", lying},
      {"huge", hugeHeader},
      {"not a bitmap", "GIF89a this is not a device-independent bitmap"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWallpaper(good);
    // A good picture is loaded first in each round, so the refusal that follows has a bitmap to
    // let go of. Without it the checks would pass on a record that was empty all along.
    ASSERT_TRUE(LoadWallpaper(render.wallpaper));
    WriteWallpaper(c.contents);
    EXPECT_FALSE(LoadWallpaper(render.wallpaper));
    ExpectNothingHeld(render.wallpaper);
  }
}

// Opening a FIFO for reading can block until a writer comes, and /dev/zero never ends, so the kind
// of file has to be found out before any reading. The link to /dev/zero shows that the target of a
// link is judged, not the link.
TEST_F(WallpaperTest, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  const std::string path = dirs_.root() + "/FlashDisk/Fennwick/WallpaperKestrin.bmp";
  const struct {
    const char* name;
    void (*make)(const std::string& path);
  } cases[] = {
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); }},
      {"/dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWallpaper(QuadrantWallpaper(24));
    ASSERT_TRUE(LoadWallpaper(render.wallpaper));
    // mkfifo, create_directory and create_symlink need the name to be free.
    std::filesystem::remove(path);
    c.make(path);
    plat::DebugCaptureBegin();
    EXPECT_FALSE(LoadWallpaper(render.wallpaper));
    // The exact message shows that the file was refused for its kind and not for its contents.
    EXPECT_EQ(plat::DebugCaptureEnd(), "bitmap refused: " + path + ": not a regular file\n");
    ExpectNothingHeld(render.wallpaper);
    // Takes away the special file, or the link but not its target, so that the next round can
    // write a regular file under the same name.
    std::filesystem::remove(path);
  }
}

// Both depths show unscaled, not flipped, at the top left, with BkColor around them.
TEST_F(WallpaperTest, ShowsUnscaledTopLeftOnBkColor) {
  for (int bits : {24, 8}) {
    SCOPED_TRACE(bits);
    WriteWallpaper(QuadrantWallpaper(bits));
    ASSERT_TRUE(LoadWallpaper(render.wallpaper));
    EXPECT_EQ(render.wallpaper.width, 100);
    EXPECT_EQ(render.wallpaper.height, 50);
    // The set-up found no wallpaper and turned BkMode to 0, so it has to be switched on again
    // here.
    settings.BkMode = 1;
    settings.BkColor = 0x80A0C0;
    DrawBackground(render);
    EXPECT_EQ(CanvasPixel(render.canvas, 0, 0), kQuadTopLeft);
    EXPECT_EQ(CanvasPixel(render.canvas, 99, 0), kQuadTopRight);
    EXPECT_EQ(CanvasPixel(render.canvas, 0, 49), kQuadBottomLeft);
    EXPECT_EQ(CanvasPixel(render.canvas, 99, 49), kQuadBottomRight);
    // The quadrants of the 100x50 picture meet between columns 49 and 50 and rows 24 and 25, so
    // this pixel and the next are the two that touch at the centre. An offset of one pixel or a
    // vertical flip would change them.
    EXPECT_EQ(CanvasPixel(render.canvas, 49, 24), kQuadTopLeft);
    EXPECT_EQ(CanvasPixel(render.canvas, 50, 25), kQuadBottomRight);
    EXPECT_EQ(CanvasPixel(render.canvas, 100, 0), 0x80A0C0u);
    EXPECT_EQ(CanvasPixel(render.canvas, 10, 50), 0x80A0C0u);
    EXPECT_EQ(CanvasPixel(render.canvas, 799, 479), 0x80A0C0u);
  }
}

TEST_F(WallpaperTest, BkImageDoesNotSelectTheFile) {
  WriteWallpaper(QuadrantWallpaper(24));
  testing_support::WriteFile(dirs_.root() + "/FlashDisk/other.bmp", MakeBmp(7, 3, 24, Quadrant));
  // The loaded string is released before the field is pointed at a static array. The field goes
  // back to null after the load, because the array must not reach LocalFree.
  plat::LocalFree(settings.BkImage);
  settings.BkImage = nullptr;
  static char16_t other[] = u"\\FlashDisk\\other.bmp";
  settings.BkImage = other;
  EXPECT_TRUE(LoadWallpaper(render.wallpaper));
  settings.BkImage = nullptr;
  // The other file is 7x3, so the size tells which of the two was loaded.
  EXPECT_EQ(render.wallpaper.width, 100);
  EXPECT_EQ(render.wallpaper.height, 50);
}

TEST_F(WallpaperTest, PictureWithSmallWallpaper) {
  WriteWallpaper(QuadrantWallpaper(24));
  ASSERT_TRUE(LoadWallpaper(render.wallpaper));
  settings.BkMode = 1;
  DrawBackground(render);
  EXPECT_TRUE(MatchesReference(render.canvas, "bkmode1_wallpaper_100x50", PanelTextAreas()));
}

}  // namespace
}  // namespace render_test
