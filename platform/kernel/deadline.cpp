/*
 * Turns a millisecond time-out into one fixed monotonic time, then converts that into the forms
 * different waits take. Because the end point is fixed, a wait that is restarted does not begin
 * its time-out again.
 */
#include "platform/kernel/deadline.h"

#include <climits>

#include "platform/kernel/kernel.h"

namespace plat {

namespace {
constexpr std::int64_t kNsPerMs = 1000000;
constexpr std::int64_t kNsPerSecond = 1000000000;

std::int64_t ClockNs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

timespec ToTimespec(std::int64_t ns) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / kNsPerSecond);
  ts.tv_nsec = static_cast<long>(ns % kNsPerSecond);
  return ts;
}
}  // namespace

std::int64_t Deadline::NowNs() {
  return ClockNs(CLOCK_MONOTONIC);
}

Deadline Deadline::AfterMs(std::uint32_t timeoutMs) {
  if (timeoutMs == kInfinite) return Never();
  return Deadline(false, NowNs() + static_cast<std::int64_t>(timeoutMs) * kNsPerMs);
}

int Deadline::PollTimeoutMs() const {
  if (infinite_) return -1;
  std::int64_t left = atNs_ - NowNs();
  if (left <= 0) return 0;
  // One nanosecond left gives 1 ms and 1500000 ns gives 2.
  std::int64_t ms = (left + kNsPerMs - 1) / kNsPerMs;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// An infinite deadline holds 0 here, a time already past, so test infinite() before using either
// absolute form.
timespec Deadline::Monotonic() const {
  return ToTimespec(atNs_);
}

timespec Deadline::Realtime() const {
  return ToTimespec(ClockNs(CLOCK_REALTIME) + (atNs_ - NowNs()));
}

Deadline Deadline::CappedMs(std::uint32_t ms) const {
  std::int64_t cap = NowNs() + static_cast<std::int64_t>(ms) * kNsPerMs;
  // The infinite flag is tested first because its stored time of 0 would look earlier than the
  // cap.
  if (infinite_ || cap < atNs_) return Deadline(false, cap);
  return *this;
}

}  // namespace plat
