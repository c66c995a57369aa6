// Turns a device's evdev events into one message per SYN_REPORT frame: per-slot
// tracking for multi-touch devices with slots, nearest-neighbour identifiers for
// devices that report contacts without them (SYN_MT_REPORT), and BTN_TOUCH with ABS_X
// and ABS_Y for single-touch devices. Positions and sizes are scaled from the declared
// axis ranges to the screen in quarter pixels.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/touch/device_info.h"
#include "tools/touch/touch_sink.h"
#include "touch/touch_types.h"

namespace touchtool {

struct ScreenSize {
  std::int32_t width = 800;
  std::int32_t height = 480;
};

class FrameTracker {
 public:
  enum class Mode { kSlots, kUnnamedContacts, kSingleTouch };
  static constexpr int kMaxSlots = 64;

  // False (with a reason) when the device declares no touch position axes.
  static bool Supports(const DeviceInfo& device, std::string* error);

  FrameTracker(const DeviceInfo& device, ScreenSize screen, TouchSink* sink);

  // One event. `timeMs` is the event's time in milliseconds (it becomes dwTime).
  // False when the sink failed; *error says why.
  bool Feed(std::uint16_t type, std::uint16_t code, std::int32_t value, std::uint32_t timeMs,
            std::string* error);
  // The source ended: contacts still down are sent lifted.
  bool Finish(std::uint32_t timeMs, std::string* error);
  // A gap in the events (a resynchronisation by the caller): forget the partial frame.
  void DropPartialFrame();

  Mode mode() const { return mode_; }
  std::uint64_t framesSent() const { return framesSent_; }

 private:
  // Position and size of a contact in device units.
  enum Role { kRoleX, kRoleY, kRoleMajor, kRoleMinor, kRoleCount };
  struct Values {
    std::int32_t v[kRoleCount] = {};
  };
  struct Slot {
    Values now;                     // carried over from contact to contact, as the kernel does
    Values sent;                    // as last sent
    std::int32_t currentId = -1;    // the contact in the slot now
    std::int32_t downId = -1;       // the contact sent in the last frame
    std::int32_t transientId = -1;  // a contact that began and ended within this frame
    Values transient;
  };
  struct Unnamed {
    Values values;
    std::int32_t id = -1;
  };

  int RoleOf(std::uint16_t code) const;  // -1: not an axis this tracker uses
  void SetContact(Slot* slot, std::int32_t id);
  void AddPoint(const Values& v, std::int32_t id, std::uint32_t flags, std::uint32_t timeMs);
  void BuildSlotFrame(std::uint32_t timeMs);
  void BuildUnnamedFrame(std::uint32_t timeMs);
  bool SendFrame(std::string* error);
  void EndUnnamedReport();

  DeviceInfo device_;
  ScreenSize screen_;
  TouchSink* sink_;
  Mode mode_;
  int axis_[kRoleCount] = {-1, -1, -1, -1};  // the axis whose range each role uses
  int positionCode_[2] = {-1, -1};           // the event codes that carry positions
  bool sized_ = false;

  std::vector<Slot> slots_;
  int currentSlot_ = 0;
  bool frameTouched_ = false;  // a touch event arrived since the last SYN_REPORT
  bool dropping_ = false;      // after SYN_DROPPED, until the next SYN_REPORT
  std::int32_t nextId_ = 0;    // identifiers made up for contacts that carry none

  // Unnamed contacts: the reports of this frame and the contacts of the last one.
  Values report_;
  bool reportHasData_ = false;
  std::int32_t reportId_ = -1;
  bool touchReleased_ = false;
  std::vector<Unnamed> reports_, previous_, nextPrevious_;
  std::vector<int> match_;
  std::vector<bool> matched_;

  std::array<TouchPoint, 3 * kMaxSlots> frame_{};
  std::uint32_t frameCount_ = 0;
  std::uint64_t framesSent_ = 0;
  bool warnedTooMany_ = false;
};

}  // namespace touchtool
