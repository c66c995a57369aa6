/*
 * Takes packets off the queue front to back and scans, dumps, hands on and checks the contacts of
 * each before freeing it. Size failures gather in the DrainChecks that the caller passes to
 * PostContactsWarning, while a duplicate is noted in the global DuplicateIdFlag.
 */
#include "touch/packet_drain.h"

#include "core/app_messages.h"
#include "core/app_state.h"
#include "platform/base/debug.h"
#include "platform/base/memory.h"
#include "platform/window/window.h"
#include "settings/settings.h"
#include "touch/packet_queue.h"
#include "touch/raw_touch.h"

namespace {

void ScanDuplicates(const TouchPacket& packet, std::uint32_t n) {
  for (std::uint32_t i = 1; i < n; ++i) {
    for (std::uint32_t j = 0; j < i; ++j) {
      if (packet.records[i].dwID == packet.records[j].dwID) DuplicateIdFlag = 1;
    }
  }
}

void DumpRecords(const TouchPacket& packet, std::uint32_t n) {
  for (std::uint32_t k = 0; k < n; ++k) {
    const TouchPoint& p = packet.records[k];
    plat::DebugPrintf(
        u"TP[%d of %d]: (%d,%d) hSource:%08X dwID:%08X dwFlags:%08X dwMask:%08X dwTime:%08X "
        u"cxContact:%08X cyContact:%08X dwPropertyOffset:%08X cbProperty:%08X\n",
        static_cast<int>(k + 1), static_cast<int>(n), p.x, p.y, p.hSource, p.dwID, p.dwFlags,
        p.dwMask, p.dwTime, p.cxContact, p.cyContact, p.dwPropertyOffset, p.cbProperty);
  }
}

void CheckSize(const TouchPoint& p, DrainChecks* checks) {
  if (Settings.ShowContactsWarning == 0) return;
  const bool sized = (p.dwMask & kTouchMaskContact) != 0;
  // Both limits are themselves allowed sizes. A contact without the mask bit fails whatever its
  // size fields hold.
  const bool outOfRange = p.cxContact < Settings.ContactsMin ||
                          p.cyContact < Settings.ContactsMin ||
                          p.cxContact > Settings.ContactsMax || p.cyContact > Settings.ContactsMax;
  if (!sized || outOfRange) checks->warning = true;
  if (!sized) checks->noSize = true;
}

}  // namespace

DrainChecks DrainQueuedPackets(const ContactDrain& drain) {
  DuplicateIdFlag = 0;
  DrainChecks checks;
  std::uint64_t readUs = 0;
  while (TouchPacket* packet = PopFrontPacket(&readUs)) {
    // The cap holds for the scan, the dump and the contact callback; drain.packet sees the count
    // as it was queued.
    const std::uint32_t n = packet->count <= kMaxTouchPoints ? packet->count : kMaxTouchPoints;
    // One duplicate settles the flag for the whole drain, so later packets skip the scan.
    if (Settings.ShowIDWarning != 0 && DuplicateIdFlag == 0) ScanDuplicates(*packet, n);
    DumpRecords(*packet, n);
    for (std::uint32_t k = 0; k < n; ++k) {
      if (drain.contact) drain.contact(packet->records[k], readUs, drain.context);
      CheckSize(packet->records[k], &checks);
    }
    if (drain.packet) drain.packet(*packet, readUs, drain.context);
    // The packet ends here, so neither callback may keep a pointer into it.
    plat::LocalFree(packet);
  }
  return checks;
}

void PostContactsWarning(const DrainChecks& checks) {
  if (checks.warning) {
    // At most one message per call, with 1 when some contact had no size and 0 when sizes were
    // only out of range.
    plat::PostMessage(MainWindow, WM_APP_CONTACTS_WARNING, checks.noSize ? 1 : 0, 0);
  }
}
