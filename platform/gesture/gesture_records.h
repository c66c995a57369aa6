// Internal to the gesture family: the store of gesture records behind handles.
#pragma once
#include <cstdint>

#include "platform/gesture/gesture.h"

namespace plat {

// Stores a copy of `record` and returns its handle (kNoHandle when the table is full).
std::uint32_t AddGestureRecord(const GestureRecord& record);

// Makes default processing of 0x0119 release gesture handles (once per process).
void InstallGestureReleaser();

}  // namespace plat
