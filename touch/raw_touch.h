// Drawing, dumping and checking of the queued raw contacts.
#pragma once
#include <cstdint>

#include "platform/base/types.h"
#include "touch/touch_types.h"

extern std::uint32_t DuplicateIdFlag;

// What a drain draws on and whom it tells about each packet.
struct RawTouchOutput {
  plat::Hdc canvas;                                // the contact marks are drawn here
  void (*packetShown)(const TouchPacket& packet);  // each packet, after its marks
};

// Empties the PacketQueue under its lock: dumps, marks and checks every contact, hands
// each packet to output.packetShown, then asks for a repaint of the main window and posts
// WM_APP_CONTACTS_WARNING when a size check failed.
void DrawRawTouches(const RawTouchOutput& output);
