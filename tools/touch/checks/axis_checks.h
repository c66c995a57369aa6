// Sizes and positions against the device's declared axes: size-present, size-zero,
// size-minor-gt-major, size-range (also against a device root's contact sizes),
// position-range, position-jumps, and axis-range: every other declared absolute axis
// (pressure, orientation, distance, width, tool type, ...) against its range.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/touch/checks/check_group.h"
#include "tools/touch/checks/plane_limit.h"

namespace touchtool {

class AxisChecks : public CheckGroup {
 public:
  void Reset(const DeviceInfo& device, std::uint32_t kind, const ContactStream& stream,
             const CheckOptions& options) override;
  void OnEvent(const InputEvent& event, const Place& at, const ContactStream& stream) override;
  void OnFrame(const ContactFrame& frame, const ContactStream& stream) override;
  void Finish(const ContactStream& stream, std::vector<CheckResult>* results) override;

 private:
  bool OutOfRange(int code, std::int32_t value) const;
  void CheckRootSize(const Contact& c, const Place& at);

  DeviceInfo device_;
  std::optional<ContactSizeRange> rootSizes_;
  int sizeAxes_ = 0;  // size axes the device declares
  int major_ = -1, minor_ = -1, x_ = -1, y_ = -1;
  PlaneLimit jumpLimit_;
  double largestJump_ = 0;  // as a multiple of the limit
  Tally zero_, minorOverMajor_, sizeOutside_, rootOutside_, positionOutside_, jumps_;
  Tally otherOutside_;
  int firstOtherCode_ = -1;  // the axis and value of otherOutside_'s first
  std::int32_t firstOtherValue_ = 0;
  int otherAxes_ = 0;  // declared axes that axis-range looks at
};

}  // namespace touchtool
