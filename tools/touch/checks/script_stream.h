// A script's frames of TouchPoints as the evdev stream a protocol B touch screen would
// give for them, so that the driver checks read a script as they read a device: a
// screen-sized device in quarter pixels (positions and sizes come through the frame
// tracker's scaling unchanged), one slot per contact, BTN_TOUCH while any is down, and
// the frame's time from the script's delays. A contact goes down with its first point,
// moves with the next ones and lifts with a point flagged UP; an id given twice in one
// frame takes a second slot for that frame alone, as a driver repeating an id would.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "protocol/orvalis_protocol.h"
#include "tools/touch/device_info.h"
#include "tools/touch/record/observed_source.h"
#include "tools/touch/screen_size.h"
#include "tools/touch/touch_script.h"

namespace touchtool {

// The device the stream comes from; it declares contact sizes when a point of `steps`
// carries them.
DeviceInfo ScriptDevice(const std::vector<ScriptStep>& steps, ScreenSize screen);

class ScriptStream {
 public:
  static constexpr int kSlots = 2 * kMaxTouchPoints;

  explicit ScriptStream(const ObservedSource* observed) : observed_(observed) {}

  // One frame of the script, `atMs` from its start: its events, ending in SYN_REPORT.
  void Frame(const TouchPoint* points, std::uint32_t count, std::uint64_t atMs);

 private:
  struct Slot {
    std::uint32_t id = 0;
    bool active = false;
    bool once = false;  // a repeated id: lifted at the next frame
  };
  void Emit(std::uint16_t type, std::uint16_t code, std::int32_t value);
  void Select(int slot);
  int Find(std::uint32_t id) const;
  int Free() const;

  const ObservedSource* observed_;
  std::array<Slot, kSlots> slots_{};
  int currentSlot_ = 0;
  bool touchKey_ = false;
  std::int64_t timeUs_ = 0;
};

}  // namespace touchtool
