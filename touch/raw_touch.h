// Drawing, dumping and checking of the queued raw contacts.
#pragma once
#include <cstdint>

#include "platform/base/types.h"
#include "touch/packet_drain.h"
#include "touch/touch_types.h"

// What a drain draws on and whom it tells about each packet.
struct RawTouchOutput {
  plat::Hdc canvas;  // the contact marks are drawn here
  // Each packet, after its marks; may be null.
  void (*packetShown)(const TouchPacket& packet, void* context);
  void* context;
};

// A contact's position in client pixels of `window`: its screen position in quarter pixels
// shifted by RawOffsetX and RawOffsetY, as the marks place it.
plat::Point ContactClientPoint(const SettingsRecord& settings, plat::Hwnd window,
                               const TouchPoint& point);
// The same in screen pixels.
plat::Point ContactScreenPoint(const SettingsRecord& settings, const TouchPoint& point);

// Empties the PacketQueue under its lock: dumps, marks and checks every contact, hands
// each packet to output.packetShown, then asks for a repaint of the main window and posts
// WM_APP_CONTACTS_WARNING when a size check failed. Returns what the drain found. With
// the live view on it does nothing: the live view drains the queue itself.
DrainFindings DrawRawTouches(const DrainScope& scope, const RawTouchOutput& output);
