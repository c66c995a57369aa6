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

// A contact's position in client pixels of the main window: its screen position in
// quarter pixels shifted by RawOffsetX and RawOffsetY, as the marks place it.
plat::Point ContactClientPoint(const TouchPoint& point);
// The same in screen pixels.
plat::Point ContactScreenPoint(const TouchPoint& point);

// Empties the PacketQueue under its lock: dumps, marks and checks every contact, hands
// each packet to output.packetShown, then asks for a repaint of the main window and posts
// WM_APP_CONTACTS_WARNING when a size check failed. With the live view on it does
// nothing: the live view drains the queue itself.
void DrawRawTouches(const RawTouchOutput& output);
