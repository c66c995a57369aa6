// What each display backend provides. display.cpp lists them in one table, in order of
// preference, and picks one by name, or the first that can run here when none is named.
// Each backend lives in a folder of its own under backend/.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// The error when no backend is named and none can run here.
constexpr const char* kNoDisplayMessage =
    "no display (DISPLAY and WAYLAND_DISPLAY unset, no DRM device in /dev/dri); "
    "--display headless runs without one";

struct DisplayBackend {
  const char* name;
  // Whether the backend can run here, for the choice when none is named; null when it
  // runs only when asked for by name.
  bool (*available)();
  // Opens the backend. *width and *height come in as asked (0: the backend's screen) and
  // go out as the screen's size. False with the reason in *error.
  bool (*open)(std::int32_t* width, std::int32_t* height, std::string* error);
  void (*close)();
  void (*pump)();  // present when the screen changed; turn events into input
  std::uint32_t pollIntervalMs;
  // The refresh period of the open screen in microseconds; 0 when the backend cannot tell.
  std::uint32_t (*refreshPeriodUs)();
};

// The refresh period of a display that does not say: 60 Hz.
constexpr std::uint32_t kDefaultRefreshPeriodUs = 16667;

extern const DisplayBackend kHeadlessBackend;  // backend/headless
extern const DisplayBackend kSdlBackend;       // backend/sdl

}  // namespace plat
