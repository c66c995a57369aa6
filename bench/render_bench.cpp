// Rendering costs at 800x480, 1920x1080 and 3840x2160: the paint of the whole Canvas
// against a memcpy between buffers of the Canvas's and the window surface's size, the
// background drawing (BkMode 0 and 1, the latter with a screen-sized wallpaper) against a
// memset of the Canvas's bytes, each baseline fair (same cache state) and warm; one PAN
// mark with its disc, one label highlight and one sample text in the largest font.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/baselines.h"
#include "bench/program_scene.h"
#include "platform/draw/draw.h"
#include "platform/gesture/gesture.h"
#include "platform/window/window.h"
#include "render/background.h"
#include "render/drawing_kit.h"
#include "render/pinch.h"
#include "render/visualisations.h"
#include "render/wallpaper.h"
#include "settings/settings.h"
#include "support/gesture_builder.h"

namespace {

using bench_support::Baseline;
using bench_support::LabelSize;
using bench_support::ProgramScene;

ProgramScene& Scene();

plat::LResult BenchWindowProc(plat::Hwnd w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
  if (m == plat::kWmPaint) return PaintFromCanvas(Scene().viewer().render, w);
  return plat::DefWindowProc(w, m, wp, lp);
}

ProgramScene& Scene() {
  static ProgramScene* scene =  // shut down in main, never by a static destructor
      new ProgramScene({u"RenderBenchClass", BenchWindowProc});
  return *scene;
}

// The scene for the benchmark's screen size (range 0), labelled; false when it failed.
bool UseScene(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  LabelSize(state, index);
  if (Scene().Use(index)) return true;
  state.SkipWithError("no display");
  return false;
}

// One paint of the whole Canvas, as every drawing asks for it.
void BM_PaintFromCanvas(benchmark::State& state) {
  if (!UseScene(state)) return;
  ProgramScene& scene = Scene();
  const Viewer& viewer = scene.viewer();
  Baseline::Memcpy(scene.CanvasBytes(), scene.WindowBytes(), scene.ClientBytes())
      .Run(state, [&viewer] {
        plat::InvalidateRect(viewer.windows.main, nullptr, false);
        PaintFromCanvas(viewer.render, viewer.windows.main);
      });
}

void BM_DrawBackground(benchmark::State& state, std::int32_t bkMode) {
  if (!UseScene(state)) return;
  Viewer& viewer = Scene().viewer();
  if (bkMode == 1 && viewer.render.wallpaper.bitmap == plat::kNoHandle)
    return state.SkipWithError("no wallpaper");
  const std::int32_t saved = viewer.settings.BkMode;
  viewer.settings.BkMode = bkMode;
  const std::size_t bytes = Scene().CanvasBytes();
  Baseline::Memset(bytes, bytes).Run(state, [&viewer] { DrawBackground(viewer.render); });
  viewer.settings.BkMode = saved;
}

void BM_PanMarkWithDisc(benchmark::State& state) {
  if (!UseScene(state)) return;
  Viewer& viewer = Scene().viewer();
  viewer.settings.DisplayMode = 2;
  plat::GestureRecord pan = testing_support::Gesture(plat::kGidPan, 300, 200);
  pan.arguments = std::uint64_t{120} << 32;
  for (auto _ : state) DrawGestureMarks(viewer.render, &pan);
}

void BM_HighlightGestureLabel(benchmark::State& state) {
  if (!UseScene(state)) return;
  plat::GestureRecord scroll = testing_support::Gesture(plat::kGidScroll);
  scroll.arguments = std::uint64_t{2 << 16} << 32;
  RenderState& render = Scene().viewer().render;
  for (auto _ : state) HighlightGestureLabel(render, &scroll);
}

void BM_DrawSampleTextIndex24(benchmark::State& state) {
  if (!UseScene(state)) return;
  Viewer& viewer = Scene().viewer();
  viewer.settings.DisplayMode = 4;
  viewer.render.pinch.sampleFontIndex = 24;
  const plat::GestureRecord hold = testing_support::Gesture(plat::kGidHold);
  for (auto _ : state) DrawSampleText(viewer.render, &hold);
  viewer.render.pinch.sampleFontIndex = 10;
}

constexpr int kLastSize = bench_support::kScreenSizeCount - 1;
BENCHMARK(BM_PaintFromCanvas)
    ->DenseRange(0, kLastSize)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawBackground, bkmode0, 0)
    ->DenseRange(0, kLastSize)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawBackground, bkmode1, 1)
    ->DenseRange(0, kLastSize)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanMarkWithDisc)->DenseRange(0, kLastSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HighlightGestureLabel)->DenseRange(0, kLastSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSampleTextIndex24)->DenseRange(0, kLastSize)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunWithScene(argc, argv, Scene);
}
