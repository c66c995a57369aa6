// Placeholder until the drawing layer lands: a load counts as failed.
#include "render/wallpaper.h"

WallpaperRecord Wallpaper{};

bool LoadWallpaper() { return false; }
