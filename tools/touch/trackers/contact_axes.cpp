/*
 * Decides once, in the constructor, which axis serves each role, so that the trackers can work
 * with roles instead of event codes. RoleOf sorts an event's value into an AxisValues, Initial
 * fills one from the device description, and Point scales one to the screen as a TouchPoint.
 */
#include "tools/touch/trackers/contact_axes.h"

#include <linux/input-event-codes.h>

#include "tools/touch/touch_scale.h"

namespace touchtool {

ContactAxes::ContactAxes(const DeviceInfo& device, bool multiTouch, ScreenSize screen)
    : device_(device), screen_(screen) {
  if (multiTouch) {
    positionCode_[0] = ABS_MT_POSITION_X;
    positionCode_[1] = ABS_MT_POSITION_Y;
    // Only the range falls back to ABS_X; the events are still expected under ABS_MT_POSITION_X.
    // This is why codes and axes are kept apart.
    axis_[kRoleX] = device_.Declares(ABS_MT_POSITION_X) ? ABS_MT_POSITION_X : ABS_X;
    axis_[kRoleY] = device_.Declares(ABS_MT_POSITION_Y) ? ABS_MT_POSITION_Y : ABS_Y;
    if (device_.Declares(ABS_MT_TOUCH_MAJOR)) {
      axis_[kRoleMajor] = ABS_MT_TOUCH_MAJOR;
      // A minor axis is accepted only from the same family as the major one, so touch and width
      // values are not mixed in one contact.
      if (device_.Declares(ABS_MT_TOUCH_MINOR)) axis_[kRoleMinor] = ABS_MT_TOUCH_MINOR;
    } else if (device_.Declares(ABS_MT_WIDTH_MAJOR)) {
      axis_[kRoleMajor] = ABS_MT_WIDTH_MAJOR;
      if (device_.Declares(ABS_MT_WIDTH_MINOR)) axis_[kRoleMinor] = ABS_MT_WIDTH_MINOR;
    }
  } else {
    positionCode_[0] = axis_[kRoleX] = ABS_X;
    positionCode_[1] = axis_[kRoleY] = ABS_Y;
  }
  sized_ = axis_[kRoleMajor] >= 0;
}

int ContactAxes::RoleOf(std::uint16_t code) const {
  // Positions are matched by event code, not by range axis: on a multi-touch device an ABS_X event
  // gives -1 even where ABS_X lends its range.
  if (code == positionCode_[0]) return kRoleX;
  if (code == positionCode_[1]) return kRoleY;
  if (axis_[kRoleMajor] >= 0 && code == axis_[kRoleMajor]) return kRoleMajor;
  if (axis_[kRoleMinor] >= 0 && code == axis_[kRoleMinor]) return kRoleMinor;
  return -1;
}

AxisValues ContactAxes::Initial() const {
  AxisValues initial;
  for (int role = 0; role < kRoleCount; ++role) {
    // Roles without an axis keep the value 0.
    if (axis_[role] >= 0) initial.v[role] = device_.Axis(axis_[role]).value;
  }
  return initial;
}

TouchPoint ContactAxes::Point(const AxisValues& v, std::int32_t id, std::uint32_t flags,
                              std::uint32_t timeMs) const {
  TouchPoint p{};
  const AxisRange& x = device_.Axis(axis_[kRoleX]);
  const AxisRange& y = device_.Axis(axis_[kRoleY]);
  p.x = ScalePosition(v.v[kRoleX], x, screen_.width);
  p.y = ScalePosition(v.v[kRoleY], y, screen_.height);
  p.hSource = device_.source;
  p.dwID = static_cast<std::uint32_t>(id);
  p.dwFlags = flags;
  p.dwTime = timeMs;
  // Without a size axis, dwMask and both contact sizes stay 0 from the initializer.
  if (sized_) {
    const AxisRange& major = device_.Axis(axis_[kRoleMajor]);
    p.dwMask = kTouchMaskContact;
    p.cxContact = ScaleSize(v.v[kRoleMajor], major, x, screen_.width);
    if (axis_[kRoleMinor] >= 0) {
      p.cyContact = ScaleSize(v.v[kRoleMinor], device_.Axis(axis_[kRoleMinor]), y, screen_.height);
    } else {
      // With no minor axis the contact counts as round: the major size is used again, scaled by
      // the y axis for the height.
      p.cyContact = ScaleSize(v.v[kRoleMajor], major, y, screen_.height);
    }
  }
  return p;
}

std::int32_t TakeContactId(std::int32_t* next) {
  // The sum is unsigned because signed overflow is undefined: after 2147483647 comes 2147483648,
  // which the mask turns into 0.
  const std::int32_t id = *next;
  *next = static_cast<std::int32_t>((static_cast<std::uint32_t>(id) + 1) & 0x7FFFFFFF);
  return id;
}

}  // namespace touchtool
