#include "touch/live_drain.h"

#include "platform/window/window.h"
#include "touch/raw_touch.h"

namespace {

struct LiveDrainContext {
  const DrainScope& scope;
  const LiveDrainTarget& target;
};

void ContactToLive(const TouchPoint& p, std::uint64_t readUs, void* context) {
  const auto* drain = static_cast<const LiveDrainContext*>(context);
  // Where a calibration (--calibration) puts the contact, on the screen, then in the window.
  plat::Point at = ContactScreenPoint(drain->scope.settings, p);
  if (drain->target.calibration != nullptr) at = CalibratePoint(*drain->target.calibration, at);
  plat::ScreenToClient(drain->scope.windows.main, &at);
  const bool sized = (p.dwMask & kTouchMaskContact) != 0;
  // Quarter pixels to pixels, as the marks' sizes.
  LiveContactInput(
      drain->target.live,
      LiveInput{p.dwID, at.x, at.y, p.dwFlags, sized, static_cast<std::int32_t>(p.cxContact / 4),
                static_cast<std::int32_t>(p.cyContact / 4), p.dwTime, readUs});
}

void PacketToLive(const TouchPacket& packet, std::uint64_t readUs, void* context) {
  const LiveDrainTarget& target = static_cast<const LiveDrainContext*>(context)->target;
  LiveReport(target.live, readUs);
  NotePacketDrawn(target.latency, readUs);
  if (target.packetShown) target.packetShown(packet, target.context);
}

}  // namespace

DrainFindings DrainLiveContacts(const DrainScope& scope, const LiveDrainTarget& target) {
  if (scope.packets.Count() == 0) return {};
  LiveDrainContext context{scope, target};
  const PacketQueue::Guard guard(scope.packets.Lock());
  const DrainFindings findings =
      DrainQueuedPackets(scope, ContactDrain{ContactToLive, PacketToLive, &context});
  if (findings.sizeWarning) target.live.sizeCheckFailed = true;
  if (findings.duplicateId) target.live.duplicateIdFailed = true;
  PostContactsWarning(scope.windows, findings);
  return findings;
}
