// Replay pacing: waits until a given time after the start of a replay. The fast replay
// does not wait; tests can record what would have been waited for.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace touchtool {

class Pacer {
 public:
  virtual ~Pacer() = default;
  // Returns true once `offsetMs` milliseconds have passed since the first call, false
  // when the wait was cut short by a stop request.
  virtual bool WaitUntil(std::uint64_t offsetMs) = 0;
  // Called again and again while a wait lasts (the source is idle then); empty: none.
  void SetIdleHook(std::function<void()> hook) { idle_ = std::move(hook); }

 protected:
  std::function<void()> idle_;
};

// Waits on the steady clock, looking at `stop` (may be null) and calling the idle hook
// every 50 ms.
class ClockPacer : public Pacer {
 public:
  explicit ClockPacer(const std::atomic<bool>* stop) : stop_(stop) {}
  bool WaitUntil(std::uint64_t offsetMs) override;

 private:
  const std::atomic<bool>* stop_;
  bool started_ = false;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace touchtool
