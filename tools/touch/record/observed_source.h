// What every source does for its raw-event observers: OnDevice when it starts, OnEvent
// for each event, OnIdle while it waits, OnEnd when it stops for whatever reason (end,
// stop, error).
#pragma once
#include <vector>

#include "tools/touch/input_event_observer.h"
#include "tools/touch/pacer.h"

namespace touchtool {

using EventObservers = std::vector<InputEventObserver*>;

class ObservedSource {
 public:
  ObservedSource(const EventObservers& observers, const DeviceInfo& device)
      : observers_(observers) {
    for (InputEventObserver* o : observers_) o->OnDevice(device);
  }
  ~ObservedSource() {
    for (InputEventObserver* o : observers_) o->OnEnd();
  }
  ObservedSource(const ObservedSource&) = delete;
  ObservedSource& operator=(const ObservedSource&) = delete;

  void Event(const InputEvent& event) const {
    for (InputEventObserver* o : observers_) o->OnEvent(event);
  }
  void Idle() const {
    for (InputEventObserver* o : observers_) o->OnIdle();
  }

 private:
  const EventObservers& observers_;
};

// Tells the observers the source is idle whenever `pacer` (may be null) waits, for as
// long as it lives.
class PacerIdleHook {
 public:
  PacerIdleHook(Pacer* pacer, const ObservedSource& observed) : pacer_(pacer) {
    if (pacer_) pacer_->SetIdleHook([&observed] { observed.Idle(); });
  }
  ~PacerIdleHook() {
    if (pacer_) pacer_->SetIdleHook({});
  }
  PacerIdleHook(const PacerIdleHook&) = delete;
  PacerIdleHook& operator=(const PacerIdleHook&) = delete;

 private:
  Pacer* pacer_;
};

}  // namespace touchtool
