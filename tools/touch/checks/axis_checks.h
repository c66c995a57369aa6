// Sizes and positions against the device's declared axes: size-present, size-zero,
// size-minor-gt-major, size-range (also against a device root's contact sizes),
// position-range and position-jumps.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/touch/checks/check_group.h"
#include "tools/touch/checks/plane_limit.h"

namespace touchtool {

class AxisChecks : public CheckGroup {
 public:
  static constexpr double kJumpMm = 50;
  static constexpr double kJumpSpanShare = 0.25;

  void Reset(const DeviceInfo& device, const ContactStream& stream,
             const CheckOptions& options) override;
  void OnEvent(const InputEvent& event, std::int64_t timeUs, const ContactStream& stream) override;
  void OnFrame(const ContactFrame& frame, const ContactStream& stream) override;
  void Finish(const ContactStream& stream, std::vector<CheckResult>* results) override;

 private:
  bool OutOfRange(int code, std::int32_t value) const;
  void CheckRootSize(const Contact& c, std::int64_t timeUs);

  DeviceInfo device_;
  std::optional<ContactSizeRange> rootSizes_;
  int sizeAxes_ = 0;  // size axes the device declares
  int major_ = -1, minor_ = -1, x_ = -1, y_ = -1;
  PlaneLimit jumpLimit_;
  double largestJump_ = 0;  // as a multiple of the limit
  Tally zero_, minorOverMajor_, sizeOutside_, rootOutside_, positionOutside_, jumps_;
};

}  // namespace touchtool
