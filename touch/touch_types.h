// The packet the reader hands a frame of raw contacts on in; the contacts themselves
// (TouchPoint) and their limits are shared with the tools in the protocol header.
#pragma once
#include <cstdint>

#include "protocol/orvalis_protocol.h"

struct TouchPacket {
  std::uint32_t count;  // 0..16
  TouchPoint records[kMaxTouchPoints];
};
static_assert(sizeof(TouchPacket) == 708);
