// A point in time on the monotonic clock by which a wait must end, made from a
// millisecond time-out (kInfinite: never).
#pragma once
#include <time.h>

#include <cstdint>

namespace plat {

class Deadline {
 public:
  static Deadline AfterMs(std::uint32_t timeoutMs);
  static Deadline Never() { return Deadline(true, 0); }
  static std::int64_t NowNs();

  bool infinite() const { return infinite_; }
  bool Expired() const { return !infinite_ && NowNs() >= atNs_; }
  // Milliseconds left for poll(): -1 when infinite, rounded up so a wait never ends early.
  int PollTimeoutMs() const;
  // The deadline as an absolute time on CLOCK_MONOTONIC or CLOCK_REALTIME.
  timespec Monotonic() const;
  timespec Realtime() const;
  // The earlier of this deadline and now + `ms`.
  Deadline CappedMs(std::uint32_t ms) const;

 private:
  Deadline(bool infinite, std::int64_t atNs) : infinite_(infinite), atNs_(atNs) {}
  bool infinite_;
  std::int64_t atNs_;
};

}  // namespace plat
