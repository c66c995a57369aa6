// Display backends, listed in one table and picked by name: "headless" (memory only)
// and "sdl" (SDL2, software renderer: a window on X11 or Wayland, full screen on KMSDRM).
#pragma once
#include <cstdint>
#include <string>

namespace plat {

struct DisplayOptions {
  std::string backend;     // "" chooses sdl where a display is available
  std::int32_t width = 0;  // 0: the backend's screen (800x480 headless)
  std::int32_t height = 0;
};

// Opens the backend and starts the window system with the screen size. False with a
// reason when no display is available, e.g. "no display (DISPLAY and WAYLAND_DISPLAY
// unset, no KMSDRM device); --display headless runs without one".
bool OpenDisplay(const DisplayOptions& options, std::string* error);
void CloseDisplay();
const char* DisplayBackendName();  // "headless", "sdl" or "" before OpenDisplay

// Called by the message loop each turn: presents the composed screen when it changed and
// turns the backend's events into pointer input and close requests.
void PumpDisplay();
// How long the loop may sleep before the next PumpDisplay: kInfinite for headless, a few
// milliseconds for SDL, whose events cannot be polled on a descriptor.
std::uint32_t DisplayPollIntervalMs();

}  // namespace plat
