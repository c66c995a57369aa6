// The shared set-up of the rendering tests: the headless display at 800x480 (once per
// program), and per test a fresh device root and a fresh viewer with its settings loaded
// from an empty registry (so every default, and BkMode 0 since no wallpaper file exists),
// its DrawingKit and its Canvas. A test that needs the main window (to see repaint
// requests) calls UseMainWindow().
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/memory.h"
#include "platform/draw/draw.h"
#include "platform/draw/surface.h"
#include "platform/gesture/gesture.h"
#include "platform/window/display.h"
#include "platform/window/window.h"
#include "render/background.h"
#include "render/drawing_kit.h"
#include "render/pinch.h"
#include "render/wallpaper.h"
#include "settings/settings.h"
#include "support/gesture_builder.h"
#include "support/headless_display.h"
#include "support/test_env.h"
#include "support/test_viewer.h"

namespace render_test {

constexpr std::int32_t kScreenWidth = 800;
constexpr std::int32_t kScreenHeight = 480;
constexpr const char16_t* kTestClass = u"RenderTestClass";

// The test window's paints: counted, from the Canvas of the running test's viewer.
struct TestPaints {
  int count = 0;
  const RenderState* render = nullptr;
};
inline TestPaints Paints;

inline plat::LResult TestWindowProc(plat::Hwnd window, std::uint32_t message, plat::WParam w,
                                    plat::LParam l) {
  if (message == plat::kWmPaint && Paints.render) {
    ++Paints.count;
    return PaintFromCanvas(*Paints.render, window);
  }
  return plat::DefWindowProc(window, message, w, l);
}

inline ::testing::Environment* const kDisplayEnvironment =
    ::testing::AddGlobalTestEnvironment(new testing_support::HeadlessDisplayEnvironment(
        TestWindowProc, kTestClass, kScreenWidth, kScreenHeight));

// Where the panel draws text with the default settings on 800x480: the title strip and the
// five label boxes (for the tolerance of picture comparisons).
inline std::vector<plat::Rect> PanelTextAreas() {
  return {{20, 54, 220, 80},   {20, 80, 220, 120},  {20, 140, 220, 180},
          {20, 200, 220, 240}, {20, 260, 220, 300}, {20, 320, 220, 360}};
}

inline std::uint64_t Arguments(std::uint32_t upper, std::uint32_t lower) {
  return (static_cast<std::uint64_t>(upper) << 32) | lower;
}

inline plat::GestureRecord Gesture(std::uint32_t id, std::int32_t x, std::int32_t y,
                                   std::uint32_t flags = 0, std::uint64_t arguments = 0) {
  plat::GestureRecord record{};
  record.size = sizeof(record);
  record.id = id;
  record.x = static_cast<std::int16_t>(x);
  record.y = static_cast<std::int16_t>(y);
  record.flags = flags;
  record.arguments = arguments;
  return record;
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadSettings(settings, viewer.screen, false);
    LoadSelectedWallpaper(settings, render.wallpaper);
    ASSERT_EQ(viewer.screen.width, kScreenWidth);
    ASSERT_EQ(viewer.screen.height, kScreenHeight);
    ASSERT_TRUE(CreateDrawingKit(render));
    CreateCanvas(render);
    ASSERT_NE(render.canvas, plat::kNoHandle);
    Paints = TestPaints{0, &render};
  }

  void TearDown() override {
    if (viewer.windows.main != plat::kNoHandle) plat::DestroyWindow(viewer.windows.main);
    viewer.windows.main = plat::kNoHandle;
    Paints = TestPaints{};
  }

  // A main window covering the screen that paints from the Canvas, already painted once.
  void UseMainWindow() {
    viewer.windows.main =
        plat::CreateWindow(0, kTestClass, u"render test", plat::kWsVisible | plat::kWsCaption, 0, 0,
                           kScreenWidth, kScreenHeight, plat::kNoHandle, 0, 0, nullptr);
    ASSERT_NE(viewer.windows.main, plat::kNoHandle);
    TakePaints();
  }

  // Paints the main window now if anything requested it; the paints since the last call.
  int TakePaints() {
    plat::UpdateWindow(viewer.windows.main);
    const int paints = Paints.count;
    Paints.count = 0;
    return paints;
  }

  // Writes `contents` as the wallpaper file under the device root.
  void WriteWallpaper(const std::string& contents) {
    testing_support::WriteFile(dirs_.root() + "/FlashDisk/Fennwick/WallpaperKestrin.bmp", contents);
  }

  testing_support::TestDirs dirs_;
  testing_support::TestViewer fresh_;
  Viewer& viewer = *fresh_;
  ViewerSettings& settings = viewer.settings;
  RenderState& render = viewer.render;
};

}  // namespace render_test
