// The identity and life of contacts: duplicate-tracking-id, contact-bounce,
// single-frame-contacts, stuck-contacts, max-contacts and btn-touch.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "tools/touch/checks/check_group.h"
#include "tools/touch/checks/plane_limit.h"

namespace touchtool {

class ContactChecks : public CheckGroup {
 public:
  static constexpr std::int64_t kBounceUs = 50000;
  static constexpr double kBounceMm = 5;
  static constexpr double kBounceSpanShare = 0.02;
  static constexpr double kMaxSingleFrameShare = 20;  // % of all contacts

  void Reset(const DeviceInfo& device, const ContactStream& stream,
             const CheckOptions& options) override;
  void OnEvent(const InputEvent& event, std::int64_t timeUs, const ContactStream& stream) override;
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
  void CheckBounce(const Contact& c, std::int64_t timeUs);
  void CheckDuplicates(const ContactFrame& frame);
  CheckResult MaxContactsResult(const ContactStream& stream) const;

  bool touchKey_ = false;  // the device declares BTN_TOUCH
  const std::atomic<bool>* stopped_ = nullptr;
  PlaneLimit bounceLimit_;
  std::array<Lift, 32> lifts_{};  // the latest lifts, oldest overwritten
  std::size_t nextLift_ = 0;
  bool disagreeing_ = false;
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
  Tally duplicates_, bounces_, stuck_, beyondSlots_, touchKeyFaults_;
};

}  // namespace touchtool
