// What the device says of itself against what it sends: device-properties. A touch
// screen must be INPUT_PROP_DIRECT (else user space takes it for a touchpad); position
// axes without a resolution give no sizes in millimetres (a warning: the kernel allows
// it); the BTN_TOOL_FINGER..QUINTTAP keys must name the number of contacts down; a
// semi-MT device is noted (its two slots are the bounding box of the fingers).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "tools/touch/checks/check_group.h"

namespace touchtool {

class DeviceChecks : public CheckGroup {
 public:
  void Reset(const DeviceInfo& device, std::uint32_t kind, const ContactStream& stream,
             const CheckOptions& options) override;
  void OnEvent(const InputEvent& event, const Place& at, const ContactStream& stream) override;
  void OnFrame(const ContactFrame& frame, const ContactStream& stream) override;
  void Finish(const ContactStream& stream, std::vector<CheckResult>* results) override;

 private:
  static constexpr int kTools = 5;  // BTN_TOOL_FINGER, DOUBLETAP, TRIPLETAP, QUADTAP, QUINTTAP

  DeviceInfo device_;
  std::uint32_t kind_ = 0;
  std::array<bool, kTools> declared_{};
  std::array<bool, kTools> down_{};
  int highestTool_ = 0;  // the most fingers a declared tool names, 0 for none
  bool toolsSeen_ = false;
  bool toolInFrame_ = false;  // a tool key came in the frame being read
  Place toolAt_;              // the first of them
  int disagreeingFrames_ = 0;
  Place disagreeingSince_;
  int disagreeingSlot_ = -1;
  std::int32_t disagreeingId_ = -1;
  int toolsNow_ = 0, contactsNow_ = 0;  // of the first disagreement
  int firstTools_ = 0, firstContacts_ = 0;
  Tally tools_;
};

}  // namespace touchtool
