// The one drain of the PacketQueue on the GUI thread: every contact is dumped to the
// debug output and checked (duplicate identifiers within a packet, contact sizes), and
// handed to the caller's drawing; every packet then goes to the caller. DrawRawTouches
// and the live view drain through it.
#pragma once
#include <cstdint>

#include "touch/touch_types.h"

// What a drain does beyond the dump and the checks; either function may be null.
struct ContactDrain {
  // Each contact after its dump line and each packet after its contacts, with the time
  // the reader took the packet from "TouchInput".
  void (*contact)(const TouchPoint& point, std::uint64_t readUs, void* context);
  void (*packet)(const TouchPacket& packet, std::uint64_t readUs, void* context);
  void* context;
};

// The size checks of one drain.
struct DrainChecks {
  bool warning = false;  // some contact failed the size check
  bool noSize = false;   // some checked contact carried no size
};

// Empties the PacketQueue; the caller holds its lock. Clears DuplicateIdFlag first and
// sets it when a packet holds an identifier twice (with ShowIDWarning).
DrainChecks DrainQueuedPackets(const ContactDrain& drain);
// Posts WM_APP_CONTACTS_WARNING to the main window when a size check failed.
void PostContactsWarning(const DrainChecks& checks);
