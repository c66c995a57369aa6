// Choosing, opening and driving the display backend.
#include "platform/window/display.h"

#include <cstdlib>

#include "platform/base/metrics.h"
#include "platform/kernel/kernel.h"
#include "platform/window/display_backend.h"
#include "platform/window/video_driver_choice.h"
#include "platform/window/window_system.h"

namespace plat {
namespace {

constexpr std::int32_t kMaxScreenSide = 16384;

const DisplayBackend* const kBackends[] = {&kSdlBackend, &kHeadlessBackend};

const DisplayBackend* current = nullptr;

const DisplayBackend* FindBackend(const std::string& name) {
  for (const DisplayBackend* b : kBackends) {
    if (name == b->name) return b;
  }
  return nullptr;
}

}  // namespace

bool OpenDisplay(const DisplayOptions& options, std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  if (current) {
    *error = std::string("the display is already open (") + current->name + ")";
    return false;
  }
  std::string name = options.backend;
  if (name.empty()) {
    if (!DisplayAvailable(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                          KmsdrmDeviceExists())) {
      *error = kNoDisplayMessage;
      return false;
    }
    name = kSdlBackend.name;
  }
  const DisplayBackend* backend = FindBackend(name);
  if (!backend) {
    *error = "unknown display backend \"" + name + "\" (choose sdl or headless)";
    return false;
  }
  if (options.width < 0 || options.height < 0 || options.width > kMaxScreenSide ||
      options.height > kMaxScreenSide) {
    *error = "screen size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
             " is out of range (1 to 16384)";
    return false;
  }
  std::int32_t width = options.width;
  std::int32_t height = options.height;
  if (width == 0 || height == 0) width = height = 0;  // both from the backend
  if (!backend->open(&width, &height, error)) return false;
  if (!WindowSystemInit(width, height)) {
    backend->close();
    *error = "cannot make a screen of " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  SetScreenSize(width, height);
  current = backend;
  return true;
}

void CloseDisplay() {
  if (!current) return;
  current->close();
  WindowSystemShutdown();
  current = nullptr;
}

const char* DisplayBackendName() {
  return current ? current->name : "";
}

void PumpDisplay() {
  if (current) current->pump();
}

std::uint32_t DisplayPollIntervalMs() {
  return current ? current->pollIntervalMs : kInfinite;
}

}  // namespace plat
