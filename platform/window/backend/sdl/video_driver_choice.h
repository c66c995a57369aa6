// Which SDL video drivers to try, from the environment. SDL is never left to pick one
// itself: without a display it would quietly choose "offscreen".
#pragma once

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

}  // namespace plat
