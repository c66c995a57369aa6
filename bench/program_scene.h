// The program's drawing state for one screen size, for the benchmarks that depend on the
// screen: the headless display and a viewer with its settings, DrawingKit, Canvas and
// main window (with the DataReadout child when asked), in private directories, with a screen-sized
// wallpaper so that BkMode 1 copies every pixel. Switching sizes tears it all down and builds it
// again; Shutdown closes the display before the platform layer's statics go away.
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/base/memory.h"
#include "platform/base/paths.h"
#include "platform/draw/draw.h"
#include "platform/window/display.h"
#include "platform/window/window.h"
#include "render/background.h"
#include "render/drawing_kit.h"
#include "render/wallpaper.h"
#include "settings/settings.h"
#include "support/test_viewer.h"

namespace bench_support {

struct ScreenSize {
  std::int32_t width, height;
};
// The sizes every benchmark that depends on the screen runs at: Args index 0, 1, 2.
inline constexpr ScreenSize kScreenSizes[] = {{800, 480}, {1920, 1080}, {3840, 2160}};
inline constexpr int kScreenSizeCount = 3;

inline void LabelSize(benchmark::State& state, int index) {
  const ScreenSize s = kScreenSizes[index];
  state.SetLabel(std::to_string(s.width) + "x" + std::to_string(s.height));
}

// A 24-bit bitmap file of the given size (a gradient), for the wallpaper.
inline std::string MakeWallpaperFile(int width, int height) {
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

struct SceneOptions {
  const char16_t* className;
  plat::WndProc windowProc;
  bool dataReadout = false;
};

class ProgramScene {
 public:
  explicit ProgramScene(SceneOptions options) : options_(options) {
    root_ = std::filesystem::temp_directory_path() /
            ("orvalis-bench-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(root_ / "run");
    std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
    setenv("ORVALIS_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    setenv("ORVALIS_ROOT", (root_ / "root").c_str(), 1);
    std::string error;
    plat::InitDeviceRoot((root_ / "root").string(), &error);
  }
  ProgramScene(const ProgramScene&) = delete;
  ProgramScene& operator=(const ProgramScene&) = delete;

  // The scene at kScreenSizes[index]; false (said on stderr) when it cannot be made.
  bool Use(int index) {
    const ScreenSize size = kScreenSizes[index];
    if (open_ && size.width == current_.width && size.height == current_.height) return ok_;
    Shutdown();
    std::string error;
    ok_ = plat::OpenDisplay({"headless", size.width, size.height}, &error);
    if (!ok_) {
      std::fprintf(stderr, "bench: %s\n", error.c_str());
      return false;
    }
    open_ = true;
    current_ = size;
    plat::WarmUpText();
    // Classes live as long as the window system: register again after each reopen.
    plat::WindowClass wc{};
    wc.windowProc = options_.windowProc;
    wc.background = plat::GetStockObject(plat::kStockWhiteBrush);
    wc.className = options_.className;
    plat::RegisterClass(&wc);
    const auto file = root_ / "root/FlashDisk/Fennwick/WallpaperKestrin.bmp";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << MakeWallpaperFile(size.width, size.height);
    viewer_ = std::make_unique<testing_support::TestViewer>();
    Viewer& v = viewer();
    LoadSettings(v.settings, v.screen, false);
    LoadSelectedWallpaper(v.settings, v.render.wallpaper);
    CreateDrawingKit(v.render);
    CreateCanvas(v.render);
    ViewerWindows& windows = v.windows;
    windows.main =
        plat::CreateWindow(0, options_.className, u"bench", plat::kWsVisible | plat::kWsCaption, 0,
                           0, size.width, size.height, plat::kNoHandle, 0, 0, nullptr);
    if (windows.main != plat::kNoHandle && options_.dataReadout) {
      windows.readout = plat::CreateWindow(0, u"static", u"", plat::kWsChild | plat::kWsVisible, 0,
                                           0, size.width, 100, windows.main, 102, 0, nullptr);
    }
    if (windows.main == plat::kNoHandle || (options_.dataReadout && !windows.readout)) {
      std::fprintf(stderr, "bench: cannot create the windows\n");
      ok_ = false;
      return false;
    }
    DrawBackground(v.render);
    plat::UpdateWindow(windows.main);
    return true;
  }

  void Shutdown() {
    if (!open_) return;
    if (viewer_ && viewer().windows.main) plat::DestroyWindow(viewer().windows.main);
    viewer_.reset();
    plat::CloseDisplay();
    open_ = false;
  }

  // The scene's viewer; only while a scene is in use.
  Viewer& viewer() { return **viewer_; }

  // The bytes of the Canvas, of the main window's surface, and of its client area (what
  // a paint copies: the Canvas beyond the client area is not shown).
  std::size_t CanvasBytes() const { return Bytes(current_.width, current_.height); }
  std::size_t WindowBytes() const {
    plat::Rect r{};
    plat::GetWindowRect(viewer_ ? (**viewer_).windows.main : plat::kNoHandle, &r);
    return Bytes(r.right - r.left, r.bottom - r.top);
  }
  std::size_t ClientBytes() const {
    plat::Rect r{};
    plat::GetClientRect(viewer_ ? (**viewer_).windows.main : plat::kNoHandle, &r);
    return Bytes(r.right, r.bottom);
  }

 private:
  static std::size_t Bytes(std::int32_t width, std::int32_t height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  }

  SceneOptions options_;
  std::unique_ptr<testing_support::TestViewer> viewer_;
  std::filesystem::path root_;
  ScreenSize current_{};
  bool open_ = false;
  bool ok_ = false;
};

// The main of a benchmark program with a scene: `scene` gives the program's one scene,
// which is shut down after the runs, before the platform layer's statics go away.
inline int RunWithScene(int argc, char** argv, ProgramScene& (*scene)()) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  scene().Shutdown();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench_support
