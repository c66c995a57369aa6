// Baselines timed in the same run as the operation they are compared with, and in the same
// cache state. Each iteration times the operation, then a plain memcpy or memset on
// buffers of the same sizes, so that operation and baseline alternate: each finds its
// buffers after one pass of the other's traffic, and neither is warm (the fair baseline).
// After the loop the baseline runs back to back on its buffers as often (the warm one).
// The operation's time is the iteration time (use UseManualTime); the counters give both
// baselines and the operation's ratio to each.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace bench_support {

class Baseline {
 public:
  // A memcpy of `bytes` from a buffer of `fromBytes` into one of `toBytes`.
  static Baseline Memcpy(std::size_t fromBytes, std::size_t toBytes, std::size_t bytes) {
    return Baseline("memcpy", fromBytes, toBytes, bytes);
  }
  // A memset of `bytes` in a buffer of `toBytes`.
  static Baseline Memset(std::size_t toBytes, std::size_t bytes) {
    return Baseline("memset", 0, toBytes, bytes);
  }

  template <typename Operation>
  void Run(benchmark::State& state, Operation operation) {
    using Clock = std::chrono::steady_clock;
    Clock::duration measured{}, fair{}, warm{};
    for (auto _ : state) {
      const auto t0 = Clock::now();
      operation();
      benchmark::ClobberMemory();
      const auto t1 = Clock::now();
      Once();
      const auto t2 = Clock::now();
      measured += t1 - t0;
      fair += t2 - t1;
      state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    // Warm: back to back on the same buffers, as often as the operation ran.
    Once();
    const auto w0 = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) Once();
    warm = Clock::now() - w0;
    const double n = static_cast<double>(state.iterations());
    const auto us = [n](Clock::duration d) {
      return std::chrono::duration<double, std::micro>(d).count() / n;
    };
    state.counters[name_ + "_us"] = us(fair);
    state.counters[name_ + "_warm_us"] = us(warm);
    state.counters["x_" + name_] = us(measured) / us(fair);
    state.counters["x_" + name_ + "_warm"] = us(measured) / us(warm);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes_));
  }

 private:
  // Both buffers are written in full here: pages never written would all read as the
  // one zero page.
  Baseline(const char* name, std::size_t fromBytes, std::size_t toBytes, std::size_t bytes)
      : name_(name),
        from_(fromBytes, 0x5A),
        to_(toBytes, 0xA5),
        bytes_(std::min({bytes, toBytes, fromBytes > 0 ? fromBytes : toBytes})) {}

  void Once() {
    if (from_.empty()) {
      std::memset(to_.data(), 0x3C, bytes_);
    } else {
      std::memcpy(to_.data(), from_.data(), bytes_);
    }
    benchmark::DoNotOptimize(to_.data());
    benchmark::ClobberMemory();
  }

  std::string name_;
  std::vector<unsigned char> from_, to_;
  std::size_t bytes_;
};

}  // namespace bench_support
