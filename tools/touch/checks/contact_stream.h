// Follows the contacts of an evdev stream for the driver checks: per-slot tracking ids
// (protocol B), contacts listed report by report (SYN_MT_REPORT, with tracking ids or
// matched by distance), or BTN_TOUCH with ABS_X and ABS_Y. After every SYN_REPORT it
// shows the frame: the contacts down at its end, those that ended in it, and the state
// of BTN_TOUCH, all in device units. A value the device never sent for a contact (the
// kernel leaves out a value equal to the slot's previous one, so only a slot that never
// had one) is unknown, never 0. Events after the last SYN_REPORT make no frame: a source
// that ends there was cut inside a report.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/touch/checks/check_result.h"
#include "tools/touch/device_info.h"
#include "tools/touch/input_event_observer.h"
#include "tools/touch/nearest_match.h"
#include "tools/touch/trackers/contact_axes.h"

namespace touchtool {

struct ContactValues {
  std::int32_t x = 0, y = 0, major = 0, minor = 0;
  std::uint8_t known = 0;  // bits (1 << role) of the values the device sent
  bool Known(int role) const { return (known >> role) & 1u; }
};

struct Contact {
  std::uint32_t serial = 0;      // the contact's number in the stream, from 0
  std::int32_t trackingId = -1;  // -1: the device gives none
  int slot = -1;                 // the protocol B slot, else -1
  ContactValues now;             // at the end of this frame (or as it ended)
  ContactValues before;          // at the end of the frame before
  std::int64_t downFrame = 0;    // the frame it went down in
  std::int64_t downUs = 0;       // that frame's time
  Place downAt;                  // and where its SYN_REPORT is
  std::int64_t lastMovedFrame = -2;
  std::int64_t lastChangeUs = 0;  // the last frame that put it down, moved or resized it
  Place changedAt;
  bool began = false;            // went down in this frame
  bool moved = false;            // its position changed in this frame (not its first)
  bool movedInPrevious = false;  // moved, and moved in the frame before too
  bool sizeChanged = false;      // began, or its size changed in this frame
  std::uint32_t marks = 0;       // the checks' notes on it: bits, each group its own
};

struct ContactFrame {
  std::int64_t index = 0;
  std::int64_t timeUs = 0;          // from the stream's start: the SYN_REPORT's time
  std::int64_t previousTimeUs = 0;  // the frame before (this frame's own for the first)
  Place at;                         // its SYN_REPORT
  Contact* const* down = nullptr;   // down at the frame's end
  std::size_t downCount = 0;
  const Contact* ended = nullptr;  // lifted in this frame, with their last values
  std::size_t endedCount = 0;
  bool touchKey = false;       // BTN_TOUCH non-zero at the frame's end
  bool touchReleased = false;  // a BTN_TOUCH 0 arrived in this frame
};

class ContactStream {
 public:
  enum class Mode { kSlots, kReports, kSingleTouch };
  static constexpr int kMaxSlots = 64;    // slots followed, declared or not
  static constexpr int kMaxReports = 64;  // contacts per SYN_MT_REPORT frame
  static constexpr int kMaxEnded = 128;   // contacts ended within one frame

  // In protocol A without tracking ids, a frame more than `pausePeriods` report periods
  // (of the recent frames) after the last one with contacts starts every contact anew.
  void Reset(const DeviceInfo& device, double pausePeriods = 4);

  // One event at `at`. True when it ended a frame: frame() shows it until the next call.
  bool Feed(const InputEvent& event, const Place& at);
  const ContactFrame& frame() const { return frame_; }

  Mode mode() const { return mode_; }
  bool trackingIds() const { return trackingIds_; }  // contacts carry the device's ids
  // 0: the device declares none; as declared, even beyond the slots followed.
  std::int64_t declaredSlots() const { return declaredSlots_; }
  // The last event fed gave a slot that held a contact a new tracking id without -1.
  bool replacedId() const { return replaced_; }
  // Events since the last SYN_REPORT (a source that ends here was cut inside a report).
  std::uint64_t pendingEvents() const { return pending_; }
  // The axis that gives each role's range (its code), -1 when the device has none;
  // and the event code that carries the role's values: the frame tracker's roles.
  int axisOf(AxisRole role) const { return axis_[role]; }
  int codeOf(AxisRole role) const { return code_[role]; }
  // The slot that events go to now (-1: none, or beyond those followed), and its contact.
  int currentSlot() const { return mode_ == Mode::kSlots ? currentSlot_ : -1; }
  const Contact* currentContact() const;
  std::uint64_t frames() const { return frames_; }
  std::uint32_t contacts() const { return framedSerials_; }  // in the frames so far

 private:
  struct Slot {
    ContactValues values;  // carried from contact to contact, as the kernel does
    Contact contact;
    bool active = false;
  };
  struct Report {
    ContactValues values;
    std::int32_t id = -1;
  };

  int RoleOf(std::uint16_t code) const;
  void ClearFrame();
  void Begin(Slot* slot, int slotIndex, std::int32_t id);
  void End(Slot* slot);
  void EndReport();
  void MatchReports();
  void Settle(Contact* c, const ContactValues& values);
  void BuildFrame(const Place& at);

  Mode mode_ = Mode::kSingleTouch;
  bool trackingIds_ = false;
  std::int64_t declaredSlots_ = 0;
  double pausePeriods_ = 4;
  bool replaced_ = false;
  std::uint64_t pending_ = 0;
  std::uint32_t framedSerials_ = 0;
  // The latest intervals between frames with contacts, for the pause of protocol A.
  std::array<std::int64_t, 16> recentUs_{};
  std::size_t recentCount_ = 0, recentNext_ = 0;
  std::int64_t lastListedUs_ = -1;  // the last frame that listed a contact
  bool PausedSince(std::int64_t timeUs) const;
  int axis_[kRoleCount] = {-1, -1, -1, -1};
  int code_[kRoleCount] = {-1, -1, -1, -1};
  ContactValues initial_;

  std::array<Slot, kMaxSlots> slots_{};
  int currentSlot_ = 0;

  Report report_;
  bool reportHasData_ = false;
  bool reportsSeen_ = false;  // a SYN_MT_REPORT arrived in this frame
  std::array<Report, kMaxReports> reports_{};
  std::size_t reportCount_ = 0;
  std::array<Contact, kMaxReports> listed_{};  // the contacts of the last frame
  std::array<Contact, kMaxReports> next_{};
  std::size_t listedCount_ = 0;
  std::vector<MatchPoint> before_, now_;
  std::vector<int> match_;
  std::array<bool, kMaxReports> matched_{};

  std::array<Contact, kMaxEnded> ended_{};
  std::size_t endedCount_ = 0;
  std::array<Contact*, kMaxSlots + kMaxReports> down_{};

  bool touchKey_ = false;
  bool touchReleased_ = false;
  bool dropping_ = false;  // after SYN_DROPPED, until the next SYN_REPORT
  bool frameDone_ = false;
  std::int64_t frameIndex_ = 0;
  std::int64_t lastFrameUs_ = 0;
  std::uint64_t frames_ = 0;
  std::uint32_t nextSerial_ = 0;
  ContactFrame frame_;
};

}  // namespace touchtool
