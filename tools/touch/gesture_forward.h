// Frames for OrvalisView's gesture engine (orvalis-touch --gestures): the kTouchFrame
// request of the message port, in screen pixels, over one connection kept open.
#pragma once
#include <cstdint>
#include <string>

#include "platform/port/port.h"
#include "protocol/orvalis_protocol.h"

namespace touchtool {

// Sends one frame to the window class's gesture engine, opening `connection` first when
// needed; x and y are the TouchPoints' quarter pixels divided by 4. False with a reason.
// A frame refused because the view ended the engine's session (no frame for a while) is
// no failure: the frames that follow start afresh; *ended then says so.
bool ForwardTouchFrame(plat::PortConnection* connection, const std::string& className,
                       const TouchPoint* points, std::uint32_t count, std::string* error,
                       std::string* ended = nullptr);

}  // namespace touchtool
