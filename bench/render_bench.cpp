// Rendering costs on 800x480 and 1920x1080: the paint of the whole Canvas against a
// plain memcpy of the same bytes, the background drawing (BkMode 0 and 1, the latter with
// a screen-sized wallpaper), one PAN mark with its disc, one label highlight and one
// sample text in the largest font.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/app_state.h"
#include "platform/base/memory.h"
#include "platform/base/paths.h"
#include "platform/draw/draw.h"
#include "platform/draw/surface.h"
#include "platform/gesture/gesture.h"
#include "platform/window/display.h"
#include "platform/window/window.h"
#include "render/background.h"
#include "render/drawing_kit.h"
#include "render/pinch.h"
#include "render/visualisations.h"
#include "render/wallpaper.h"
#include "settings/settings.h"
#include "support/canvas_release.h"

namespace {

struct ScreenSize {
  std::int32_t width, height;
};
constexpr ScreenSize kSizes[] = {{800, 480}, {1920, 1080}};

plat::LResult BenchWindowProc(plat::Hwnd w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
  if (m == plat::kWmPaint) return PaintFromCanvas(w);
  return plat::DefWindowProc(w, m, wp, lp);
}

// A 24-bit bitmap file of the given size (a gradient), for the wallpaper.
std::string MakeWallpaper(int width, int height) {
  const int rowBytes = (width * 3 + 3) & ~3;
  std::string out(54, '\0');
  auto put = [&](int at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  out[0] = 'B';
  out[1] = 'M';
  put(2, 54 + rowBytes * height, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, rowBytes * height, 4);
  std::string row(rowBytes, '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      row[x * 3] = static_cast<char>(x);
      row[x * 3 + 1] = static_cast<char>(y);
      row[x * 3 + 2] = static_cast<char>(x + y);
    }
    out += row;
  }
  return out;
}

// The display, Settings, DrawingKit, Canvas and main window for one screen size; switching
// sizes reopens the display.
class Scene {
 public:
  static Scene& For(int sizeIndex) {
    Scene& scene = Instance();
    scene.Use(kSizes[sizeIndex]);
    return scene;
  }
  // Closes the display before the platform layer's own statics go away.
  static void Shutdown() { Instance().TearDown(); }
  bool ok() const { return ok_; }
  plat::Hwnd window() const { return window_; }

 private:
  static Scene& Instance() {
    static Scene* scene = new Scene;  // torn down by Shutdown, never by a static destructor
    return *scene;
  }

  Scene() {
    root_ = std::filesystem::temp_directory_path() /
            ("orvalis-render-bench-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(root_ / "run");
    std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
    setenv("ORVALIS_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    std::string error;
    plat::InitDeviceRoot((root_ / "root").string(), &error);
  }

  void Use(ScreenSize size) {
    if (open_ && size.width == current_.width && size.height == current_.height) return;
    TearDown();
    std::string error;
    ok_ = plat::OpenDisplay({"headless", size.width, size.height}, &error);
    if (!ok_) {
      std::fprintf(stderr, "render_bench: %s\n", error.c_str());
      return;
    }
    open_ = true;
    current_ = size;
    plat::WarmUpText();
    // Classes live as long as the window system: register again after each reopen.
    plat::WindowClass wc{};
    wc.windowProc = BenchWindowProc;
    wc.background = plat::GetStockObject(plat::kStockWhiteBrush);
    wc.className = u"RenderBenchClass";
    plat::RegisterClass(&wc);
    // A screen-sized wallpaper, so that BkMode 1 copies every pixel.
    const auto file = root_ / "root/FlashDisk/Fennwick/WallpaperKestrin.bmp";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << MakeWallpaper(size.width, size.height);
    LoadSettings();
    LoadSelectedWallpaper();
    CreateDrawingKit();
    CreateCanvas();
    window_ =
        plat::CreateWindow(0, u"RenderBenchClass", u"bench", plat::kWsVisible | plat::kWsCaption, 0,
                           0, size.width, size.height, plat::kNoHandle, 0, 0, nullptr);
    MainWindow = window_;
    if (!window_) {
      std::fprintf(stderr, "render_bench: cannot create the window\n");
      ok_ = false;
    }
    DrawBackground();
    plat::UpdateWindow(window_);
  }

  void TearDown() {
    if (!open_) return;
    if (window_) plat::DestroyWindow(window_);
    window_ = MainWindow = plat::kNoHandle;
    DestroyDrawingKit();
    testing_support::ReleaseCanvas();
    if (Wallpaper.bitmap) plat::DeleteObject(Wallpaper.bitmap);
    Wallpaper = WallpaperRecord{};
    plat::LocalFree(Settings.FileName);
    plat::LocalFree(Settings.BkImage);
    Settings.FileName = Settings.BkImage = nullptr;
    plat::CloseDisplay();
    open_ = false;
  }

  std::filesystem::path root_;
  ScreenSize current_{};
  bool open_ = false;
  bool ok_ = false;
  plat::Hwnd window_ = plat::kNoHandle;
};

void LabelSize(benchmark::State& state) {
  const ScreenSize s = kSizes[state.range(0)];
  state.SetLabel(std::to_string(s.width) + "x" + std::to_string(s.height));
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The bytes the paint copies: the client area (the Canvas beyond it is not shown).
std::size_t ClientBytes(plat::Hwnd window) {
  plat::Rect client{};
  plat::GetClientRect(window, &client);
  return static_cast<std::size_t>(client.right) * static_cast<std::size_t>(client.bottom) * 4;
}

void BM_Memcpy(benchmark::State& state) {
  Scene& scene = Scene::For(static_cast<int>(state.range(0)));
  if (!scene.ok()) return state.SkipWithError("no display");
  const std::size_t bytes = ClientBytes(scene.window());
  std::vector<unsigned char> from(bytes, 0x5A), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  LabelSize(state);
}

// One paint of the whole Canvas. Each iteration also times a plain memcpy of the same
// bytes, interleaved so that both see the same machine load: ratio_vs_memcpy is paint
// time / memcpy time. rowwise_us copies the same rows one memmove each into a buffer
// whose rows start 4 bytes off alignment, as the client area of a bordered window does.
void BM_PaintFromCanvas(benchmark::State& state) {
  Scene& scene = Scene::For(static_cast<int>(state.range(0)));
  if (!scene.ok()) return state.SkipWithError("no display");
  plat::Rect client{};
  plat::GetClientRect(scene.window(), &client);
  const std::size_t rowBytes = static_cast<std::size_t>(client.right) * 4;
  const std::size_t rows = static_cast<std::size_t>(client.bottom);
  const std::size_t bytes = rowBytes * rows;
  const std::size_t stride = static_cast<std::size_t>(ScreenWidth) * 4;
  std::vector<unsigned char> from(stride * rows, 0x5A), to(bytes), offset(stride * rows + 64);
  using Clock = std::chrono::steady_clock;
  Clock::duration paint{}, copy{}, rowwise{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    // A paint copies what was asked for: ask for the whole window, as every drawing does.
    plat::InvalidateRect(scene.window(), nullptr, false);
    PaintFromCanvas(scene.window());
    const auto t2 = Clock::now();
    for (std::size_t r = 0; r < rows; ++r) {
      std::memmove(offset.data() + 4 + r * stride, from.data() + r * stride, rowBytes);
    }
    benchmark::ClobberMemory();
    const auto t3 = Clock::now();
    copy += t1 - t0;
    paint += t2 - t1;
    rowwise += t3 - t2;
    state.SetIterationTime(Seconds(t2 - t1));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["memcpy_us"] = Seconds(copy) / n * 1e6;
  state.counters["rowwise_us"] = Seconds(rowwise) / n * 1e6;
  state.counters["ratio_vs_memcpy"] = Seconds(paint) / Seconds(copy);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  LabelSize(state);
}

void BM_DrawBackground(benchmark::State& state, std::int32_t bkMode) {
  Scene& scene = Scene::For(static_cast<int>(state.range(0)));
  if (!scene.ok()) return state.SkipWithError("no display");
  if (bkMode == 1 && Wallpaper.bitmap == plat::kNoHandle)
    return state.SkipWithError("no wallpaper");
  const std::int32_t saved = Settings.BkMode;
  Settings.BkMode = bkMode;
  for (auto _ : state) DrawBackground();
  Settings.BkMode = saved;
  LabelSize(state);
}

void BM_PanMarkWithDisc(benchmark::State& state) {
  Scene& scene = Scene::For(static_cast<int>(state.range(0)));
  if (!scene.ok()) return state.SkipWithError("no display");
  Settings.DisplayMode = 2;
  plat::GestureRecord pan{};
  pan.size = sizeof(pan);
  pan.id = plat::kGidPan;
  pan.x = 300;
  pan.y = 200;
  pan.arguments = std::uint64_t{120} << 32;
  for (auto _ : state) DrawGestureMarks(&pan);
  LabelSize(state);
}

void BM_HighlightGestureLabel(benchmark::State& state) {
  Scene& scene = Scene::For(static_cast<int>(state.range(0)));
  if (!scene.ok()) return state.SkipWithError("no display");
  plat::GestureRecord scroll{};
  scroll.size = sizeof(scroll);
  scroll.id = plat::kGidScroll;
  scroll.arguments = std::uint64_t{2 << 16} << 32;
  for (auto _ : state) HighlightGestureLabel(&scroll);
  LabelSize(state);
}

void BM_DrawSampleTextIndex24(benchmark::State& state) {
  Scene& scene = Scene::For(static_cast<int>(state.range(0)));
  if (!scene.ok()) return state.SkipWithError("no display");
  Settings.DisplayMode = 4;
  SampleFontIndex = 24;
  plat::GestureRecord hold{};
  hold.size = sizeof(hold);
  hold.id = plat::kGidHold;
  for (auto _ : state) DrawSampleText(&hold);
  SampleFontIndex = 10;
  LabelSize(state);
}

BENCHMARK(BM_Memcpy)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintFromCanvas)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawBackground, bkmode0, 0)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawBackground, bkmode1, 1)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanMarkWithDisc)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HighlightGestureLabel)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSampleTextIndex24)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Scene::Shutdown();
  benchmark::Shutdown();
  return 0;
}
