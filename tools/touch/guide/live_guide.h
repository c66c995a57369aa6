// Ends the steps of a plan while a session goes on, so that a view can show each step's
// verdict and the next prompt as soon as the touches for it are done: after each frame
// that leaves no contact down, the plan is validated over the touches so far, and every
// step whose touches can no longer change is reported, in order, once. The result at the
// source's end is the same as validating the whole session at once.
#pragma once
#include "tools/touch/guide/guide_run.h"

namespace touchtool {

class LiveGuide : public InputEventObserver {
 public:
  // `touches` must see each event before this observer does. `onStep` hears each step
  // that ended. `size`: the surface for a device that declares no resolution (without
  // one, such a device's steps end only when the whole session is validated).
  LiveGuide(Plan plan, const SessionTouches& touches, SizeMm size,
            const GuideThresholds& thresholds, StepListener onStep, void* context)
      : plan_(std::move(plan)),
        touches_(touches),
        size_(size),
        thresholds_(thresholds),
        onStep_(onStep),
        context_(context) {}

  // The plan fitted to the device, and its surface in millimetres.
  void OnDevice(const DeviceInfo& device) override;
  void OnEvent(const InputEvent& event) override;
  void OnEnd() override {}

  // The plan as fitted to the device once the source started.
  const Plan& plan() const { return plan_; }
  // Steps reported so far.
  std::size_t ended() const { return ended_; }

 private:
  bool Final(const GuideRun& run, std::size_t k) const;

  Plan plan_;
  const SessionTouches& touches_;
  SizeMm size_;
  DeviceSpace space_;
  bool measurable_ = false;
  GuideThresholds thresholds_;
  StepListener onStep_;
  void* context_;
  std::size_t ended_ = 0;
  std::size_t contactsSeen_ = 0;
};

}  // namespace touchtool
