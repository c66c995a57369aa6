// Frames for OrvalisView's gesture engine (orvalis-touch --gestures): the kTouchFrame
// request of the message port, in screen pixels, over one connection kept open.
#pragma once
#include <cstdint>
#include <string>

#include "platform/port/port.h"
#include "protocol/orvalis_protocol.h"

namespace touchtool {

// Sends one frame to the window class's gesture engine, opening `connection` first when
// needed; x and y are the TouchPoints' quarter pixels divided by 4. `touchSequence` is
// the number of the "TouchInput" message that carried the same frame (0: none), so that
// OrvalisView draws that message's contacts with the gestures made of it. False with a
// reason. A frame refused because the view ended the engine's session (no frame for a
// while) is no failure: the frames that follow start afresh; *ended then says so.
bool ForwardTouchFrame(plat::PortConnection* connection, const std::string& className,
                       const TouchPoint* points, std::uint32_t count, std::uint32_t touchSequence,
                       std::string* error, std::string* ended = nullptr);

}  // namespace touchtool
