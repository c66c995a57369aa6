// Choosing, opening and driving the display backend.
#include "platform/window/display.h"

#include <stdlib.h>

#include <string>

#include "platform/base/library_chatter.h"
#include "platform/base/metrics.h"
#include "platform/kernel/kernel.h"
#include "platform/window/display_backend.h"
#include "platform/window/painting.h"
#include "platform/window/refresh.h"
#include "platform/window/window_system.h"

namespace plat {
namespace {

// The range error in OpenDisplay spells this number out as text, so the two must change together.
constexpr std::int32_t kMaxScreenSide = 16384;
constexpr const char* kKmsdrmName = "kmsdrm";  // the sdl backend on the KMSDRM driver

// In order of preference for the choice when none is named.
const DisplayBackend* const kBackends[] = {&kSdlBackend, &kHeadlessBackend};

// Null while no display is open; OpenDisplay sets it only once the backend and the window system
// have both started.
const DisplayBackend* current = nullptr;

const DisplayBackend* FindBackend(const std::string& name) {
  for (const DisplayBackend* b : kBackends) {
    if (name == b->name) return b;
  }
  return nullptr;
}

// The first backend that can run here, or null.
const DisplayBackend* FirstAvailable() {
  for (const DisplayBackend* b : kBackends) {
    // A null `available` marks a backend that runs only when asked for by name, so it is passed
    // over here.
    if (b->available && b->available()) return b;
  }
  return nullptr;
}

// "a or b", for the error about an unknown name.
std::string BackendNames() {
  std::string names;
  for (const DisplayBackend* b : kBackends) {
    if (!names.empty()) names += ", ";
    names += b->name;
  }
  return names + " or " + kKmsdrmName;
}

}  // namespace

bool OpenDisplay(const DisplayOptions& options, std::string* error) {
  std::string scratch;
  // From here on a reason can be written without a null check, also by the backend's open.
  if (!error) error = &scratch;
  if (current) {
    *error = std::string("the display is already open (") + current->name + ")";
    return false;
  }
  const DisplayBackend* backend = nullptr;
  if (options.backend.empty()) {
    backend = FirstAvailable();
    if (!backend) {
      *error = kNoDisplayMessage;
      return false;
    }
  } else if (options.backend == kKmsdrmName) {
    // SDL's KMSDRM driver alone, for boards without X11 or Wayland.
    setenv("SDL_VIDEODRIVER", "kmsdrm", 1);
    backend = &kSdlBackend;
  } else {
    backend = FindBackend(options.backend);
    if (!backend) {
      *error =
          "unknown display backend \"" + options.backend + "\" (choose " + BackendNames() + ")";
      return false;
    }
  }
  // 0 passes because it asks for the backend's own size; 16384 passes and 16385 does not.
  if (options.width < 0 || options.height < 0 || options.width > kMaxScreenSide ||
      options.height > kMaxScreenSide) {
    *error = "screen size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
             " is out of range (1 to 16384)";
    return false;
  }
  std::int32_t width = options.width;
  std::int32_t height = options.height;
  // One side alone is not kept: 800x0 is handed to the backend as 0x0.
  if (width == 0 || height == 0) width = height = 0;  // both from the backend
  bool opened;
  {
    LibraryChatter chatter("display library");
    opened = backend->open(&width, &height, error);
  }
  if (!opened) return false;
  if (!WindowSystemInit(width, height)) {
    // `current` is still null, so CloseDisplay would return at once; the open backend has to be
    // closed directly.
    backend->close();
    *error = "cannot make a screen of " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  SetScreenSize(width, height);
  current = backend;
  // PaintAllowed holds a paint back while the refresh index is not above the last painted one. An
  // index left from an earlier display could stall the first paints of this one.
  ResetPaintPacing();
  return true;
}

// The backend closes before the window system goes down, and `current` is cleared last. A second
// call does nothing.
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

std::uint32_t DisplayRefreshPeriodUs() {
  // A missing callback and a reported 0 both end in the default, so PaintDueInMs never multiplies
  // by a zero period.
  const std::uint32_t period = current && current->refreshPeriodUs ? current->refreshPeriodUs() : 0;
  return period != 0 ? period : kDefaultRefreshPeriodUs;
}

std::uint32_t DisplayPollIntervalMs() {
  // With no display open, kInfinite leaves the loop's timeout to the other sources.
  return current ? current->pollIntervalMs : kInfinite;
}

}  // namespace plat
