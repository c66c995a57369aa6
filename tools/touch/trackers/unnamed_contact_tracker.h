// Devices that report their contacts one after another without slots (multi-touch
// protocol A): each SYN_MT_REPORT closes one contact's report. Contacts keep their
// ABS_MT_TRACKING_ID when every report of the frame carries one; otherwise each is
// matched to the nearest contact of the last frame and new ones get made-up identifiers.
// A frame that lists no contact and releases none leaves them as they were.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/touch/device_info.h"
#include "tools/touch/nearest_match.h"
#include "tools/touch/trackers/contact_axes.h"
#include "tools/touch/trackers/device_tracker.h"

namespace touchtool {

class UnnamedContactTracker : public DeviceTracker {
 public:
  UnnamedContactTracker(const DeviceInfo& device, ScreenSize screen);

  void Event(std::uint16_t type, std::uint16_t code, std::int32_t value) override;
  void BuildFrame(std::uint32_t timeMs, FramePoints* frame) override;
  void BuildLastFrame(std::uint32_t timeMs, FramePoints* frame) override;
  void DropPartialFrame() override;

 private:
  struct Contact {
    AxisValues values;
    std::int32_t id = -1;
  };

  void EndReport();

  ContactAxes axes_;
  std::int32_t nextId_ = 0;

  // The report being read, the reports of this frame and the contacts of the last one.
  AxisValues report_;
  bool reportHasData_ = false;
  bool listed_ = false;  // a SYN_MT_REPORT or the release of BTN_TOUCH in this frame
  std::int32_t reportId_ = -1;
  std::vector<Contact> reports_, previous_, nextPrevious_;
  // Kept between frames so that matching allocates nothing once they have grown.
  std::vector<MatchPoint> before_, now_;
  std::vector<int> match_;
  std::vector<bool> matched_;
};

}  // namespace touchtool
