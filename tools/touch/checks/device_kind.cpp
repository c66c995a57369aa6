/*
 * Decides from a device's declaration alone whether it is a touch device and of which kind.
 * ClassifyDevice first turns away what cannot give contacts, returning 0 with the reason in why,
 * and then tests for the kinds in order, the first match winning. It writes why only when it
 * returns 0.
 */
#include "tools/touch/checks/device_kind.h"

#include <linux/input-event-codes.h>

namespace touchtool {

namespace {

// The code before ABS_MT_SLOT has no meaning of its own: a device that declares it has
// declared a run of misc axes that overlaps the multitouch codes.
constexpr int kBeforeSlot = ABS_MT_SLOT - 1;

bool HasKey(const DeviceInfo& d, int code) {
  return d.HasCode(EV_KEY, code);
}

}  // namespace

std::uint32_t ClassifyDevice(const DeviceInfo& d, std::string* why) {
  // Tested first, because such a run of axes can declare the multitouch positions too and would
  // pass the tests below.
  if (d.Declares(kBeforeSlot)) {
    *why =
        "its axes run on into the multitouch codes (ABS_MT_SLOT-1 is declared): misc axes, "
        "not contacts";
    return 0;
  }
  const bool mtPosition = d.Declares(ABS_MT_POSITION_X) && d.Declares(ABS_MT_POSITION_Y);
  const bool position = d.Declares(ABS_X) && d.Declares(ABS_Y);
  if (!mtPosition && !position) {
    *why = "no pair of position axes (ABS_MT_POSITION_X and _Y, or ABS_X and ABS_Y)";
    return 0;
  }
  if (d.Declares(ABS_MT_SLOT) && (d.Axis(ABS_MT_SLOT).minimum != 0 || !mtPosition)) {
    *why = "ABS_MT_SLOT without multitouch positions or not counting from 0: not slots";
    return 0;
  }
  // A pen that also declares multitouch positions is kept, as its fingers can still be followed.
  if (!mtPosition && (HasKey(d, BTN_TOOL_PEN) || HasKey(d, BTN_STYLUS))) {
    *why = "a pen (BTN_TOOL_PEN or BTN_STYLUS) without multitouch contacts";
    return 0;
  }
  const bool direct = d.properties.test(INPUT_PROP_DIRECT);
  const bool touchKey = d.touchKey || HasKey(d, BTN_TOUCH);
  const bool fingerTool = HasKey(d, BTN_TOOL_FINGER);
  if (!direct && !touchKey && !fingerTool) {
    *why = "neither BTN_TOUCH nor BTN_TOOL_FINGER, and not a direct device";
    return 0;
  }
  // Comes before the button test, so a direct device with BTN_LEFT is still a touch screen.
  if (direct) return kKindTouchScreen;
  const bool buttons = HasKey(d, BTN_LEFT) || d.properties.test(INPUT_PROP_BUTTONPAD);
  if (buttons || d.properties.test(INPUT_PROP_SEMI_MT)) return kKindTouchpad;
  // Comes before INPUT_PROP_POINTER, so a device with both and no buttons is tablet touch, not a
  // touchpad.
  if (fingerTool) return kKindTabletTouch;
  if (d.properties.test(INPUT_PROP_POINTER)) return kKindTouchpad;
  return kKindTouchScreen;  // a touch screen whose driver does not say it is direct
}

const char* DeviceKindName(std::uint32_t kind) {
  switch (kind) {
    case kKindTouchScreen:
      return "touch screen";
    case kKindTouchpad:
      return "touchpad";
    case kKindTabletTouch:
      return "tablet touch";
    default:
      return "not a touch device";
  }
}

}  // namespace touchtool
