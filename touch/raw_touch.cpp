// DrawRawTouches: empties the PacketQueue on the GUI thread; every contact is dumped to
// the debug output, drawn on the canvas it is handed and checked, and every packet goes
// to the caller's packetShown (the DataReadout, in the program).
#include "touch/raw_touch.h"

#include "platform/draw/draw.h"
#include "platform/window/window.h"

namespace {

constexpr std::uint32_t kMarkHalfSize = 20;  // quarter pixels: a plain mark is 10 pixels wide

// Quarter pixels in, screen pixels out: a signed division truncating toward zero.
std::int32_t QuarterToPixels(std::uint32_t quarter) {
  return static_cast<std::int32_t>(quarter) / 4;
}

// 32-bit wrap-around arithmetic, done unsigned so that no value can overflow.
std::uint32_t OffsetX(const SettingsRecord& settings, const TouchPoint& p) {
  return static_cast<std::uint32_t>(p.x) + 4u * static_cast<std::uint32_t>(settings.RawOffsetX);
}
std::uint32_t OffsetY(const SettingsRecord& settings, const TouchPoint& p) {
  return static_cast<std::uint32_t>(p.y) + 4u * static_cast<std::uint32_t>(settings.RawOffsetY);
}

// Where the marks go and who hears of each packet.
struct MarkContext {
  const DrainScope& scope;
  const RawTouchOutput& output;
};

void MarkContact(const TouchPoint& p, std::uint64_t, void* context) {
  const auto* marks = static_cast<const MarkContext*>(context);
  const SettingsRecord& settings = marks->scope.settings;
  const plat::Hwnd window = marks->scope.windows.main;
  const plat::Hdc canvas = marks->output.canvas;
  const bool sized = (p.dwMask & kTouchMaskContact) != 0;
  const bool contactBox = settings.ShowContact != 0 && sized;

  const std::uint32_t cx = OffsetX(settings, p);
  const std::uint32_t cy = OffsetY(settings, p);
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
  plat::ScreenToClient(window, &topLeft);
  plat::ScreenToClient(window, &bottomRight);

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
  if (marks->output.packetShown) marks->output.packetShown(packet, marks->output.context);
}

}  // namespace

plat::Point ContactScreenPoint(const SettingsRecord& settings, const TouchPoint& p) {
  return plat::Point{QuarterToPixels(OffsetX(settings, p)), QuarterToPixels(OffsetY(settings, p))};
}

plat::Point ContactClientPoint(const SettingsRecord& settings, plat::Hwnd window,
                               const TouchPoint& p) {
  plat::Point point = ContactScreenPoint(settings, p);
  plat::ScreenToClient(window, &point);
  return point;
}

DrainFindings DrawRawTouches(const DrainScope& scope, const RawTouchOutput& output) {
  // The live view drains the queue itself, once per display refresh.
  if (scope.wake.On()) return {};
  if (scope.packets.Count() == 0) return {};
  const PacketQueue::Guard guard(scope.packets.Lock());

  const plat::Hgdiobj kept =
      plat::SelectObject(output.canvas, plat::GetStockObject(plat::kStockBlackBrush));
  MarkContext context{scope, output};
  const DrainFindings findings =
      DrainQueuedPackets(scope, ContactDrain{MarkContact, PacketShown, &context});

  plat::SelectObject(output.canvas, kept);
  plat::InvalidateRect(scope.windows.main, nullptr, false);
  PostContactsWarning(scope.windows, findings);
  return findings;
}
