#include "touch/packet_drain.h"

#include "core/app_messages.h"
#include "platform/window/window.h"
#include "touch/dump_line.h"

namespace {

bool HasDuplicate(const TouchPacket& packet, std::uint32_t n) {
  for (std::uint32_t i = 1; i < n; ++i) {
    for (std::uint32_t j = 0; j < i; ++j) {
      if (packet.records[i].dwID == packet.records[j].dwID) return true;
    }
  }
  return false;
}

void DumpRecords(DebugLines& debug, const TouchPacket& packet, std::uint32_t n) {
  char line[kDumpLineChars];
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::size_t length =
        FormatDumpLine(line, static_cast<int>(k + 1), static_cast<int>(n), packet.records[k]);
    debug.Add(std::string_view(line, length));
  }
}

void CheckSize(const SettingsRecord& settings, const TouchPoint& p, DrainFindings* findings) {
  if (settings.ShowContactsWarning == 0) return;
  const bool sized = (p.dwMask & kTouchMaskContact) != 0;
  const bool outOfRange = p.cxContact < settings.ContactsMin ||
                          p.cyContact < settings.ContactsMin ||
                          p.cxContact > settings.ContactsMax || p.cyContact > settings.ContactsMax;
  if (!sized || outOfRange) findings->sizeWarning = true;
  if (!sized) findings->noSize = true;
}

}  // namespace

DrainFindings DrainQueuedPackets(const DrainScope& scope, const ContactDrain& drain) {
  DrainFindings findings;
  while (const QueuedPacket* queued = scope.packets.Front()) {
    const TouchPacket& packet = queued->packet;
    const std::uint32_t n = packet.count <= kMaxTouchPoints ? packet.count : kMaxTouchPoints;
    if (scope.settings.ShowIDWarning != 0 && !findings.duplicateId && HasDuplicate(packet, n))
      findings.duplicateId = true;
    DumpRecords(scope.debug, packet, n);
    for (std::uint32_t k = 0; k < n; ++k) {
      if (drain.contact) drain.contact(packet.records[k], queued->readUs, drain.context);
      CheckSize(scope.settings, packet.records[k], &findings);
    }
    if (drain.packet) drain.packet(packet, queued->readUs, drain.context);
    ++findings.packets;
    findings.lastSequence = queued->sequence;
    scope.packets.PopFront();
  }
  scope.debug.Flush();
  return findings;
}

void PostContactsWarning(const ViewerWindows& windows, const DrainFindings& findings) {
  if (findings.sizeWarning) {
    plat::PostMessage(windows.main, WM_APP_CONTACTS_WARNING, findings.noSize ? 1 : 0, 0);
  }
}
