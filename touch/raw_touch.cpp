// DrawRawTouches: empties the PacketQueue on the GUI thread; every contact is dumped to
// the debug output, drawn on the canvas it is handed and checked, and every packet goes
// to the caller's packetShown (the DataReadout, in the program).
#include "touch/raw_touch.h"

#include "core/app_state.h"
#include "platform/draw/draw.h"
#include "platform/kernel/kernel.h"
#include "platform/window/window.h"
#include "settings/settings.h"
#include "touch/live_wake.h"
#include "touch/packet_drain.h"
#include "touch/packet_queue.h"

std::uint32_t DuplicateIdFlag = 0;

namespace {

constexpr std::uint32_t kMarkHalfSize = 20;  // quarter pixels: a plain mark is 10 pixels wide

// Quarter pixels in, screen pixels out: a signed division truncating toward zero.
std::int32_t QuarterToPixels(std::uint32_t quarter) {
  return static_cast<std::int32_t>(quarter) / 4;
}

// 32-bit wrap-around arithmetic, done unsigned so that no value can overflow.
std::uint32_t OffsetX(const TouchPoint& p) {
  return static_cast<std::uint32_t>(p.x) + 4u * static_cast<std::uint32_t>(Settings.RawOffsetX);
}
std::uint32_t OffsetY(const TouchPoint& p) {
  return static_cast<std::uint32_t>(p.y) + 4u * static_cast<std::uint32_t>(Settings.RawOffsetY);
}

// Where the marks go and who hears of each packet.
struct MarkContext {
  plat::Hdc canvas;
  void (*packetShown)(const TouchPacket& packet);
};

void MarkContact(const TouchPoint& p, std::uint64_t, void* context) {
  const plat::Hdc canvas = static_cast<const MarkContext*>(context)->canvas;
  const bool sized = (p.dwMask & kTouchMaskContact) != 0;
  const bool contactBox = Settings.ShowContact != 0 && sized;

  const std::uint32_t cx = OffsetX(p);
  const std::uint32_t cy = OffsetY(p);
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
}

void PacketShown(const TouchPacket& packet, std::uint64_t, void* context) {
  const auto* marks = static_cast<const MarkContext*>(context);
  if (marks->packetShown) marks->packetShown(packet);
}

}  // namespace

plat::Point ContactScreenPoint(const TouchPoint& p) {
  return plat::Point{QuarterToPixels(OffsetX(p)), QuarterToPixels(OffsetY(p))};
}

plat::Point ContactClientPoint(const TouchPoint& p) {
  plat::Point point = ContactScreenPoint(p);
  plat::ScreenToClient(MainWindow, &point);
  return point;
}

void DrawRawTouches(const RawTouchOutput& output) {
  // The live view drains the queue itself, once per display refresh.
  if (LiveContactsOn.load(std::memory_order_relaxed) != 0) return;
  if (PacketQueue.count.load(std::memory_order_relaxed) == 0) return;
  plat::EnterCriticalSection(&PacketQueue.lock);

  const plat::Hgdiobj kept =
      plat::SelectObject(output.canvas, plat::GetStockObject(plat::kStockBlackBrush));
  MarkContext context{output.canvas, output.packetShown};
  const DrainChecks checks = DrainQueuedPackets(ContactDrain{MarkContact, PacketShown, &context});

  plat::SelectObject(output.canvas, kept);
  plat::InvalidateRect(MainWindow, nullptr, false);
  PostContactsWarning(checks);
  plat::LeaveCriticalSection(&PacketQueue.lock);
}
