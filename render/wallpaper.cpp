// The wallpaper: the fixed bitmap file under the device root, loaded once.
#include "render/wallpaper.h"

void ReleaseWallpaper(WallpaperRecord& wallpaper) {
  if (wallpaper.bitmap != plat::kNoHandle) plat::DeleteObject(wallpaper.bitmap);
  wallpaper = WallpaperRecord{};
}

bool LoadWallpaper(WallpaperRecord& wallpaper) {
  ReleaseWallpaper(wallpaper);
  // BkImage does not select the file: it is always the same one.
  wallpaper.bitmap = plat::LoadBitmapDevicePath(kWallpaperPath);
  if (wallpaper.bitmap == plat::kNoHandle) return false;
  plat::GetObject(wallpaper.bitmap, sizeof(wallpaper.info), &wallpaper.info);
  wallpaper.width = wallpaper.info.width;
  wallpaper.height = wallpaper.info.height;
  return true;
}

void LoadSelectedWallpaper(ViewerSettings& settings, WallpaperRecord& wallpaper) {
  if (settings.BkMode == kBkModeWallpaper && !LoadWallpaper(wallpaper))
    UsePlainBackground(settings);
}
