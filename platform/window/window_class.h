// Registered window classes, looked up by name (letter case ignored, as the device
// platform does). The built-in "static" class is always there.
#pragma once
#include <memory>
#include <string>

#include "platform/window/window.h"

namespace plat {

struct ClassRecord {
  std::u16string name;
  std::uint32_t style = 0;
  WndProc windowProc = nullptr;
  Hgdiobj background = kNoHandle;  // erase brush; kNoHandle: no erase
  std::uint32_t instance = 0;
  bool builtInStatic = false;
};

std::shared_ptr<const ClassRecord> FindClass(const char16_t* name);
// Forgets every registered class (the built-in one stays): the window system's shutdown.
void ClearRegisteredClasses();

bool SameClassName(const std::u16string& a, const char16_t* b);

}  // namespace plat
