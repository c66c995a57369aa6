/*
 * Turns a script's points into evdev events and hands them to the observers one by one.
 * ScriptDevice builds the description that these events fit, and ScriptStream keeps a table of
 * slots from frame to frame, so one object has to get the script's frames in their order. Within a
 * frame, slots taken for a repeated id are lifted first, then the points are placed, and BTN_TOUCH
 * (on a change) and SYN_REPORT close it.
 */
#include "tools/touch/checks/script_stream.h"

#include <linux/input.h>

#include <algorithm>

namespace touchtool {

namespace {

AxisRange Range(std::int32_t maximum) {
  AxisRange a;
  a.declared = true;
  a.maximum = maximum;
  return a;
}

bool Sized(const TouchPoint& p) {
  return (p.dwMask & kTouchMaskContact) != 0;
}

}  // namespace

DeviceInfo ScriptDevice(const std::vector<ScriptStep>& steps, ScreenSize screen) {
  DeviceInfo d;
  d.name = "script";
  d.bus = BUS_VIRTUAL;
  d.properties.set(INPUT_PROP_DIRECT);
  // Ranges include both ends: a screen 1920 pixels wide gives an x axis of 0 to 7679.
  const std::int32_t width = screen.width * 4, height = screen.height * 4;
  d.axes[ABS_X] = d.axes[ABS_MT_POSITION_X] = Range(width - 1);
  d.axes[ABS_Y] = d.axes[ABS_MT_POSITION_Y] = Range(height - 1);
  d.axes[ABS_MT_SLOT] = Range(ScriptStream::kSlots - 1);
  d.axes[ABS_MT_TRACKING_ID] = Range(0x7FFFFFFF);
  const bool sized = std::any_of(steps.begin(), steps.end(), [](const ScriptStep& s) {
    return std::any_of(s.points.begin(), s.points.end(), Sized);
  });
  if (sized) {
    d.axes[ABS_MT_TOUCH_MAJOR] = Range(width);
    d.axes[ABS_MT_TOUCH_MINOR] = Range(height);
  }
  d.codes[EV_SYN].set(SYN_REPORT);
  d.codes[EV_KEY].set(BTN_TOUCH);
  d.codes[EV_ABS].set(ABS_X).set(ABS_Y);
  // Relies on the kernel numbering the slot, contact sizes, positions and tracking id within this
  // one run of codes.
  for (int code = ABS_MT_SLOT; code <= ABS_MT_TRACKING_ID; ++code) {
    if (d.Declares(code)) d.codes[EV_ABS].set(static_cast<std::size_t>(code));
  }
  d.touchKey = true;
  return d;
}

void ScriptStream::Emit(std::uint16_t type, std::uint16_t code, std::int32_t value) {
  InputEvent e;
  e.sec = timeUs_ / 1000000;
  e.usec = timeUs_ % 1000000;
  e.type = type;
  e.code = code;
  e.value = value;
  observed_->Event(e);
}

void ScriptStream::Select(int slot) {
  // The slot is sent on a change alone, as protocol B allows. The start value 0 agrees with the
  // slot value in ScriptDevice's description.
  if (slot == currentSlot_) return;
  currentSlot_ = slot;
  Emit(EV_ABS, ABS_MT_SLOT, slot);
}

int ScriptStream::Find(std::uint32_t id) const {
  for (int s = 0; s < kSlots; ++s) {
    if (slots_[s].active && !slots_[s].once && slots_[s].id == id) return s;
  }
  return -1;
}

int ScriptStream::Free() const {
  for (int s = 0; s < kSlots; ++s) {
    if (!slots_[s].active) return s;
  }
  return -1;
}

void ScriptStream::Frame(const TouchPoint* points, std::uint32_t count, std::uint64_t atMs) {
  timeUs_ = static_cast<std::int64_t>(atMs) * 1000;
  // Lifting these before the points are placed makes their slots free again for this frame.
  for (int s = 0; s < kSlots; ++s) {
    if (!slots_[s].once) continue;
    Select(s);
    Emit(EV_ABS, ABS_MT_TRACKING_ID, -1);
    slots_[s] = Slot{};
  }
  std::array<bool, kSlots> seen{};  // slots a point of this frame went to
  for (std::uint32_t i = 0; i < count; ++i) {
    const TouchPoint& p = points[i];
    int slot = Find(p.dwID);
    const bool repeated = slot >= 0 && seen[static_cast<std::size_t>(slot)];
    if (slot < 0 || repeated) {
      slot = Free();
      if (slot < 0) continue;  // more contacts than slots: the rest go unseen
      Select(slot);
      slots_[slot] = Slot{p.dwID, true, repeated};
      // The top bit is cleared because a negative tracking id means a lift: id 0x80000005 goes out
      // as 5. Find still compares the full id.
      Emit(EV_ABS, ABS_MT_TRACKING_ID, static_cast<std::int32_t>(p.dwID & 0x7FFFFFFF));
    } else {
      Select(slot);
    }
    seen[static_cast<std::size_t>(slot)] = true;
    Emit(EV_ABS, ABS_MT_POSITION_X, p.x);
    Emit(EV_ABS, ABS_MT_POSITION_Y, p.y);
    if (Sized(p)) {
      Emit(EV_ABS, ABS_MT_TOUCH_MAJOR, static_cast<std::int32_t>(p.cxContact));
      Emit(EV_ABS, ABS_MT_TOUCH_MINOR, static_cast<std::int32_t>(p.cyContact));
    }
    if ((p.dwFlags & kTouchFlagUp) != 0) {
      Emit(EV_ABS, ABS_MT_TRACKING_ID, -1);
      slots_[slot] = Slot{};
    }
  }
  // Taken after the UP points gave up their slots, so the frame that lifts the last contact also
  // releases BTN_TOUCH.
  const bool down =
      std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.active; });
  if (down != touchKey_) {
    touchKey_ = down;
    Emit(EV_KEY, BTN_TOUCH, down ? 1 : 0);
  }
  Emit(EV_SYN, SYN_REPORT, 0);
}

}  // namespace touchtool
