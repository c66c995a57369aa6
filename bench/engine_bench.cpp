// The gesture recognizer's cost per frame, next to a plain copy of the same frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/gesture/engine/gesture_recognizer.h"

namespace {

class CountingSink : public plat::GestureSink {
 public:
  plat::Hwnd TargetAt(std::int32_t, std::int32_t) override { return 0x10000001; }
  bool WantsDirectManipulation(plat::Hwnd) override { return false; }
  void Deliver(plat::Hwnd, const plat::GestureRecord& record) override {
    benchmark::DoNotOptimize(record);
    ++delivered;
  }
  std::uint64_t delivered = 0;
};

// Two fingers panning and pinching: each frame makes a PAN (and later ROTATEs).
void BM_RecognizerTwoFingerFrame(benchmark::State& state) {
  CountingSink sink;
  plat::GestureRecognizer recognizer(plat::GestureMetrics{}, 96, &sink);
  std::uint32_t t = 0;
  plat::ContactInput down[2] = {{1, 300, 240, plat::ContactPhase::kDown},
                                {2, 500, 240, plat::ContactPhase::kDown}};
  recognizer.OnFrame(down, 2, t);
  std::int32_t step = 0;
  for (auto _ : state) {
    ++step;
    std::int32_t d = step % 200;
    plat::ContactInput move[2] = {{1, 300 - d, 240 + d / 4, plat::ContactPhase::kMove},
                                  {2, 500 + d, 240 - d / 4, plat::ContactPhase::kMove}};
    t += 8;
    recognizer.OnFrame(move, 2, t);
  }
  state.counters["delivered"] = static_cast<double>(sink.delivered);
}
BENCHMARK(BM_RecognizerTwoFingerFrame);

// Baseline: copying the frame the recognizer receives.
void BM_BaselineFrameCopy(benchmark::State& state) {
  plat::ContactInput frame[2] = {{1, 300, 240, plat::ContactPhase::kMove},
                                 {2, 500, 240, plat::ContactPhase::kMove}};
  plat::ContactInput copy[2];
  for (auto _ : state) {
    benchmark::DoNotOptimize(frame);
    std::memcpy(copy, frame, sizeof frame);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_BaselineFrameCopy);

// A tap: down and up frames, BEGIN, SELECT, END.
void BM_RecognizerTap(benchmark::State& state) {
  CountingSink sink;
  plat::GestureRecognizer recognizer(plat::GestureMetrics{}, 96, &sink);
  std::uint32_t t = 0;
  for (auto _ : state) {
    plat::ContactInput down{1, 100, 100, plat::ContactPhase::kDown};
    plat::ContactInput up{1, 100, 100, plat::ContactPhase::kUp};
    recognizer.OnFrame(&down, 1, t += 1000);
    recognizer.OnFrame(&up, 1, t += 50);
  }
}
BENCHMARK(BM_RecognizerTap);

}  // namespace

BENCHMARK_MAIN();
