// The identity and life of contacts: duplicate-tracking-id, tracking-id-change,
// contact-bounce, single-frame-contacts, stuck-contacts, max-contacts and btn-touch.
//
// BTN_TOUCH and the contacts may disagree for a report or two (drivers send the key a
// report before or after the last lift); only a disagreement longer than a few report
// periods is a fault, counted once: a contact down while BTN_TOUCH is 0 in
// stuck-contacts, BTN_TOUCH 1 without a contact in btn-touch.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "tools/touch/checks/check_group.h"
#include "tools/touch/checks/plane_limit.h"

namespace touchtool {

class ContactChecks : public CheckGroup {
 public:
  void Reset(const DeviceInfo& device, std::uint32_t kind, const ContactStream& stream,
             const CheckOptions& options) override;
  void OnEvent(const InputEvent& event, const Place& at, const ContactStream& stream) override;
  void OnFrame(const ContactFrame& frame, const ContactStream& stream) override;
  void Finish(const ContactStream& stream, std::vector<CheckResult>* results) override;

 private:
  struct ShortContact {
    Occurrence down;
    std::int64_t lifeUs;
    bool oneFrame;  // down and up within one frame
  };
  struct Lift {
    std::int64_t timeUs;
    std::int32_t x, y;
    std::uint32_t serial;
    bool taken;
  };
  struct Left {  // a contact down at the end of the last frame
    Place changedAt;
    int slot;
    std::int32_t trackingId;
    bool stuck;  // already counted
  };
  enum class Disagreement { kNone, kUpWithContacts, kDownWithout };
  void CheckBounce(const Contact& c, const Place& at);
  void CheckDuplicates(const ContactFrame& frame);
  void CheckTouchKey(const ContactFrame& frame);
  double RecentPeriodUs() const;
  CheckResult MaxContactsResult(const ContactStream& stream) const;

  Thresholds thresholds_;
  bool touchKey_ = false;  // the device declares BTN_TOUCH
  bool touchpad_ = false;  // its BTN_TOUCH follows pressure
  const std::atomic<bool>* stopped_ = nullptr;
  PlaneLimit bounceLimit_;
  std::array<Lift, 32> lifts_{};  // the latest lifts, oldest overwritten
  std::size_t nextLift_ = 0;
  Disagreement disagreement_ = Disagreement::kNone;
  Place disagreeingSince_;
  Place touchKeyAt_;  // the latest BTN_TOUCH event
  bool touchKeyInFrame_ = false;
  std::int64_t disagreeingFrames_ = 0;
  bool disagreementCounted_ = false;
  std::array<std::int64_t, 16> recentUs_{};  // the latest busy intervals
  std::size_t recentCount_ = 0, recentNext_ = 0;
  std::vector<Left> left_;
  std::size_t mostDown_ = 0;
  // A contact lifted in the frame after its first lives a single frame when it lasted
  // no more than 1.5 report periods: the median time between frames that both end with
  // contacts down. With fewer than 10 of those the period is unknown, and only contacts
  // down and up within one frame count: a finger at rest sends nothing, so a tap is two
  // frames whatever its length.
  std::vector<ShortContact> short_;
  std::vector<std::int32_t> busyIntervals_;
  bool previousBusy_ = false;
  std::int64_t previousUs_ = 0;
  Tally duplicates_, idChanges_, bounces_, stuckUp_, beyondSlots_, touchKeyValues_,
      touchKeyWithout_;
};

}  // namespace touchtool
