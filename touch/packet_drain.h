// The one drain of the PacketQueue on the GUI thread: every contact is dumped to the
// debug output and checked (duplicate identifiers within a packet, contact sizes), and
// handed to the caller's drawing; every packet then goes to the caller. DrawRawTouches
// and the live view drain through it.
#pragma once
#include <cstdint>

#include "core/viewer_windows.h"
#include "settings/settings.h"
#include "touch/debug_lines.h"
#include "touch/live_wake.h"
#include "touch/packet_queue.h"
#include "touch/touch_types.h"

// What a drain of raw contacts reaches: the queue, the settings that place and check the
// contacts, the main window (positions, repaints, warnings), whether the live view
// drains instead, and the buffer its dump lines gather in.
struct DrainScope {
  PacketQueue& packets;
  const SettingsRecord& settings;
  const ViewerWindows& windows;
  const LiveWake& wake;
  DebugLines& debug;
};

// What a drain does beyond the dump and the checks; either function may be null.
struct ContactDrain {
  // Each contact after its dump line and each packet after its contacts, with the time
  // the reader took the packet from "TouchInput".
  void (*contact)(const TouchPoint& point, std::uint64_t readUs, void* context);
  void (*packet)(const TouchPacket& packet, std::uint64_t readUs, void* context);
  void* context;
};

// What one drain found.
struct DrainFindings {
  bool sizeWarning = false;  // some contact failed the size check (ShowContactsWarning)
  bool noSize = false;       // some checked contact carried no size
  bool duplicateId = false;  // some packet held an identifier twice (ShowIDWarning)
  std::uint32_t packets = 0;
  std::uint32_t lastSequence = 0;  // the message number of the last packet drained, or 0
};

// Empties the queue; the caller holds its lock. The dump lines of the whole drain go to
// the debug output in one write (one per 64 KiB of them).
DrainFindings DrainQueuedPackets(const DrainScope& scope, const ContactDrain& drain);
// Posts WM_APP_CONTACTS_WARNING to the main window when a size check failed.
void PostContactsWarning(const ViewerWindows& windows, const DrainFindings& findings);
