// Which event codes carry a contact's position and size on a device, and how a contact
// in device units becomes a TouchPoint on the screen. Every kind of tracker uses it.
#pragma once
#include <cstdint>

#include "protocol/orvalis_protocol.h"
#include "tools/touch/device_info.h"
#include "tools/touch/screen_size.h"

namespace touchtool {

// The most contacts followed at once: slots of a slotted device, reports of one frame.
inline constexpr int kMaxTrackedContacts = 64;

enum AxisRole { kRoleX, kRoleY, kRoleMajor, kRoleMinor, kRoleCount };

// Position and size of a contact in device units.
struct AxisValues {
  std::int32_t v[kRoleCount] = {};
};

class ContactAxes {
 public:
  // `multiTouch`: contacts come in ABS_MT_* codes (positions take the single-touch axes'
  // ranges when the device does not declare the multi-touch ones); otherwise ABS_X and
  // ABS_Y. Sizes come from the touch or else the width axes, when declared.
  ContactAxes(const DeviceInfo& device, bool multiTouch, ScreenSize screen);

  // The role an event code plays, or -1 for a code the trackers do not use.
  int RoleOf(std::uint16_t code) const;
  // The axis whose declared range a role's values take, and the event code that carries
  // them; -1 for a role the device has no axis for.
  int AxisOf(int role) const { return axis_[role]; }
  int CodeOf(int role) const { return role <= kRoleY ? positionCode_[role] : axis_[role]; }
  // The values the description gives, as a new slot holds them.
  AxisValues Initial() const;
  TouchPoint Point(const AxisValues& values, std::int32_t id, std::uint32_t flags,
                   std::uint32_t timeMs) const;

 private:
  DeviceInfo device_;
  ScreenSize screen_;
  int axis_[kRoleCount] = {-1, -1, -1, -1};  // the axis whose range each role uses
  int positionCode_[2] = {-1, -1};           // the event codes that carry positions
  bool sized_ = false;
};

// Identifiers made up for contacts that carry none: returns *next and advances it,
// wrapping within 31 bits so that an identifier is never negative.
std::int32_t TakeContactId(std::int32_t* next);

}  // namespace touchtool
