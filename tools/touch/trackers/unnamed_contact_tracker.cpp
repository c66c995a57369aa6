/*
 * Turns the event stream of a device without slots into frames of down, move and up points. Event
 * gathers one report, EndReport moves it to the frame's list, and BuildFrame pairs that list with
 * the contacts of the last frame before the list takes their place. A frame's events must
 * therefore all arrive before it is built.
 */
#include "tools/touch/trackers/unnamed_contact_tracker.h"

#include <linux/input-event-codes.h>

#include <algorithm>

namespace touchtool {

UnnamedContactTracker::UnnamedContactTracker(const DeviceInfo& device, ScreenSize screen)
    : axes_(device, true, screen) {
  reports_.reserve(kMaxTrackedContacts);
  previous_.reserve(kMaxTrackedContacts);
  nextPrevious_.reserve(kMaxTrackedContacts);
  before_.reserve(kMaxTrackedContacts);
  now_.reserve(kMaxTrackedContacts);
}

void UnnamedContactTracker::Event(std::uint16_t type, std::uint16_t code, std::int32_t value) {
  if (type == EV_SYN) {
    if (code != SYN_MT_REPORT) return;
    EndReport();
    listed_ = true;
    return;
  }
  // The release of BTN_TOUCH ends the last contacts even when no report follows.
  if (type == EV_KEY) {
    if (code == BTN_TOUCH && value == 0) listed_ = true;
    return;
  }
  if (type != EV_ABS) return;
  if (code == ABS_MT_TRACKING_ID) {
    reportId_ = value;
  } else if (const int role = axes_.RoleOf(code); role >= 0) {
    report_.v[role] = value;
  } else {
    return;
  }
  reportHasData_ = true;
}

void UnnamedContactTracker::EndReport() {
  // Reports past the bound are dropped. An empty report adds nothing, but Event still marks the
  // frame as listed, so a lone empty one lifts every contact.
  if (reportHasData_ && reports_.size() < static_cast<std::size_t>(kMaxTrackedContacts)) {
    reports_.push_back(Contact{report_, reportId_});
  }
  report_ = AxisValues{};
  reportId_ = -1;
  reportHasData_ = false;
}

void UnnamedContactTracker::BuildFrame(std::uint32_t timeMs, FramePoints* frame) {
  if (reportHasData_) EndReport();  // data without its closing SYN_MT_REPORT
  // A frame that lists no contact and releases none leaves them as they were.
  if (!listed_ && reports_.empty()) {
    for (const Contact& c : previous_)
      frame->Add(axes_.Point(c.values, c.id, kTouchFlagMove, timeMs));
    return;
  }
  listed_ = false;
  // One report without an identifier is enough to send the whole frame to matching by position.
  const bool carryIds =
      !reports_.empty() &&
      std::all_of(reports_.begin(), reports_.end(), [](const Contact& c) { return c.id >= 0; });
  match_.assign(reports_.size(), -1);
  if (carryIds) {
    for (std::size_t j = 0; j < reports_.size(); ++j) {
      for (std::size_t i = 0; i < previous_.size(); ++i) {
        if (previous_[i].id == reports_[j].id) match_[j] = static_cast<int>(i);
      }
    }
  } else {
    before_.clear();
    now_.clear();
    for (const Contact& c : previous_) before_.push_back({c.values.v[kRoleX], c.values.v[kRoleY]});
    for (const Contact& c : reports_) now_.push_back({c.values.v[kRoleX], c.values.v[kRoleY]});
    MatchNearest(before_, now_, &match_);
  }

  matched_.assign(previous_.size(), false);
  nextPrevious_.clear();
  for (std::size_t j = 0; j < reports_.size(); ++j) {
    Contact contact = reports_[j];
    std::uint32_t flags = kTouchFlagMove;
    if (match_[j] >= 0) {
      matched_[static_cast<std::size_t>(match_[j])] = true;
      // The identifier of the last frame wins over the report's, so a contact matched by position
      // keeps its number until it lifts.
      contact.id = previous_[static_cast<std::size_t>(match_[j])].id;
    } else {
      flags = kTouchFlagDown;
      if (!carryIds) contact.id = TakeContactId(&nextId_);
    }
    frame->Add(axes_.Point(contact.values, contact.id, flags, timeMs));
    nextPrevious_.push_back(contact);
  }
  for (std::size_t i = 0; i < previous_.size(); ++i) {
    // No report came for this contact, so its lift goes out with the values last seen.
    if (!matched_[i])
      frame->Add(axes_.Point(previous_[i].values, previous_[i].id, kTouchFlagUp, timeMs));
  }
  previous_.swap(nextPrevious_);
  reports_.clear();
}

// An empty list that counts as listed makes BuildFrame lift every contact still held.
void UnnamedContactTracker::BuildLastFrame(std::uint32_t timeMs, FramePoints* frame) {
  reports_.clear();
  reportHasData_ = false;
  listed_ = true;
  BuildFrame(timeMs, frame);
}

// Leaves previous_ alone: the contacts already sent are still matched, or lifted, by the next
// frame.
void UnnamedContactTracker::DropPartialFrame() {
  reports_.clear();
  listed_ = false;
  report_ = AxisValues{};
  reportId_ = -1;
  reportHasData_ = false;
}

}  // namespace touchtool
