// Bitmap files: valid files of several layouts load with their size and pixels; files
// that lie about their size, or are too large, are refused with a reason.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/paths.h"
#include "platform/draw/bitmap_file.h"
#include "platform/draw/draw.h"
#include "support/test_env.h"
#include "tests/platform/draw/draw_fixture.h"

namespace {

// Stores the low 16 bits of `v` at `at`, low byte first as bitmap files have them, whatever the
// host's byte order. It overwrites bytes that must already exist, so `at + 1` has to lie inside
// the string; it never grows it.
void PutU16(std::string& s, std::size_t at, std::uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so 0xFFFFFFF0 becomes the bytes F0 FF FF FF. The four bytes from `at` on must
// already exist.
void PutU32(std::string& s, std::size_t at, std::uint32_t v) {
  PutU16(s, at, v & 0xFFFF);
  PutU16(s, at + 2, v >> 16);
}

// The colour depends on the position, so swapped rows, columns or channels show up as a mismatch.
// From x = 7 on, x * 40 exceeds 255 (280), so the wider pictures rely on Rgb keeping the low byte
// of each argument.
plat::ColorRef Colour(int x, int y) {
  return plat::Rgb(x * 40, y * 60, 200 - x * 10);
}

// A file with a 40-byte info header: `palette` (0x00RRGGBB entries) then `pixels`.
std::string MakeFile(int w, int h, int bpp, std::uint32_t compression,
                     const std::vector<std::uint32_t>& palette, const std::string& pixels) {
  // 14 bytes of file header and 40 of info header. Fields not written below stay zero.
  std::string f(14 + 40, '\0');
  f[0] = 'B';
  f[1] = 'M';
  // The pixels start right after the palette: at 54 without one, at 70 with four entries of 4
  // bytes.
  PutU32(f, 10, static_cast<std::uint32_t>(14 + 40 + palette.size() * 4));
  PutU32(f, 14, 40);
  PutU32(f, 18, static_cast<std::uint32_t>(w));
  // The cast keeps the sign bits, so a top-down height of -4 is stored as 0xFFFFFFFC.
  PutU32(f, 22, static_cast<std::uint32_t>(h));
  PutU16(f, 26, 1);
  PutU16(f, 28, static_cast<std::uint32_t>(bpp));
  PutU32(f, 30, compression);
  PutU32(f, 34, static_cast<std::uint32_t>(pixels.size()));
  PutU32(f, 46, static_cast<std::uint32_t>(palette.size()));
  for (std::uint32_t c : palette) {
    std::string entry(4, '\0');
    // Low byte first turns 0x00RRGGBB into blue, green, red, zero, the order of a palette entry in
    // the file.
    PutU32(entry, 0, c);
    f += entry;
  }
  f += pixels;
  // The total size is known only now that palette and pixels are appended.
  PutU32(f, 2, static_cast<std::uint32_t>(f.size()));
  return f;
}

// 24 bits, rows bottom-up (or top-down with a negative height), padded to 4 bytes.
std::string Make24(int w, int h, bool topDown = false) {
  std::string pixels;
  // A width of 5 gives 15 bytes a row and 1 of padding. The outer % 4 turns the 4 that a width of
  // 4 (12 bytes) would give into 0.
  int pad = (4 - (w * 3) % 4) % 4;
  for (int row = 0; row < h; ++row) {
    // `row` counts in file order and `y` in picture order: bottom-up, the first row written is the
    // picture's last.
    int y = topDown ? row : h - 1 - row;
    for (int x = 0; x < w; ++x) {
      plat::ColorRef c = Colour(x, y);
      pixels += static_cast<char>((c >> 16) & 0xFF);  // blue, green, red
      pixels += static_cast<char>((c >> 8) & 0xFF);
      pixels += static_cast<char>(c & 0xFF);
    }
    pixels.append(static_cast<std::size_t>(pad), '\0');
  }
  return MakeFile(w, topDown ? -h : h, 24, 0, {}, pixels);
}

// 8 bits with a palette of four colours; pixel (x, y) has index (x + y) % 4.
const std::vector<std::uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
plat::ColorRef PaletteColour(int x, int y) {
  std::uint32_t rgb = kPalette[static_cast<std::size_t>((x + y) % 4)];
  // The shifted values still carry higher channels (0xFF0000 >> 8 is 0xFF00), so this too needs
  // Rgb to keep just the low byte.
  return plat::Rgb(rgb >> 16, rgb >> 8, rgb);
}
std::string Make8(int w, int h) {
  std::string pixels;
  // Rounds the row up to a multiple of 4: a width of 7 gives 8 bytes, and the loop fills the extra
  // one with 0.
  int stride = (w + 3) / 4 * 4;
  for (int row = 0; row < h; ++row) {
    int y = h - 1 - row;
    for (int x = 0; x < stride; ++x) pixels += static_cast<char>(x < w ? (x + y) % 4 : 0);
  }
  return MakeFile(w, h, 8, 0, kPalette, pixels);
}

// The same picture as Make8, run-length encoded: one run per pixel, end of line, end.
std::string MakeRle8(int w, int h) {
  std::string pixels;
  for (int row = 0; row < h; ++row) {
    int y = h - 1 - row;
    for (int x = 0; x < w; ++x) {
      // Each pixel is a pair: a run length of 1, then the palette index. Unlike in Make8, rows are
      // not padded; a row of 6 takes 12 bytes plus its end marker.
      pixels += '\x01';
      pixels += static_cast<char>((x + y) % 4);
    }
    // The explicit length is needed, since a plain literal would end at its first zero byte and
    // add nothing.
    pixels += std::string("\0\0", 2);
  }
  pixels += std::string("\0\x01", 2);
  return MakeFile(w, h, 8, 1, kPalette, pixels);
}

// Checks the loaded bitmap's size and every pixel.
void ExpectPixels(plat::Hgdiobj bitmap, int w, int h,
                  const std::function<plat::ColorRef(int, int)>& colour) {
  // A failed ASSERT leaves just this helper; the calling test goes on with its next statement.
  ASSERT_NE(bitmap, plat::kNoHandle);
  plat::BitmapInfo info{};
  ASSERT_EQ(plat::GetObject(bitmap, sizeof(info), &info), 24);
  EXPECT_EQ(info.width, w);
  EXPECT_EQ(info.height, h);
  cairo_surface_t* surface = plat::BitmapSurface(bitmap);
  // Stops at the first wrong pixel, so a bad picture gives one message and not one per pixel.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(draw_test::SurfacePixel(surface, x, y), colour(x, y)) << x << "," << y;
}

TEST(BitmapFile, ValidLayoutsLoadWithTheirSizeAndPixels) {
  struct Case {
    const char* name;
    std::string file;
    int w, h;
    std::function<plat::ColorRef(int, int)> colour;
  };
  // The widths make padding matter: 5 and 6 pixels of 24 bits need 1 and 2 bytes, and 7 pixels of
  // 8 bits need 1. A loader that ignored the padding would shift the later rows.
  const Case cases[] = {
      {"24-bit", Make24(5, 3), 5, 3, Colour},
      {"24-bit top-down", Make24(6, 4, true), 6, 4, Colour},
      {"8-bit", Make8(7, 5), 7, 5, PaletteColour},
      {"8-bit run-length", MakeRle8(6, 3), 6, 3, PaletteColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason;
    plat::Hgdiobj bitmap = plat::LoadBitmapMemory(c.file.data(), c.file.size(), &reason);
    EXPECT_EQ(reason, "");
    ExpectPixels(bitmap, c.w, c.h, c.colour);
    EXPECT_TRUE(plat::DeleteObject(bitmap));
  }
}

TEST(BitmapFile, LiesAndExcessAreRefusedWithAReason) {
  struct Case {
    const char* name;
    std::function<std::string()> make;
    const char* reason;  // a part of the reason
  };
  // Takes the file by value and returns the changed copy, so calls can be nested to falsify
  // several fields.
  auto withHeader = [](std::string f, std::size_t at, std::uint32_t v) {
    PutU32(f, at, v);
    return f;
  };
  // Most cases break one field of a valid file. The first three cut the 246 bytes of an 8x8
  // picture to 100 and remove one lie at a time: the file size of 246 is caught first, then the
  // image size of 192 with just 46 bytes left, and with that size set to 0 the dimensions alone
  // must show that pixels are missing.
  const Case cases[] = {
      {"cut short, size unchanged", [] { return Make24(8, 8).substr(0, 100); },
       "declared file size"},
      {"cut short, file size adjusted",
       [&] { return withHeader(Make24(8, 8).substr(0, 100), 2, 100); }, "image size"},
      {"cut short, both sizes adjusted",
       [&] { return withHeader(withHeader(Make24(8, 8).substr(0, 100), 2, 100), 34, 0); },
       "cut short"},
      {"pixel offset beyond the file", [&] { return withHeader(Make24(4, 4), 10, 100000); },
       "pixel offset"},
      {"pixel offset inside the headers", [&] { return withHeader(Make24(4, 4), 10, 20); },
       "pixel offset"},
      {"image size beyond the file", [&] { return withHeader(Make24(4, 4), 34, 1 << 20); },
       "image size"},
      {"zero width", [&] { return withHeader(Make24(4, 4), 18, 0); }, "invalid dimensions"},
      {"negative width", [&] { return withHeader(Make24(4, 4), 18, 0xFFFFFFF0u); },
       "invalid dimensions"},
      {"huge side", [&] { return withHeader(Make24(4, 4), 18, 100000); }, "too large"},
      {"over the pixel limit",
       [&] { return withHeader(withHeader(Make24(4, 4), 18, 10000), 22, 10000); }, "limit"},
      {"no signature",
       [] {
         std::string f = Make24(2, 2);
         f[0] = 'X';
         return f;
       },
       "signature"},
      {"too short", [] { return std::string("BM\0\0", 4); }, "too short"},
      {"unknown header size", [&] { return withHeader(Make24(2, 2), 14, 20); }, "header size"},
      {"header past the end", [] { return Make24(2, 2).substr(0, 30); }, "declared file size"},
      {"odd bits per pixel",
       [] {
         std::string f = Make24(2, 2);
         // The bit count is a 16-bit field; a 32-bit write here would run into the compression
         // field at 30.
         PutU16(f, 28, 7);
         return f;
       },
       "bits per pixel"},
      {"jpeg inside", [&] { return withHeader(Make24(2, 2), 30, 4); }, "compression"},
      {"palette too large", [&] { return withHeader(Make8(4, 4), 46, 300); }, "palette"},
      {"palette past the end", [&] { return withHeader(Make8(4, 4), 46, 200); }, "palette"},
  };
  for (const Case& c : cases) {
    std::string file = c.make();
    std::string reason;
    EXPECT_EQ(plat::LoadBitmapMemory(file.data(), file.size(), &reason), plat::kNoHandle) << c.name;
    // Looks for a fragment, so the wording around it can change, but a file refused for a
    // different reason than the intended one still fails.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
  }
  // A caller that does not want the reason may pass null for it.
  EXPECT_EQ(plat::LoadBitmapMemory(nullptr, 0, nullptr), plat::kNoHandle);
}

TEST(BitmapFile, LoadsFromHostAndDevicePaths) {
  testing_support::TestDirs dirs;
  // The host path and the device path below name the same file: the device root maps to
  // dirs.root() and backslashes separate the folders.
  std::string path = dirs.root() + "/FlashDisk/Fennwick/WallpaperKestrin.bmp";
  testing_support::WriteFile(path, Make24(10, 5));
  std::string reason;
  plat::Hgdiobj fromHost = plat::LoadBitmapFile(path.c_str(), &reason);
  ExpectPixels(fromHost, 10, 5, Colour);
  plat::Hgdiobj fromDevice =
      plat::LoadBitmapDevicePath(u"\\FlashDisk\\Fennwick\\WallpaperKestrin.bmp");
  ExpectPixels(fromDevice, 10, 5, Colour);
  plat::DeleteObject(fromHost);
  plat::DeleteObject(fromDevice);

  std::string missing = dirs.root() + "/nothing.bmp";
  EXPECT_EQ(plat::LoadBitmapFile(missing.c_str(), &reason), plat::kNoHandle);
  // `reason` is reused between calls, so finding the path in it shows that this failure wrote its
  // own text.
  EXPECT_NE(reason.find(missing), std::string::npos) << reason;
  EXPECT_EQ(plat::LoadBitmapDevicePath(u"\\nothing.bmp"), plat::kNoHandle);
  // Climbing above the device root with ".." gives no bitmap.
  EXPECT_EQ(plat::LoadBitmapDevicePath(u"\\..\\..\\etc\\passwd"), plat::kNoHandle);

  // Replaces the good file with its first 80 bytes, while its header still declares 214: 54 of
  // headers and 5 rows of 32.
  testing_support::WriteFile(path, Make24(10, 5).substr(0, 80));
  EXPECT_EQ(plat::LoadBitmapFile(path.c_str(), &reason), plat::kNoHandle);
  EXPECT_NE(reason.find(path + ": declared file size"), std::string::npos) << reason;
}

TEST(BitmapFile, CheckedInFixturesLoad) {
  struct Case {
    const char* name;
    int w, h;
    bool loads;
  };
  const Case cases[] = {{"bmp/wallpaper_100x50_24.bmp", 100, 50, true},
                        {"bmp/wallpaper_100x50_8.bmp", 100, 50, true},
                        {"bmp/truncated_24.bmp", 0, 0, false},
                        {"bmp/lying_size_24.bmp", 0, 0, false}};
  for (const Case& c : cases) {
    const std::string path = testing_support::FixturePath(c.name);
    // Without this check a missing fixture would pass for a refused one, since two of the cases
    // expect no bitmap.
    ASSERT_TRUE(testing_support::InputExists(path));
    std::string reason;
    plat::Hgdiobj bitmap = plat::LoadBitmapFile(path.c_str(), &reason);
    EXPECT_EQ(bitmap != plat::kNoHandle, c.loads) << c.name << ": " << reason;
    // Reached for the refused files, and also after an unexpected failure, which the line above
    // has already recorded.
    if (!bitmap) continue;
    plat::BitmapInfo info{};
    plat::GetObject(bitmap, sizeof(info), &info);
    EXPECT_EQ(info.width, c.w) << c.name;
    EXPECT_EQ(info.height, c.h) << c.name;
    plat::DeleteObject(bitmap);
  }
}

}  // namespace
