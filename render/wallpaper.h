// The background bitmap, loaded once from the fixed wallpaper file.
#pragma once
#include <cstdint>

#include "platform/base/types.h"
#include "platform/draw/draw.h"

struct WallpaperRecord {
  plat::Hgdiobj bitmap;
  plat::BitmapInfo info;  // width and height are the ones used
  std::int32_t width;
  std::int32_t height;
};

extern WallpaperRecord Wallpaper;
inline constexpr const char16_t* kWallpaperPath = u"\\FlashDisk\\Fennwick\\WallpaperKestrin.bmp";

// Loads the wallpaper file into Wallpaper, replacing one loaded before. False (Wallpaper
// empty) when the file is missing or is no bitmap.
bool LoadWallpaper();

// Runs right after LoadSettings: in BkMode 1 loads the wallpaper, and when that fails
// the background is plain (UsePlainBackground).
void LoadSelectedWallpaper();
