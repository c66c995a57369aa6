// What each display backend provides; display.cpp lists them in one table.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

struct DisplayBackend {
  const char* name;
  // Opens the backend. *width and *height come in as asked (0: the backend's screen) and
  // go out as the screen's size. False with the reason in *error.
  bool (*open)(std::int32_t* width, std::int32_t* height, std::string* error);
  void (*close)();
  void (*pump)();  // present when the screen changed; turn events into input
  std::uint32_t pollIntervalMs;
};

extern const DisplayBackend kHeadlessBackend;
extern const DisplayBackend kSdlBackend;

}  // namespace plat
