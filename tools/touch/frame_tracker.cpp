#include "tools/touch/frame_tracker.h"

#include <linux/input-event-codes.h>

#include <algorithm>

#include "tools/touch/nearest_match.h"
#include "tools/touch/touch_scale.h"

namespace touchtool {

bool FrameTracker::Supports(const DeviceInfo& device, std::string* error) {
  if ((device.Declares(ABS_MT_POSITION_X) && device.Declares(ABS_MT_POSITION_Y)) ||
      (device.Declares(ABS_X) && device.Declares(ABS_Y))) {
    return true;
  }
  *error = "device \"" + device.name + "\" declares no touch position axes";
  return false;
}

FrameTracker::FrameTracker(const DeviceInfo& device, ScreenSize screen, TouchSink* sink)
    : device_(device), screen_(screen), sink_(sink) {
  const bool multiTouch = device_.Declares(ABS_MT_POSITION_X) || device_.Declares(ABS_MT_SLOT);
  if (device_.Declares(ABS_MT_SLOT)) {
    mode_ = Mode::kSlots;
  } else if (multiTouch) {
    mode_ = Mode::kUnnamedContacts;
  } else {
    mode_ = Mode::kSingleTouch;
  }
  if (multiTouch) {
    positionCode_[0] = ABS_MT_POSITION_X;
    positionCode_[1] = ABS_MT_POSITION_Y;
    // Undeclared multi-touch positions take the single-touch axes' ranges.
    axis_[kRoleX] = device_.Declares(ABS_MT_POSITION_X) ? ABS_MT_POSITION_X : ABS_X;
    axis_[kRoleY] = device_.Declares(ABS_MT_POSITION_Y) ? ABS_MT_POSITION_Y : ABS_Y;
    if (device_.Declares(ABS_MT_TOUCH_MAJOR)) {
      axis_[kRoleMajor] = ABS_MT_TOUCH_MAJOR;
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

  int slotCount = 1;
  if (mode_ == Mode::kSlots) {
    const AxisRange& slot = device_.Axis(ABS_MT_SLOT);
    slotCount = std::clamp(slot.maximum + 1, 1, kMaxSlots);
    currentSlot_ = slot.value >= 0 && slot.value < slotCount ? slot.value : 0;
  }
  // Slots start with the values the description gives, as the kernel's would.
  Values initial;
  for (int role = 0; role < kRoleCount; ++role) {
    if (axis_[role] >= 0) initial.v[role] = device_.Axis(axis_[role]).value;
  }
  slots_.assign(static_cast<std::size_t>(slotCount), Slot{});
  for (Slot& s : slots_) s.now = s.sent = initial;
  reports_.reserve(kMaxSlots);
  previous_.reserve(kMaxSlots);
  nextPrevious_.reserve(kMaxSlots);
}

int FrameTracker::RoleOf(std::uint16_t code) const {
  if (code == positionCode_[0]) return kRoleX;
  if (code == positionCode_[1]) return kRoleY;
  if (axis_[kRoleMajor] >= 0 && code == axis_[kRoleMajor]) return kRoleMajor;
  if (axis_[kRoleMinor] >= 0 && code == axis_[kRoleMinor]) return kRoleMinor;
  return -1;
}

void FrameTracker::SetContact(Slot* slot, std::int32_t id) {
  if (id >= 0 && id == slot->currentId) return;
  // A contact that began in this frame and goes again before its end is sent as a tap.
  if (slot->currentId >= 0 && slot->currentId != slot->downId) {
    slot->transientId = slot->currentId;
    slot->transient = slot->now;
  }
  slot->currentId = id < 0 ? -1 : id;
}

bool FrameTracker::Feed(std::uint16_t type, std::uint16_t code, std::int32_t value,
                        std::uint32_t timeMs, std::string* error) {
  if (type == EV_SYN) {
    switch (code) {
      case SYN_DROPPED:
        DropPartialFrame();
        dropping_ = true;
        return true;
      case SYN_REPORT:
        if (dropping_) {
          dropping_ = false;
          DropPartialFrame();
          return true;
        }
        if (!frameTouched_) return true;  // an empty frame makes no message
        frameTouched_ = false;
        if (mode_ == Mode::kUnnamedContacts) {
          BuildUnnamedFrame(timeMs);
        } else {
          BuildSlotFrame(timeMs);
        }
        return SendFrame(error);
      case SYN_MT_REPORT:
        if (dropping_ || mode_ != Mode::kUnnamedContacts) return true;
        EndUnnamedReport();
        frameTouched_ = true;
        return true;
      default:
        return true;
    }
  }
  if (dropping_) return true;

  if (type == EV_KEY && code == BTN_TOUCH) {
    // 2 is the key's auto-repeat: the touch goes on.
    if (mode_ == Mode::kSingleTouch) {
      Slot& s = slots_[0];
      if (value == 0) {
        SetContact(&s, -1);
      } else if (s.currentId < 0) {
        SetContact(&s, nextId_);
        nextId_ = static_cast<std::int32_t>((static_cast<std::uint32_t>(nextId_) + 1) & 0x7FFFFFFF);
      }
      frameTouched_ = true;
    } else if (mode_ == Mode::kUnnamedContacts && value == 0) {
      touchReleased_ = true;
      frameTouched_ = true;
    }
    return true;
  }
  if (type != EV_ABS) return true;

  if (mode_ == Mode::kSlots) {
    if (code == ABS_MT_SLOT) {
      currentSlot_ = value >= 0 && value < static_cast<int>(slots_.size()) ? value : -1;
      frameTouched_ = true;
      return true;
    }
    const bool tracking = code == ABS_MT_TRACKING_ID;
    const int role = RoleOf(code);
    if (!tracking && role < 0) return true;  // an axis we do not use, declared or not
    frameTouched_ = true;
    if (currentSlot_ < 0) return true;  // a slot beyond the declared ones
    Slot& s = slots_[static_cast<std::size_t>(currentSlot_)];
    if (tracking) {
      SetContact(&s, value);
    } else {
      s.now.v[role] = value;
    }
    return true;
  }
  if (mode_ == Mode::kUnnamedContacts) {
    const int role = RoleOf(code);
    if (code == ABS_MT_TRACKING_ID) {
      reportId_ = value;
    } else if (role >= 0) {
      report_.v[role] = value;
    } else {
      return true;
    }
    reportHasData_ = true;
    frameTouched_ = true;
    return true;
  }
  const int role = RoleOf(code);
  if (role >= 0) {
    slots_[0].now.v[role] = value;
    frameTouched_ = true;
  }
  return true;
}

void FrameTracker::AddPoint(const Values& v, std::int32_t id, std::uint32_t flags,
                            std::uint32_t timeMs) {
  if (frameCount_ >= frame_.size()) return;
  TouchPoint& p = frame_[frameCount_++];
  p = TouchPoint{};
  p.x = ScalePosition(v.v[kRoleX], device_.Axis(axis_[kRoleX]), screen_.width);
  p.y = ScalePosition(v.v[kRoleY], device_.Axis(axis_[kRoleY]), screen_.height);
  p.hSource = device_.source;
  p.dwID = static_cast<std::uint32_t>(id);
  p.dwFlags = flags;
  p.dwTime = timeMs;
  if (sized_) {
    const AxisRange& major = device_.Axis(axis_[kRoleMajor]);
    p.dwMask = kTouchMaskContact;
    p.cxContact = ScaleSize(v.v[kRoleMajor], major, device_.Axis(axis_[kRoleX]), screen_.width);
    if (axis_[kRoleMinor] >= 0) {
      p.cyContact = ScaleSize(v.v[kRoleMinor], device_.Axis(axis_[kRoleMinor]),
                              device_.Axis(axis_[kRoleY]), screen_.height);
    } else {
      p.cyContact = ScaleSize(v.v[kRoleMajor], major, device_.Axis(axis_[kRoleY]), screen_.height);
    }
  }
}

void FrameTracker::BuildSlotFrame(std::uint32_t timeMs) {
  for (Slot& s : slots_) {
    if (s.downId >= 0 && s.downId != s.currentId) AddPoint(s.sent, s.downId, kTouchFlagUp, timeMs);
    if (s.transientId >= 0) {
      AddPoint(s.transient, s.transientId, kTouchFlagDown | kTouchFlagUp, timeMs);
    }
    if (s.currentId >= 0) {
      AddPoint(s.now, s.currentId, s.currentId == s.downId ? kTouchFlagMove : kTouchFlagDown,
               timeMs);
    }
    s.downId = s.currentId;
    s.sent = s.now;
    s.transientId = -1;
  }
}

void FrameTracker::EndUnnamedReport() {
  if (reportHasData_ && reports_.size() < static_cast<std::size_t>(kMaxSlots)) {
    reports_.push_back(Unnamed{report_, reportId_});
  }
  report_ = Values{};
  reportId_ = -1;
  reportHasData_ = false;
}

void FrameTracker::BuildUnnamedFrame(std::uint32_t timeMs) {
  if (reportHasData_) EndUnnamedReport();  // data without its closing SYN_MT_REPORT
  const bool carryIds =
      !reports_.empty() &&
      std::all_of(reports_.begin(), reports_.end(), [](const Unnamed& u) { return u.id >= 0; });
  match_.assign(reports_.size(), -1);
  if (carryIds) {
    for (std::size_t j = 0; j < reports_.size(); ++j) {
      for (std::size_t i = 0; i < previous_.size(); ++i) {
        if (previous_[i].id == reports_[j].id) match_[j] = static_cast<int>(i);
      }
    }
  } else {
    std::vector<MatchPoint> before, now;
    for (const Unnamed& u : previous_) before.push_back({u.values.v[kRoleX], u.values.v[kRoleY]});
    for (const Unnamed& u : reports_) now.push_back({u.values.v[kRoleX], u.values.v[kRoleY]});
    MatchNearest(before, now, &match_);
  }

  matched_.assign(previous_.size(), false);
  nextPrevious_.clear();
  for (std::size_t j = 0; j < reports_.size(); ++j) {
    Unnamed contact = reports_[j];
    std::uint32_t flags = kTouchFlagMove;
    if (match_[j] >= 0) {
      matched_[static_cast<std::size_t>(match_[j])] = true;
      contact.id = previous_[static_cast<std::size_t>(match_[j])].id;
    } else {
      flags = kTouchFlagDown;
      if (!carryIds) {
        contact.id = nextId_;
        nextId_ = static_cast<std::int32_t>((static_cast<std::uint32_t>(nextId_) + 1) & 0x7FFFFFFF);
      }
    }
    AddPoint(contact.values, contact.id, flags, timeMs);
    nextPrevious_.push_back(contact);
  }
  for (std::size_t i = 0; i < previous_.size(); ++i) {
    if (!matched_[i]) AddPoint(previous_[i].values, previous_[i].id, kTouchFlagUp, timeMs);
  }
  previous_.swap(nextPrevious_);
  reports_.clear();
  touchReleased_ = false;
}

bool FrameTracker::SendFrame(std::string* error) {
  const std::uint32_t count = frameCount_;
  frameCount_ = 0;
  if (count == 0) return true;
  std::uint32_t send = count;
  if (count > kMaxTouchPoints) {
    send = kMaxTouchPoints;
    if (!warnedTooMany_) {
      warnedTooMany_ = true;
      sink_->Warn("a frame holds " + std::to_string(count) +
                  " contacts: only the first 16 are sent (said once)");
    }
  }
  ++framesSent_;
  return sink_->SendFrame(frame_.data(), send, error);
}

bool FrameTracker::Finish(std::uint32_t timeMs, std::string* error) {
  dropping_ = false;
  if (mode_ == Mode::kUnnamedContacts) {
    reports_.clear();
    reportHasData_ = false;
    BuildUnnamedFrame(timeMs);
  } else {
    for (Slot& s : slots_) SetContact(&s, -1);
    BuildSlotFrame(timeMs);
  }
  frameTouched_ = false;
  return SendFrame(error);
}

void FrameTracker::DropPartialFrame() {
  reports_.clear();
  report_ = Values{};
  reportId_ = -1;
  reportHasData_ = false;
  touchReleased_ = false;
  frameTouched_ = false;
  for (Slot& s : slots_) s.transientId = -1;
}

}  // namespace touchtool
