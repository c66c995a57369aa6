// The set-up the raw-touch drain tests share: the window system at 800 x 480 in private
// directories, once per test suite; and per test a fresh viewer whose main window covers
// the screen and whose Canvas is of that size.
#pragma once
#include <gtest/gtest.h>

#include "app/viewer.h"
#include "platform/draw/draw.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"
#include "support/test_env.h"
#include "support/test_viewer.h"

namespace touch_test {

class TouchWindowTest : public ::testing::Test {
 protected:
  // Called from the suite's SetUpTestSuite: the main windows get the class `className`
  // with this procedure and erase brush.
  static void OpenWindowSystem(plat::WndProc proc, const char16_t* className,
                               plat::Hgdiobj background = plat::kNoHandle) {
    dirs_ = new testing_support::TestDirs;
    ASSERT_TRUE(plat::WindowSystemInit(800, 480));
    plat::WindowClass wc{};
    wc.windowProc = proc;
    wc.className = className;
    wc.background = background;
    ASSERT_TRUE(plat::RegisterClass(&wc));
    className_ = className;
  }
  static void TearDownTestSuite() {
    plat::WindowSystemShutdown();
    delete dirs_;
    dirs_ = nullptr;
  }

  void SetUp() override {
    viewer.windows.main =
        plat::CreateWindow(0, className_, className_, 0x10C90000, 0, 0, 800, 480, 0, 0, 0, nullptr);
    ASSERT_NE(viewer.windows.main, plat::kNoHandle);
    render.canvas = plat::CreateCompatibleDC(0);
    plat::SelectObject(render.canvas, plat::CreateCompatibleBitmap(render.canvas, 800, 480));
  }
  void TearDown() override { plat::DestroyWindow(viewer.windows.main); }

  // What a drain of the viewer's packets reaches.
  DrainScope Scope() { return viewer.Drain(); }

  static inline testing_support::TestDirs* dirs_ = nullptr;
  static inline const char16_t* className_ = nullptr;
  testing_support::TestViewer fresh_;
  Viewer& viewer = *fresh_;
  ViewerSettings& settings = viewer.settings;
  RenderState& render = viewer.render;
};

}  // namespace touch_test
