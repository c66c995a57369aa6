// DrawRawTouches: empties the PacketQueue on the GUI thread; every contact is dumped to
// the debug output, drawn on the canvas it is handed and checked, and every packet goes
// to the caller's packetShown (the DataReadout, in the program).
#include "touch/raw_touch.h"

#include "core/app_messages.h"
#include "core/app_state.h"
#include "platform/base/debug.h"
#include "platform/base/memory.h"
#include "platform/draw/draw.h"
#include "platform/kernel/kernel.h"
#include "platform/window/window.h"
#include "settings/settings.h"
#include "touch/packet_queue.h"

std::uint32_t DuplicateIdFlag = 0;

namespace {

constexpr std::uint32_t kMarkHalfSize = 20;  // quarter pixels: a plain mark is 10 pixels wide

struct DrainChecks {
  bool warning = false;  // some contact failed the size check
  bool noSize = false;   // some checked contact carried no size
};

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

// Quarter pixels in, screen pixels out: a signed division truncating toward zero.
std::int32_t QuarterToPixels(std::uint32_t quarter) {
  return static_cast<std::int32_t>(quarter) / 4;
}

void MarkAndCheck(plat::Hdc canvas, const TouchPoint& p, DrainChecks* checks) {
  const bool sized = (p.dwMask & kTouchMaskContact) != 0;
  const bool contactBox = Settings.ShowContact != 0 && sized;

  // 32-bit wrap-around arithmetic, done unsigned so that no value can overflow.
  const std::uint32_t cx =
      static_cast<std::uint32_t>(p.x) + 4u * static_cast<std::uint32_t>(Settings.RawOffsetX);
  const std::uint32_t cy =
      static_cast<std::uint32_t>(p.y) + 4u * static_cast<std::uint32_t>(Settings.RawOffsetY);
  std::uint32_t left = cx - kMarkHalfSize;
  std::uint32_t right = cx + kMarkHalfSize;
  std::uint32_t top = cy - kMarkHalfSize;
  std::uint32_t bottom = cy + kMarkHalfSize;
  if (contactBox) {
    left -= p.cxContact / 2;
    right += p.cxContact / 2;
    top -= p.cyContact / 2;
    bottom += p.cyContact / 2;
  }

  plat::Point topLeft{QuarterToPixels(left), QuarterToPixels(top)};
  plat::Point bottomRight{QuarterToPixels(right), QuarterToPixels(bottom)};
  plat::ScreenToClient(MainWindow, &topLeft);
  plat::ScreenToClient(MainWindow, &bottomRight);

  if (contactBox) {
    plat::Rect box;
    plat::SetRect(&box, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    plat::FillRect(canvas, &box, plat::GetStockObject(plat::kStockBlackBrush));
  } else {
    plat::Ellipse(canvas, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
  }

  if (Settings.ShowContactsWarning != 0) {
    const bool outOfRange =
        p.cxContact < Settings.ContactsMin || p.cyContact < Settings.ContactsMin ||
        p.cxContact > Settings.ContactsMax || p.cyContact > Settings.ContactsMax;
    if (!sized || outOfRange) checks->warning = true;
    if (!sized) checks->noSize = true;
  }
}

}  // namespace

void DrawRawTouches(const RawTouchOutput& output) {
  if (PacketQueue.count.load(std::memory_order_relaxed) == 0) return;
  plat::EnterCriticalSection(&PacketQueue.lock);

  const plat::Hgdiobj kept =
      plat::SelectObject(output.canvas, plat::GetStockObject(plat::kStockBlackBrush));
  DuplicateIdFlag = 0;
  DrainChecks checks;

  while (PacketQueue.count.load(std::memory_order_relaxed) != 0) {
    TouchPacket* packet = PacketQueue.sentinel.next->packet;
    const std::uint32_t n = packet->count <= kMaxTouchPoints ? packet->count : kMaxTouchPoints;
    if (Settings.ShowIDWarning != 0 && DuplicateIdFlag == 0) ScanDuplicates(*packet, n);
    DumpRecords(*packet, n);
    for (std::uint32_t k = 0; k < n; ++k) MarkAndCheck(output.canvas, packet->records[k], &checks);
    output.packetShown(*packet);
    plat::LocalFree(PopFrontPacket());
  }

  plat::SelectObject(output.canvas, kept);
  plat::InvalidateRect(MainWindow, nullptr, false);
  if (checks.warning) {
    plat::PostMessage(MainWindow, WM_APP_CONTACTS_WARNING, checks.noSize ? 1 : 0, 0);
  }
  plat::LeaveCriticalSection(&PacketQueue.lock);
}
