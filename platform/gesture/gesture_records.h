// Internal to the gesture family: the store of gesture records behind handles.
#pragma once
#include <cstdint>

#include "platform/gesture/gesture.h"
#include "platform/port/port.h"

namespace plat {

// Stores a copy of `record` and returns its handle (kNoHandle when the table is full).
// When the handle is released, the message port's deferred reply `ticket` (if any) is
// answered: the window has handled the gesture.
std::uint32_t AddGestureRecord(const GestureRecord& record, PortTicket ticket = kNoPortTicket);
// Removes a record whose message never went out, answering nobody.
void DiscardGestureRecord(std::uint32_t gestureHandle);

// Delivery that answers `ticket` when the window has handled the gesture. False (and
// `ticket` untouched) when it could not be posted.
bool DeliverGesture(Hwnd window, const GestureRecord& record, PortTicket ticket);

// Makes default processing of 0x0119 release gesture handles (once per process).
void InstallGestureReleaser();

}  // namespace plat
