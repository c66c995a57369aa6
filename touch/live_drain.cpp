#include "touch/live_drain.h"

#include "core/app_state.h"
#include "platform/kernel/kernel.h"
#include "platform/window/window.h"
#include "settings/settings.h"
#include "touch/contact_calibration.h"
#include "touch/live_contacts.h"
#include "touch/packet_drain.h"
#include "touch/packet_queue.h"
#include "touch/paint_latency.h"
#include "touch/raw_touch.h"

namespace {

struct LiveDrainContext {
  void (*packetShown)(const TouchPacket& packet);
  std::uint32_t packets;
};

void ContactToLive(const TouchPoint& p, std::uint64_t readUs, void*) {
  // Where a calibration (--calibration) puts the contact, on the screen, then in the window.
  plat::Point at =
      CalibratePoint(LiveCalibration, ContactScreenPoint(p), ScreenWidth, ScreenHeight);
  plat::ScreenToClient(MainWindow, &at);
  const bool sized = (p.dwMask & kTouchMaskContact) != 0;
  // Quarter pixels to pixels, as the marks' sizes.
  LiveContactInput(LiveInput{p.dwID, at.x, at.y, p.dwFlags, sized,
                             static_cast<std::int32_t>(p.cxContact / 4),
                             static_cast<std::int32_t>(p.cyContact / 4), p.dwTime, readUs});
}

void PacketToLive(const TouchPacket& packet, std::uint64_t readUs, void* context) {
  auto* live = static_cast<LiveDrainContext*>(context);
  ++live->packets;
  LiveReport(readUs);
  NotePacketDrawn(readUs);
  if (live->packetShown) live->packetShown(packet);
}

}  // namespace

std::uint32_t DrainLiveContacts(void (*packetShown)(const TouchPacket& packet)) {
  if (PacketQueue.count.load(std::memory_order_relaxed) == 0) return 0;
  LiveDrainContext context{packetShown, 0};
  plat::EnterCriticalSection(&PacketQueue.lock);
  const DrainChecks checks =
      DrainQueuedPackets(ContactDrain{ContactToLive, PacketToLive, &context});
  if (checks.warning) LiveContacts.sizeCheckFailed = true;
  if (DuplicateIdFlag != 0) LiveContacts.duplicateIdFailed = true;
  PostContactsWarning(checks);
  plat::LeaveCriticalSection(&PacketQueue.lock);
  return context.packets;
}
