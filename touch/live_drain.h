// The live view's drain of the PacketQueue, once per display refresh: the same dump and
// checks as DrawRawTouches, every contact into the live contacts (to be drawn by the
// caller), every packet to packetShown and into the latency record.
#pragma once
#include "touch/contact_calibration.h"
#include "touch/live_contacts.h"
#include "touch/packet_drain.h"
#include "touch/paint_latency.h"
#include "touch/touch_types.h"

// Where the live view's drain puts what it takes.
struct LiveDrainTarget {
  LiveContactsRecord& live;
  PaintLatencyRecord& latency;
  void (*packetShown)(const TouchPacket& packet, void* context);  // may be null
  void* context;
  const ContactCalibration* calibration = nullptr;  // where contacts are drawn; null: as sent
};

// Drains under the PacketQueue lock, posts WM_APP_CONTACTS_WARNING when a size check
// failed and notes failed checks in the live contacts. Returns what the drain found.
DrainFindings DrainLiveContacts(const DrainScope& scope, const LiveDrainTarget& target);
