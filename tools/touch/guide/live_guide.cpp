#include "tools/touch/guide/live_guide.h"

#include <linux/input-event-codes.h>

namespace touchtool {

void LiveGuide::OnDevice(const DeviceInfo& device) {
  FitPlanToTouches(&plan_, touches_);
  std::string error;
  measurable_ = space_.Set(device, touches_.xAxis(), touches_.yAxis(), size_, &error);
  ended_ = contactsSeen_ = 0;
}

void LiveGuide::OnEvent(const InputEvent& event) {
  if (!measurable_ || event.type != EV_SYN || event.code != SYN_REPORT) return;
  // Judged when the fingers are up and a contact ended since the last time.
  if (touches_.stream().frame().downCount != 0 || touches_.contacts().size() == contactsSeen_)
    return;
  contactsSeen_ = touches_.contacts().size();
  if (ended_ >= plan_.steps.size()) return;
  const GuideRun run = ValidatePlan(plan_, touches_, space_, thresholds_);
  while (ended_ < run.steps.size() && Final(run, ended_)) {
    if (onStep_) onStep_(run.steps[ended_], context_);
    ++ended_;
  }
}

// Whether more touches could still change step k: not once a later touch went to another
// step or was passed over, nor for steps of one contact (it has lifted), nor for fingers
// (all are up), nor for a drumroll that has all its taps.
bool LiveGuide::Final(const GuideRun& run, std::size_t k) const {
  const StepResult& s = run.steps[k];
  if (!s.matched) return false;
  if (s.contacts.back() + 1 < touches_.contacts().size()) return true;
  return s.step.kind != StepKind::kDrumroll || s.count.seen >= s.step.count;
}

}  // namespace touchtool
