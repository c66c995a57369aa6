// Frames for OrvalisView's gesture engine (orvalis-touch --gestures): the kTouchFrame
// payload of the message port, in screen pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "touch/touch_types.h"

namespace touchtool {

// u32 count, then per contact i32 id, i32 x, i32 y, u32 flags, u32 time, little-endian;
// x and y are the TouchPoint's quarter pixels divided by 4 (truncated toward zero).
void BuildTouchFramePayload(const TouchPoint* points, std::uint32_t count,
                            std::vector<std::uint8_t>* payload);

// Sends one frame to the window class's gesture engine. False with a reason.
bool ForwardTouchFrame(const std::string& className, const TouchPoint* points, std::uint32_t count,
                       std::vector<std::uint8_t>* scratch, std::string* error);

}  // namespace touchtool
