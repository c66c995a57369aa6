// The program state the raw-touch drain tests share, made once per test suite: the window
// system at 800 x 480 in private directories, MainWindow covering it, and a Canvas of that
// size.
#pragma once
#include <gtest/gtest.h>

#include "core/app_state.h"
#include "platform/draw/draw.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"
#include "render/drawing_kit.h"
#include "support/canvas_release.h"
#include "support/test_env.h"

namespace touch_test {

class TouchWindowTest : public ::testing::Test {
 protected:
  // Called from the suite's SetUpTestSuite: the main window gets the class `className`
  // with this procedure and erase brush.
  static void OpenWindow(plat::WndProc proc, const char16_t* className,
                         plat::Hgdiobj background = plat::kNoHandle) {
    dirs_ = new testing_support::TestDirs;
    ASSERT_TRUE(plat::WindowSystemInit(800, 480));
    plat::WindowClass wc{};
    wc.windowProc = proc;
    wc.className = className;
    wc.background = background;
    ASSERT_TRUE(plat::RegisterClass(&wc));
    MainWindow =
        plat::CreateWindow(0, className, className, 0x10C90000, 0, 0, 800, 480, 0, 0, 0, nullptr);
    ASSERT_NE(MainWindow, plat::kNoHandle);
    Canvas = plat::CreateCompatibleDC(0);
    plat::SelectObject(Canvas, plat::CreateCompatibleBitmap(Canvas, 800, 480));
  }
  static void TearDownTestSuite() {
    plat::DestroyWindow(MainWindow);
    MainWindow = plat::kNoHandle;
    testing_support::ReleaseCanvas();
    plat::WindowSystemShutdown();
    delete dirs_;
    dirs_ = nullptr;
  }

  static inline testing_support::TestDirs* dirs_ = nullptr;
};

}  // namespace touch_test
