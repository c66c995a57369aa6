// Gesture records injected from outside (orvalis-ctl gesture, play) through the message
// port, delivered like the engine's own.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/port/port.h"

namespace plat {

// Serves one kGesture request: a 48-byte record for `mainWindow`. Status 0 when the
// gesture message was posted; otherwise an error code with a message for the user. Served
// by the port, the reply is sent when the window has handled the gesture, and a BEGIN
// keeps other connections waiting until the END of its session.
PortReply ServeGestureRequest(Hwnd mainWindow, const std::uint8_t* payload, std::size_t size);

}  // namespace plat
