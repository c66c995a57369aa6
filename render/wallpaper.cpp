// The wallpaper: the fixed bitmap file under the device root, loaded once.
#include "render/wallpaper.h"

#include "settings/settings.h"

WallpaperRecord Wallpaper{};

bool LoadWallpaper() {
  if (Wallpaper.bitmap != plat::kNoHandle) {
    plat::DeleteObject(Wallpaper.bitmap);
    Wallpaper = WallpaperRecord{};
  }
  // BkImage does not select the file: it is always the same one.
  Wallpaper.bitmap = plat::LoadBitmapDevicePath(kWallpaperPath);
  if (Wallpaper.bitmap == plat::kNoHandle) return false;
  plat::GetObject(Wallpaper.bitmap, sizeof(Wallpaper.info), &Wallpaper.info);
  Wallpaper.width = Wallpaper.info.width;
  Wallpaper.height = Wallpaper.info.height;
  return true;
}

void LoadSelectedWallpaper() {
  if (Settings.BkMode == kBkModeWallpaper && !LoadWallpaper()) UsePlainBackground();
}
