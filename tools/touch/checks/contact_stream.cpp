/*
 * Turns single input events into frames of contacts. Reset picks one of three modes from the axes
 * the device declares, Feed gathers events into slots or reports until a SYN_REPORT, and
 * BuildFrame then fills frame_ with pointers into this object's own arrays. Contact state lives in
 * slots_ for slots and single touch, but in listed_ for reports, which have to be matched with the
 * contacts of the last frame. Reset has to come first, as it sets the mode, the role codes and the
 * starting values.
 */
#include "tools/touch/checks/contact_stream.h"

#include <linux/input-event-codes.h>

#include <algorithm>

namespace touchtool {

namespace {

// Every role but the first three lands on minor, so callers must sort out a role of -1 before they
// call.
std::int32_t* Field(ContactValues* v, int role) {
  switch (role) {
    case kRoleX:
      return &v->x;
    case kRoleY:
      return &v->y;
    case kRoleMajor:
      return &v->major;
    default:
      return &v->minor;
  }
}

bool SamePosition(const ContactValues& a, const ContactValues& b) {
  return a.x == b.x && a.y == b.y;
}

}  // namespace

void ContactStream::Reset(const DeviceInfo& device, double pausePeriods) {
  *this = ContactStream{};
  pausePeriods_ = pausePeriods;
  const bool multiTouch = device.Declares(ABS_MT_POSITION_X) || device.Declares(ABS_MT_SLOT);
  if (device.Declares(ABS_MT_SLOT)) {
    mode_ = Mode::kSlots;
    const AxisRange& slot = device.Axis(ABS_MT_SLOT);
    // Widened to 64 bits before the addition, which would overflow for a maximum of INT_MAX. A
    // maximum of 9 gives 10 slots, a negative one gives 0.
    declaredSlots_ = slot.maximum >= 0 ? std::int64_t{slot.maximum} + 1 : 0;
    currentSlot_ = slot.value >= 0 && slot.value < kMaxSlots ? slot.value : 0;
  } else if (multiTouch) {
    mode_ = Mode::kReports;
  }
  trackingIds_ = mode_ != Mode::kSingleTouch && device.Declares(ABS_MT_TRACKING_ID);
  // The frame tracker's roles, so that the checks see the values it sends.
  const ContactAxes axes(device, multiTouch, ScreenSize{});
  const AxisValues initial = axes.Initial();
  for (int role = 0; role < kRoleCount; ++role) {
    axis_[role] = axes.AxisOf(role);
    code_[role] = axes.CodeOf(role);
    *Field(&initial_, role) = initial.v[role];
  }
  // The description's positions are the slot's; its sizes say nothing of a contact yet.
  initial_.known = (1u << kRoleX) | (1u << kRoleY);
  // The kernel does not repeat a value the slot already holds, so a first contact may arrive
  // without a position event; it then takes the described position instead of 0.
  for (Slot& s : slots_) s.values = initial_;
  before_.reserve(kMaxReports);
  now_.reserve(kMaxReports);
  match_.reserve(kMaxReports);
}

// Roles the device lacks hold -1 in code_ and are skipped. The result is -1 for an event that
// carries no role.
int ContactStream::RoleOf(std::uint16_t code) const {
  for (int role = 0; role < kRoleCount; ++role) {
    if (code_[role] >= 0 && code == code_[role]) return role;
  }
  return -1;
}

// Null in report mode, where contacts exist only once a frame is matched, and null while the
// current slot is unfollowed or empty.
const Contact* ContactStream::currentContact() const {
  if (mode_ == Mode::kReports) return nullptr;
  const int slot = mode_ == Mode::kSlots ? currentSlot_ : 0;
  if (slot < 0 || !slots_[static_cast<std::size_t>(slot)].active) return nullptr;
  return &slots_[static_cast<std::size_t>(slot)].contact;
}

// Runs at the start of the next Feed, not at the end of BuildFrame, so that the caller can still
// read the finished frame. Copying now to before gives Settle the state at the last frame's end to
// compare with.
void ContactStream::ClearFrame() {
  frameDone_ = false;
  endedCount_ = 0;
  touchReleased_ = false;
  for (Slot& s : slots_) {
    s.contact.began = false;
    s.contact.before = s.contact.now;
  }
  for (std::size_t i = 0; i < listedCount_; ++i) {
    listed_[i].began = false;
    listed_[i].before = listed_[i].now;
  }
}

// Replaces the whole Contact, so marks and movement history do not pass to the next finger in the
// slot. Its values start from the slot's, and Settle takes up those that arrive later in the
// frame.
void ContactStream::Begin(Slot* slot, int slotIndex, std::int32_t id) {
  Contact& c = slot->contact;
  c = Contact{};
  c.serial = nextSerial_++;
  c.trackingId = id;
  c.slot = slotIndex;
  c.downFrame = frameIndex_;
  c.began = true;
  c.now = c.before = slot->values;
  slot->active = true;
}

// Copies the contact to ended_, so the slot can begin another one in the same frame. The slot
// keeps its values for that next contact. Once ended_ is full, further ended contacts are not
// listed.
void ContactStream::End(Slot* slot) {
  if (!slot->active) return;
  slot->active = false;
  slot->contact.now = slot->values;
  if (endedCount_ < ended_.size()) ended_[endedCount_++] = slot->contact;
}

bool ContactStream::Feed(const InputEvent& event, const Place& at) {
  if (frameDone_) ClearFrame();
  replaced_ = false;
  if (event.type == EV_SYN && event.code == SYN_REPORT) {
    pending_ = 0;
  } else {
    ++pending_;
  }
  if (event.type == EV_SYN) {
    if (event.code == SYN_DROPPED) {
      dropping_ = true;
      return false;
    }
    if (event.code == SYN_MT_REPORT) {
      // An empty report adds no contact but still sets reportsSeen_, which lets BuildFrame tell
      // "no fingers left" from a frame that says nothing about contacts.
      if (!dropping_ && mode_ == Mode::kReports) {
        EndReport();
        reportsSeen_ = true;
      }
      return false;
    }
    if (event.code != SYN_REPORT) return false;
    if (dropping_) {
      // The kernel discarded what came before: the partial frame is not a frame.
      dropping_ = false;
      reportCount_ = 0;
      reportHasData_ = false;
      report_ = Report{};
      reportsSeen_ = false;
      return false;
    }
    BuildFrame(at);
    return true;
  }
  if (dropping_) return false;

  if (event.type == EV_KEY && event.code == BTN_TOUCH) {
    touchKey_ = event.value != 0;  // 2 is the key's auto-repeat: still down
    if (event.value == 0) touchReleased_ = true;
    if (mode_ == Mode::kSingleTouch) {
      // Without multitouch axes BTN_TOUCH alone starts and ends the one contact, kept in slot 0
      // but marked with slot -1 and id -1. An auto-repeat finds it active and changes nothing.
      Slot& s = slots_[0];
      if (event.value == 0) {
        End(&s);
      } else if (!s.active) {
        Begin(&s, -1, -1);
      }
    }
    return false;
  }
  if (event.type != EV_ABS) return false;

  if (mode_ == Mode::kSlots) {
    if (event.code == ABS_MT_SLOT) {
      // 63 is the last slot followed: a value of 64 gives -1, and contact values are then ignored
      // until an ABS_MT_SLOT event names a followed slot.
      currentSlot_ = event.value >= 0 && event.value < kMaxSlots ? event.value : -1;
      return false;
    }
    const bool tracking = event.code == ABS_MT_TRACKING_ID;
    const int role = RoleOf(event.code);
    if ((!tracking && role < 0) || currentSlot_ < 0) return false;
    Slot& s = slots_[static_cast<std::size_t>(currentSlot_)];
    if (tracking) {
      if (s.active && event.value == s.contact.trackingId) return false;
      // Read before End clears active. If id 7 is down and 9 arrives, 7 ends, 9 begins and
      // replaced_ is true; if -1 arrives, 7 only ends.
      replaced_ = s.active && event.value >= 0;
      End(&s);
      if (event.value >= 0) Begin(&s, currentSlot_, event.value);
    } else {
      *Field(&s.values, role) = event.value;
      s.values.known |= static_cast<std::uint8_t>(1u << role);
    }
    return false;
  }
  if (mode_ == Mode::kReports) {
    if (event.code == ABS_MT_TRACKING_ID) {
      report_.id = event.value;
      reportHasData_ = true;
    } else if (const int role = RoleOf(event.code); role >= 0) {
      *Field(&report_.values, role) = event.value;
      report_.values.known |= static_cast<std::uint8_t>(1u << role);
      reportHasData_ = true;
    }
    return false;
  }
  // Stored whether or not the contact is down, so the position may come before or after BTN_TOUCH
  // within a frame.
  if (const int role = RoleOf(event.code); role >= 0) {
    *Field(&slots_[0].values, role) = event.value;
    slots_[0].values.known |= static_cast<std::uint8_t>(1u << role);
  }
  return false;
}

// Keeps a report only if it carried a value or an id, and drops those beyond kMaxReports. The
// blank report_ left behind stops values leaking into the next finger.
void ContactStream::EndReport() {
  if (reportHasData_ && reportCount_ < reports_.size()) reports_[reportCount_++] = report_;
  report_ = Report{};
  reportHasData_ = false;
}

// The reports of this frame become its contacts: each takes the contact of the last
// frame with its tracking id (or, without ids, the nearest one); the rest are new, and
// the last frame's contacts that none took have ended.
void ContactStream::MatchReports() {
  // One report without an id sends the whole frame to matching by distance.
  bool byIds = trackingIds_;
  for (std::size_t j = 0; j < reportCount_; ++j) byIds = byIds && reports_[j].id >= 0;
  match_.assign(reportCount_, -1);
  matched_.fill(false);
  if (!byIds && PausedSince(frame_.timeUs)) {
    // The fingers were lifted in the pause (a driver need not report it): no match.
  } else if (byIds) {
    for (std::size_t j = 0; j < reportCount_; ++j) {
      for (std::size_t i = 0; i < listedCount_; ++i) {
        // A contact already taken is passed over, so of two reports with the same id the second
        // becomes a new contact.
        if (!matched_[i] && listed_[i].trackingId == reports_[j].id) {
          match_[j] = static_cast<int>(i);
          matched_[i] = true;
          break;
        }
      }
    }
  } else {
    before_.clear();
    now_.clear();
    for (std::size_t i = 0; i < listedCount_; ++i)
      before_.push_back({listed_[i].now.x, listed_[i].now.y});
    for (std::size_t j = 0; j < reportCount_; ++j) {
      now_.push_back({reports_[j].values.x, reports_[j].values.y});
    }
    MatchNearest(before_, now_, &match_);
    for (int m : match_) {
      if (m >= 0) matched_[static_cast<std::size_t>(m)] = true;
    }
  }
  for (std::size_t i = 0; i < listedCount_; ++i) {
    // Has to happen before listed_ is overwritten below, which is the last place these contacts
    // are held.
    if (!matched_[i] && endedCount_ < ended_.size()) ended_[endedCount_++] = listed_[i];
  }
  for (std::size_t j = 0; j < reportCount_; ++j) {
    // Built in next_, not in place: if report 0 takes listed_[1] and report 1 takes listed_[0],
    // writing straight into listed_ would destroy a contact still to be copied.
    Contact& c = next_[j];
    if (match_[j] >= 0) {
      c = listed_[static_cast<std::size_t>(match_[j])];
    } else {
      c = Contact{};
      c.serial = nextSerial_++;
      c.trackingId = byIds ? reports_[j].id : -1;
      c.downFrame = frameIndex_;
      c.began = true;
      c.before = reports_[j].values;
    }
    c.now = reports_[j].values;
  }
  std::copy(next_.begin(), next_.begin() + static_cast<std::ptrdiff_t>(reportCount_),
            listed_.begin());
  listedCount_ = reportCount_;
  reportCount_ = 0;
}

// Longer since the last frame that listed contacts than a few recent report periods (at
// least 3 of them known; else never).
bool ContactStream::PausedSince(std::int64_t timeUs) const {
  if (lastListedUs_ < 0 || recentCount_ < 3) return false;
  // A copy, because nth_element reorders it and the ring buffer must keep its order. The median
  // keeps one long gap from stretching the period: 8, 8, 10 and 40 ms give 10 ms, so with 4
  // periods a pause is anything over 40 ms.
  std::array<std::int64_t, 16> recent = recentUs_;
  const auto end = recent.begin() + static_cast<std::ptrdiff_t>(recentCount_);
  const auto middle = recent.begin() + static_cast<std::ptrdiff_t>(recentCount_ / 2);
  std::nth_element(recent.begin(), middle, end);
  return static_cast<double>(timeUs - lastListedUs_) > pausePeriods_ * static_cast<double>(*middle);
}

void ContactStream::Settle(Contact* c, const ContactValues& values) {
  c->now = values;
  const std::int64_t timeUs = frame_.timeUs;
  if (c->began) {
    c->downUs = timeUs;
    c->downAt = c->changedAt = frame_.at;
    c->moved = c->movedInPrevious = false;
    c->sizeChanged = true;
    c->lastChangeUs = timeUs;
    return;
  }
  // Compares the ends of two frames, so a position that leaves and returns within one frame has
  // not moved.
  c->moved = !SamePosition(c->now, c->before);
  // Has to read lastMovedFrame before the next line updates it. Its start value of -2 matches no
  // previous frame, not even in frame 0, where that would be -1.
  c->movedInPrevious = c->moved && c->lastMovedFrame == frameIndex_ - 1;
  if (c->moved) c->lastMovedFrame = frameIndex_;
  c->sizeChanged = c->now.major != c->before.major || c->now.minor != c->before.minor;
  if (c->moved || c->sizeChanged) {
    c->lastChangeUs = timeUs;
    c->changedAt = frame_.at;
  }
}

void ContactStream::BuildFrame(const Place& at) {
  const std::int64_t timeUs = at.timeUs;
  frame_.index = frameIndex_;
  frame_.previousTimeUs = frames_ == 0 ? timeUs : lastFrameUs_;
  frame_.timeUs = timeUs;
  frame_.at = at;
  std::size_t down = 0;
  if (mode_ == Mode::kReports) {
    if (reportHasData_) EndReport();  // values without their closing SYN_MT_REPORT
    // A frame that lists no contact and releases none leaves them as they were.
    if (reportsSeen_ || reportCount_ > 0 || touchReleased_) MatchReports();
    if (listedCount_ > 0) {
      // Recorded after the match, so a pause is judged against earlier intervals only. Frames that
      // do not advance in time add no interval.
      if (lastListedUs_ >= 0 && timeUs > lastListedUs_) {
        recentUs_[recentNext_] = timeUs - lastListedUs_;
        recentNext_ = (recentNext_ + 1) % recentUs_.size();
        recentCount_ = std::min(recentCount_ + 1, recentUs_.size());
      }
      lastListedUs_ = timeUs;
    }
    reportsSeen_ = false;
    for (std::size_t i = 0; i < listedCount_; ++i) {
      Settle(&listed_[i], listed_[i].now);
      down_[down++] = &listed_[i];
    }
  } else {
    for (Slot& s : slots_) {
      if (!s.active) continue;
      Settle(&s.contact, s.values);
      down_[down++] = &s.contact;
    }
  }
  for (std::size_t i = 0; i < endedCount_; ++i) {
    // A contact that began and ended within this frame never went through Settle, so it gets its
    // down time and place here.
    if (ended_[i].downFrame == frameIndex_) {
      ended_[i].downUs = timeUs;
      ended_[i].downAt = at;
    }
  }
  // Taken only here, so contacts() leaves out those begun since the last frame.
  framedSerials_ = nextSerial_;
  frame_.down = down_.data();
  frame_.downCount = down;
  frame_.ended = ended_.data();
  frame_.endedCount = endedCount_;
  frame_.touchKey = touchKey_;
  frame_.touchReleased = touchReleased_;
  lastFrameUs_ = timeUs;
  ++frameIndex_;
  ++frames_;
  frameDone_ = true;
}

}  // namespace touchtool
