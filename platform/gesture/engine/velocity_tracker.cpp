/*
 * Keeps the newest 32 samples in a ring, overwriting the oldest, and fits a line through the
 * recent ones to get a speed.
 */
#include "platform/gesture/engine/velocity_tracker.h"

namespace plat {

void VelocityTracker::Add(std::uint32_t timeMs, double x, double y) {
  samples_[head_] = {timeMs, x, y};
  head_ = (head_ + 1) % kCapacity;
  if (count_ < kCapacity) ++count_;
}

std::uint32_t VelocityTracker::LastTime() const {
  if (count_ == 0) return 0;
  return samples_[(head_ + kCapacity - 1) % kCapacity].t;
}

bool VelocityTracker::Estimate(std::uint32_t nowMs, std::uint32_t windowMs, double* vx,
                               double* vy) const {
  double st = 0, sx = 0, sy = 0;
  int n = 0;
  // Ages relative to now keep the sums small and survive the tick count's wrap.
  for (int i = 0; i < count_; ++i) {
    // Walks from newest to oldest: with head_ at 0, the first index is 31.
    const Sample& s = samples_[(head_ + kCapacity - 1 - i) % kCapacity];
    std::uint32_t age = nowMs - s.t;
    // Stopping here relies on samples having been added in time order.
    if (age > windowMs) break;
    st += -static_cast<double>(age);
    sx += s.x;
    sy += s.y;
    ++n;
  }
  if (n < 2) return false;
  double mt = st / n, mx = sx / n, my = sy / n;
  double stt = 0, stx = 0, sty = 0;
  for (int i = 0; i < n; ++i) {
    const Sample& s = samples_[(head_ + kCapacity - 1 - i) % kCapacity];
    // Samples (90 ms, x 0) and (100 ms, x 10) give t of -5 and 5, a slope of 50 / 50, so 1000
    // pixels per second.
    double t = -static_cast<double>(nowMs - s.t) - mt;
    stt += t * t;
    stx += t * (s.x - mx);
    sty += t * (s.y - my);
  }
  if (stt <= 0) return false;
  *vx = stx / stt * 1000.0;
  *vy = sty / stt * 1000.0;
  return true;
}

}  // namespace plat
