// The speed of one contact at its lift: a least-squares line through its recent
// positions over time, as touch toolkits estimate fling speed.
#pragma once
#include <cstdint>

namespace plat {

class VelocityTracker {
 public:
  void Reset() { count_ = 0; }
  void Add(std::uint32_t timeMs, double x, double y);
  // Pixels per second over the samples no older than windowMs before `nowMs`; false
  // with fewer than two such samples or no time spread.
  bool Estimate(std::uint32_t nowMs, std::uint32_t windowMs, double* vx, double* vy) const;
  // Time of the latest sample (0 when none).
  std::uint32_t LastTime() const;

 private:
  static constexpr int kCapacity = 32;
  struct Sample {
    std::uint32_t t;
    double x, y;
  };
  Sample samples_[kCapacity];
  int head_ = 0;  // next write
  int count_ = 0;
};

}  // namespace plat
