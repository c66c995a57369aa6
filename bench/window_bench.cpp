// The window system's per-message and per-frame costs: a posted message's round trip
// through the queue to its window procedure, and composing the screen when nothing (or
// one window) changed, each next to its baseline in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/draw/draw.h"
#include "platform/window/display.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"

namespace {

constexpr std::uint32_t kPing = plat::kWmApp + 1;
int handled = 0;

plat::LResult Proc(plat::Hwnd w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
  if (m == kPing) {
    ++handled;
    return 0;
  }
  return plat::DefWindowProc(w, m, wp, lp);
}

// A headless screen of the given size with one full-screen main window, painted once.
class Screen {
 public:
  Screen(std::int32_t width, std::int32_t height) {
    std::string error;
    plat::OpenDisplay({"headless", width, height}, &error);
    plat::WindowClass c{};
    c.windowProc = Proc;
    c.background = plat::GetStockObject(plat::kStockWhiteBrush);
    c.className = u"WindowBenchClass";
    plat::RegisterClass(&c);
    window = plat::CreateWindow(0x40020100, u"WindowBenchClass", u"bench", 0x10C90000, 0, 0, width,
                                height, plat::kNoHandle, 0, 0, nullptr);
    plat::UpdateWindow(window);
    plat::ComposeScreen();
  }
  ~Screen() { plat::CloseDisplay(); }
  plat::Hwnd window = plat::kNoHandle;
};

// Baseline: the loop of the benchmark itself with a call the compiler cannot drop.
void BM_EmptyLoop(benchmark::State& state) {
  int counter = 0;
  for (auto _ : state) {
    ++counter;
    benchmark::DoNotOptimize(counter);
  }
}
BENCHMARK(BM_EmptyLoop);

void BM_PostDispatchRoundTrip(benchmark::State& state) {
  Screen screen(800, 480);
  plat::Msg msg{};
  for (auto _ : state) {
    plat::PostMessage(screen.window, kPing, 1, 2);
    plat::GetMessage(&msg, plat::kNoHandle, 0, 0);
    plat::DispatchMessage(&msg);
  }
  benchmark::DoNotOptimize(handled);
}
BENCHMARK(BM_PostDispatchRoundTrip);

void BM_ComposeUnchangedScreen(benchmark::State& state) {
  Screen screen(static_cast<std::int32_t>(state.range(0)),
                static_cast<std::int32_t>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(plat::ComposeScreen());
}
BENCHMARK(BM_ComposeUnchangedScreen)->Args({800, 480})->Args({1920, 1080})->Args({3840, 2160});

// Baseline for a changed screen: one memcpy of the screen's bytes.
void BM_MemcpyScreen(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0) * state.range(1) * 4);
  std::vector<unsigned char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyScreen)->Args({800, 480})->Args({1920, 1080})->Args({3840, 2160});

// The full-screen window was repainted: the screen is composed again.
void BM_ComposeChangedScreen(benchmark::State& state) {
  Screen screen(static_cast<std::int32_t>(state.range(0)),
                static_cast<std::int32_t>(state.range(1)));
  const std::size_t bytes = static_cast<std::size_t>(state.range(0) * state.range(1) * 4);
  plat::PaintStruct ps{};
  for (auto _ : state) {
    plat::BeginPaint(screen.window, &ps);  // nothing to paint; marks the screen changed
    plat::EndPaint(screen.window, &ps);
    benchmark::DoNotOptimize(plat::ComposeScreen());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ComposeChangedScreen)->Args({800, 480})->Args({1920, 1080})->Args({3840, 2160});

}  // namespace

BENCHMARK_MAIN();
