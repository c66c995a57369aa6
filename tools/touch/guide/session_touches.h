// The touches of a session as the guide validates them: every contact from its first to
// its last report, in device units, with the times of every frame. Fed the raw events
// of any source as an observer; the contacts are followed by the driver checks' stream.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/touch/checks/contact_stream.h"
#include "tools/touch/device_info.h"
#include "tools/touch/input_event_observer.h"

namespace touchtool {

struct TouchSample {
  std::int64_t timeUs = 0;  // from the stream's start
  std::int32_t x = 0, y = 0, major = 0;
  bool moved = false;  // a new position: the first report, or one that changed it
};

struct TouchContact {
  std::uint32_t serial = 0;  // the contact stream's number for it
  std::int32_t trackingId = -1;
  int slot = -1;
  std::int64_t downUs = 0;
  std::int64_t upUs = 0;             // the frame it lifted in; the last frame for one still down
  std::vector<TouchSample> samples;  // one per frame it was down in
};

class SessionTouches : public InputEventObserver {
 public:
  void OnDevice(const DeviceInfo& device) override;
  void OnEvent(const InputEvent& event) override;
  void OnEnd() override;

  const DeviceInfo& device() const { return device_; }
  const ContactStream& stream() const { return stream_; }
  // In the order they went down, frame by frame (the same while the session goes on as
  // at its end).
  const std::vector<TouchContact>& contacts() const { return contacts_; }
  const std::vector<std::int64_t>& frameTimesUs() const { return frames_; }
  // The axes positions come in (their code), -1 when the device has none.
  int xAxis() const { return stream_.axisOf(kRoleX); }
  int yAxis() const { return stream_.axisOf(kRoleY); }

 private:
  TouchContact* Find(std::uint32_t serial);

  DeviceInfo device_;
  ContactStream stream_;
  bool started_ = false;
  bool ended_ = false;
  std::int64_t startUs_ = 0;
  std::vector<TouchContact> contacts_;
  std::vector<std::size_t> open_;  // indices in contacts_ of those down
  std::vector<std::int64_t> frames_;
};

}  // namespace touchtool
