// The live view's drain of the PacketQueue, once per display refresh: the same dump and
// checks as DrawRawTouches, every contact into LiveContacts (to be drawn by the caller),
// every packet to packetShown and into the latency record.
#pragma once
#include "touch/touch_types.h"

// Drains under the PacketQueue lock, posts WM_APP_CONTACTS_WARNING when a size check
// failed and notes failed checks in LiveContacts. Returns the packets drained.
std::uint32_t DrainLiveContacts(void (*packetShown)(const TouchPacket& packet));
