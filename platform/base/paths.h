// The device root and device paths. A device path such as
// "\FlashDisk\Fennwick\WallpaperKestrin.bmp" maps to
// "<root>/FlashDisk/Fennwick/WallpaperKestrin.bmp"; nothing maps outside <root>.
#pragma once
#include <string>

namespace plat {

// Chooses the root: `explicitRoot` when not empty (--root), else $ORVALIS_ROOT, else
// $XDG_DATA_HOME/orvalisview, else ~/.local/share/orvalisview. Creates it when missing.
// False, with the reason in *error, when it cannot be made.
bool InitDeviceRoot(const std::string& explicitRoot, std::string* error);
// The root chosen by InitDeviceRoot (initialised from the environment on first use).
const std::string& DeviceRoot();

// Maps a device path (backslashes or slashes, leading separator optional) to a host
// path under the root. Refuses "..", empty components' escape tricks, NUL and any
// path that would leave the root: returns false then.
bool MapDevicePath(const char16_t* devicePath, std::string* hostPath);

}  // namespace plat
