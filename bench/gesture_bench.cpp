// One PAN in DisplayMode 2 at 800x480: through OnGesture (fetch, count, gesture marks,
// DataReadout, panel highlight) plus the paint that copies the Canvas to the window;
// and the same from delivery through the message loop. Baselines in the same run: the
// fetch alone, and a plain memcpy of the Canvas's bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "gesture/gesture_handler.h"
#include "platform/base/paths.h"
#include "platform/draw/draw.h"
#include "platform/gesture/gesture.h"
#include "platform/gesture/gesture_records.h"
#include "platform/window/display.h"
#include "platform/window/window.h"
#include "render/drawing_kit.h"
#include "render/wallpaper.h"
#include "settings/settings.h"

namespace {

constexpr std::int32_t kWidth = 800;
constexpr std::int32_t kHeight = 480;
constexpr const char16_t* kClass = u"GestureBenchClass";

plat::LResult Proc(plat::Hwnd window, std::uint32_t message, plat::WParam w, plat::LParam l) {
  if (message == plat::kWmPaint) return PaintFromCanvas(window);
  if (message == plat::kWmGesture) OnGesture(static_cast<std::uint32_t>(l));
  return plat::DefWindowProc(window, message, w, l);
}

plat::GestureRecord Pan() {
  plat::GestureRecord r{};
  r.size = sizeof(r);
  r.id = plat::kGidPan;
  r.x = 400;
  r.y = 240;
  r.arguments = std::uint64_t{60} << 32;  // a span: the background disc is drawn too
  return r;
}

// The program's start-up, as far as the gesture path needs it, in private directories.
bool SetUpProgram() {
  char pattern[] = "/tmp/orvbench.XXXXXX";
  if (!mkdtemp(pattern)) return false;
  std::string base = pattern;
  std::string root = base + "/root", run = base + "/run";
  if (mkdir(root.c_str(), 0700) != 0 || mkdir(run.c_str(), 0700) != 0) return false;
  setenv("ORVALIS_ROOT", root.c_str(), 1);
  setenv("ORVALIS_RUNTIME_DIR", run.c_str(), 1);
  std::string error;
  if (!plat::InitDeviceRoot(root, &error) ||
      !plat::OpenDisplay({"headless", kWidth, kHeight}, &error)) {
    std::fprintf(stderr, "gesture_bench: %s\n", error.c_str());
    return false;
  }
  plat::WarmUpText();
  LoadSettings();
  LoadSelectedWallpaper();
  Settings.DisplayMode = 2;
  Settings.ShowData = 1;
  plat::WindowClass windowClass{};
  windowClass.windowProc = Proc;
  windowClass.className = kClass;
  if (!plat::RegisterClass(&windowClass) || !CreateDrawingKit()) return false;
  CreateCanvas();
  MainWindow = plat::CreateWindow(0, kClass, u"bench", plat::kWsVisible | plat::kWsCaption, 0, 0,
                                  kWidth, kHeight, plat::kNoHandle, 0, 0, nullptr);
  DataReadout = plat::CreateWindow(0, u"static", u"", plat::kWsChild | plat::kWsVisible, 0, 0,
                                   kWidth, 100, MainWindow, 102, 0, nullptr);
  plat::UpdateWindow(MainWindow);
  return MainWindow != plat::kNoHandle && DataReadout != plat::kNoHandle;
}

bool ready = SetUpProgram();

void BM_FetchOnly(benchmark::State& state) {
  if (!ready) return state.SkipWithError("start-up failed");
  std::uint32_t handle = plat::AddGestureRecord(Pan());
  for (auto _ : state) {
    plat::GestureRecord r{};
    r.size = sizeof(r);
    benchmark::DoNotOptimize(plat::GetGestureInfo(handle, &r));
    benchmark::DoNotOptimize(r);
  }
  plat::CloseGestureInfoHandle(handle);
}

void BM_CanvasMemcpy(benchmark::State& state) {
  std::vector<std::uint8_t> from(std::size_t{kWidth} * kHeight * 4, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

void BM_PanThroughOnGestureAndPaint(benchmark::State& state) {
  if (!ready) return state.SkipWithError("start-up failed");
  std::uint32_t handle = plat::AddGestureRecord(Pan());
  for (auto _ : state) {
    OnGesture(handle);
    plat::UpdateWindow(MainWindow);
  }
  plat::CloseGestureInfoHandle(handle);
  if (GestureCounters.perId[plat::kGidPan] == 0) state.SkipWithError("the PAN was not counted");
}

void BM_PanDeliveredThroughTheMessageLoop(benchmark::State& state) {
  if (!ready) return state.SkipWithError("start-up failed");
  const plat::GestureRecord pan = Pan();
  plat::Msg msg{};
  for (auto _ : state) {
    plat::DeliverGesture(MainWindow, pan);
    plat::GetMessage(&msg, plat::kNoHandle, 0, 0);  // the gesture message
    plat::DispatchMessage(&msg);
    plat::UpdateWindow(MainWindow);
  }
}

}  // namespace

BENCHMARK(BM_FetchOnly)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_CanvasMemcpy)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PanThroughOnGestureAndPaint)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanDeliveredThroughTheMessageLoop)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
