// The background bitmap, loaded once from the fixed wallpaper file.
#pragma once
#include <cstdint>

#include "platform/base/types.h"
#include "platform/draw/draw.h"
#include "settings/settings.h"

struct WallpaperRecord {
  plat::Hgdiobj bitmap;
  plat::BitmapInfo info;  // width and height are the ones used
  std::int32_t width;
  std::int32_t height;
};

inline constexpr const char16_t* kWallpaperPath = u"\\FlashDisk\\Fennwick\\WallpaperKestrin.bmp";

// Loads the wallpaper file into `wallpaper`, replacing one loaded before. False (the record
// empty) when the file is missing or is no bitmap.
bool LoadWallpaper(WallpaperRecord& wallpaper);
// Deletes the loaded bitmap, if any, and empties the record.
void ReleaseWallpaper(WallpaperRecord& wallpaper);

// Runs right after LoadSettings: in BkMode 1 loads the wallpaper, and when that fails
// the background is plain (UsePlainBackground).
void LoadSelectedWallpaper(ViewerSettings& settings, WallpaperRecord& wallpaper);
