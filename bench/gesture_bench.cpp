// One PAN in DisplayMode 2 at 800x480, 1920x1080 and 3840x2160: through OnGesture (fetch,
// count, gesture marks, DataReadout, panel highlight) plus the paint that copies the
// Canvas to the window; and the same from delivery through the message loop. Baselines
// in the same run: the fetch alone, and a memcpy between buffers of the Canvas's and the
// window surface's size, fair (same cache state) and warm.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/baselines.h"
#include "bench/program_scene.h"
#include "gesture/gesture_handler.h"
#include "platform/draw/draw.h"
#include "platform/gesture/gesture.h"
#include "platform/gesture/gesture_records.h"
#include "platform/window/window.h"
#include "render/drawing_kit.h"
#include "settings/settings.h"
#include "support/gesture_builder.h"

namespace {

using bench_support::Baseline;
using bench_support::ProgramScene;

ProgramScene& Scene();

plat::LResult Proc(plat::Hwnd window, std::uint32_t message, plat::WParam w, plat::LParam l) {
  if (message == plat::kWmPaint) return PaintFromCanvas(Scene().viewer().render, window);
  if (message == plat::kWmGesture)
    OnGesture(Scene().viewer().gestures, static_cast<std::uint32_t>(l));
  return plat::DefWindowProc(window, message, w, l);
}

plat::GestureRecord Pan() {
  plat::GestureRecord r = testing_support::Gesture(plat::kGidPan, 400, 240);
  r.arguments = std::uint64_t{60} << 32;  // a span: the background disc is drawn too
  return r;
}

ProgramScene& Scene() {
  static ProgramScene* scene =  // shut down in main, never by a static destructor
      new ProgramScene({u"GestureBenchClass", Proc, true});
  return *scene;
}

// The program at the benchmark's screen size (range 0) in DisplayMode 2 with the
// DataReadout shown; false when it could not start.
bool UseProgram(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  bench_support::LabelSize(state, index);
  if (!Scene().Use(index)) {
    state.SkipWithError("start-up failed");
    return false;
  }
  Scene().viewer().settings.DisplayMode = 2;
  Scene().viewer().settings.ShowData = 1;
  return true;
}

Baseline PaintBaseline() {
  ProgramScene& scene = Scene();
  return Baseline::Memcpy(scene.CanvasBytes(), scene.WindowBytes(), scene.ClientBytes());
}

void BM_FetchOnly(benchmark::State& state) {
  if (!UseProgram(state)) return;
  std::uint32_t handle = plat::AddGestureRecord(Pan());
  for (auto _ : state) {
    plat::GestureRecord r{};
    r.size = sizeof(r);
    benchmark::DoNotOptimize(plat::GetGestureInfo(handle, &r));
    benchmark::DoNotOptimize(r);
  }
  plat::CloseGestureInfoHandle(handle);
}

void BM_PanThroughOnGestureAndPaint(benchmark::State& state) {
  if (!UseProgram(state)) return;
  std::uint32_t handle = plat::AddGestureRecord(Pan());
  Viewer& viewer = Scene().viewer();
  const std::uint32_t before = viewer.gestures.counters.perId[plat::kGidPan];
  PaintBaseline().Run(state, [handle, &viewer] {
    OnGesture(viewer.gestures, handle);
    plat::UpdateWindow(viewer.windows.main);
  });
  plat::CloseGestureInfoHandle(handle);
  if (viewer.gestures.counters.perId[plat::kGidPan] == before)
    state.SkipWithError("the PAN was not counted");
}

void BM_PanDeliveredThroughTheMessageLoop(benchmark::State& state) {
  if (!UseProgram(state)) return;
  const plat::GestureRecord pan = Pan();
  plat::Msg msg{};
  const plat::Hwnd window = Scene().viewer().windows.main;
  PaintBaseline().Run(state, [&pan, &msg, window] {
    plat::DeliverGesture(window, pan);
    plat::GetMessage(&msg, plat::kNoHandle, 0, 0);  // the gesture message
    plat::DispatchMessage(&msg);
    plat::UpdateWindow(window);
  });
}

constexpr int kLastSize = bench_support::kScreenSizeCount - 1;
BENCHMARK(BM_FetchOnly)->DenseRange(0, kLastSize);
BENCHMARK(BM_PanThroughOnGestureAndPaint)
    ->DenseRange(0, kLastSize)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanDeliveredThroughTheMessageLoop)
    ->DenseRange(0, kLastSize)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunWithScene(argc, argv, Scene);
}
