#include "platform/window/backend/sdl/video_driver_choice.h"

#include <filesystem>
#include <string>

namespace plat {
namespace {

bool Set(const char* value) {
  return value && *value;
}

}  // namespace

VideoDriverList ChooseVideoDrivers(const char* sdlDriver, const char* x11Display,
                                   const char* waylandDisplay, bool kmsdrmDevice) {
  VideoDriverList list;
  if (Set(sdlDriver)) {
    // The list keeps the caller's pointer, not a copy, so the string must outlive the list.
    list.names[list.count++] = sdlDriver;
    return list;
  }
  if (Set(x11Display)) list.names[list.count++] = "x11";
  if (Set(waylandDisplay)) list.names[list.count++] = "wayland";
  if (kmsdrmDevice) list.names[list.count++] = "kmsdrm";
  return list;
}

bool DisplayAvailable(const char* x11Display, const char* waylandDisplay, bool kmsdrmDevice) {
  return Set(x11Display) || Set(waylandDisplay) || kmsdrmDevice;
}

bool KmsdrmDeviceExists() {
  // With an error code, a missing /dev/dri gives an empty walk and so false, not an exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().rfind("card", 0) == 0) return true;
  }
  return false;
}

std::string DriverFailure(const char* driver, const char* x11Display, const char* waylandDisplay,
                          const char* sdlError) {
  const std::string name = driver ? driver : "";
  const std::string sdl = sdlError && *sdlError ? std::string(" (") + sdlError + ")" : "";
  if (name == "x11")
    return "no X server at DISPLAY=" + std::string(Set(x11Display) ? x11Display : "") + sdl;
  if (name == "wayland")
    return "no Wayland compositor at WAYLAND_DISPLAY=" +
           std::string(Set(waylandDisplay) ? waylandDisplay : "") + sdl;
  if (name == "kmsdrm")
    return std::string(KmsdrmDeviceExists() ? "no usable DRM device in /dev/dri"
                                            : "no DRM device in /dev/dri") +
           sdl;
  return "SDL video driver " + name + sdl;
}

}  // namespace plat
