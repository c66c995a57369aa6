// Choosing, opening and driving the display backend.
#include "platform/window/display.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "platform/base/debug.h"
#include "platform/base/metrics.h"
#include "platform/kernel/kernel.h"
#include "platform/window/display_backend.h"
#include "platform/window/refresh.h"
#include "platform/window/window_system.h"

namespace plat {
namespace {

constexpr std::int32_t kMaxScreenSide = 16384;
constexpr const char* kKmsdrmName = "kmsdrm";  // the sdl backend on the KMSDRM driver

// In order of preference for the choice when none is named.
const DisplayBackend* const kBackends[] = {&kSdlBackend, &kHeadlessBackend};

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

// What the display libraries print on stderr while they start (libdecor's search for
// its plugins, driver notes) is theirs, not the program's: it goes to the debug output,
// never to the user's terminal.
class LibraryChatter {
 public:
  LibraryChatter() {
    kept_ = memfd_create("orvalis-library-chatter", MFD_CLOEXEC);
    saved_ = kept_ >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
    if (saved_ < 0 || dup2(kept_, STDERR_FILENO) < 0) Restore();
  }
  ~LibraryChatter() {
    Restore();
    if (kept_ < 0) return;
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = pread(kept_, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
      text.append(buffer, static_cast<std::size_t>(n));
    close(kept_);
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      if (end > start) DebugOutputUtf8("display library: " + text.substr(start, end - start));
      start = end + 1;
    }
  }
  LibraryChatter(const LibraryChatter&) = delete;
  LibraryChatter& operator=(const LibraryChatter&) = delete;

 private:
  void Restore() {
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
    saved_ = -1;
  }
  int kept_ = -1, saved_ = -1;
};

}  // namespace

bool OpenDisplay(const DisplayOptions& options, std::string* error) {
  std::string scratch;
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
  if (options.width < 0 || options.height < 0 || options.width > kMaxScreenSide ||
      options.height > kMaxScreenSide) {
    *error = "screen size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
             " is out of range (1 to 16384)";
    return false;
  }
  std::int32_t width = options.width;
  std::int32_t height = options.height;
  if (width == 0 || height == 0) width = height = 0;  // both from the backend
  bool opened;
  {
    LibraryChatter chatter;
    opened = backend->open(&width, &height, error);
  }
  if (!opened) return false;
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

std::uint32_t DisplayRefreshPeriodUs() {
  const std::uint32_t period = current && current->refreshPeriodUs ? current->refreshPeriodUs() : 0;
  return period != 0 ? period : kDefaultRefreshPeriodUs;
}

std::uint32_t DisplayPollIntervalMs() {
  return current ? current->pollIntervalMs : kInfinite;
}

}  // namespace plat
