// Which SDL video drivers to try, from the environment. SDL is never left to pick one
// itself: without a display it would quietly choose "offscreen".
#pragma once
#include <string>

namespace plat {

struct VideoDriverList {
  const char* names[3] = {nullptr, nullptr, nullptr};
  int count = 0;
};

// `sdlDriver` is $SDL_VIDEODRIVER (an explicit choice, tried alone); otherwise x11 when
// $DISPLAY is set, wayland when $WAYLAND_DISPLAY is set, kmsdrm when a DRM device exists.
// An empty list means there is no display.
VideoDriverList ChooseVideoDrivers(const char* sdlDriver, const char* x11Display,
                                   const char* waylandDisplay, bool kmsdrmDevice);
// Whether a display is available at all, for choosing a backend (SDL_VIDEODRIVER aside).
bool DisplayAvailable(const char* x11Display, const char* waylandDisplay, bool kmsdrmDevice);
bool KmsdrmDeviceExists();
// Why `driver` could not start, in the user's terms: the display it was pointed at
// ($DISPLAY, $WAYLAND_DISPLAY) or the folder of the DRM devices, then SDL's words.
std::string DriverFailure(const char* driver, const char* x11Display, const char* waylandDisplay,
                          const char* sdlError);

}  // namespace plat
