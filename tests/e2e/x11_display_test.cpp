// orvalisview --display sdl on an X server (Xvfb), driven by real X input (XTEST through
// xdotool), with its window's pixels read back from the X screen.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/pointer_session_support.h"

namespace e2e {
namespace {

class X11DisplayE2E : public PointerSession {
 protected:
  static constexpr int kScreenWidth = 1024, kScreenHeight = 768;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartXServer(kScreenWidth, kScreenHeight));
    ASSERT_NO_FATAL_FAILURE(
        StartViewer({"SDL_VIDEODRIVER=x11", "DISPLAY=" + server_->display(), "WAYLAND_DISPLAY"}));
    int left = 0, top = 0;
    ASSERT_NO_FATAL_FAILURE(FindWindow(&left, &top));
    PlaceScreenAt(left, top);
  }

  // Where the X server has put the program's window, which shows its screen 1:1.
  void FindWindow(int* left, int* top) {
    ToolResult found;
    ASSERT_TRUE(WaitUntil([&] {
      found = server_->Client("xdotool", {"search", "--onlyvisible", "--name", "^OrvalisView$"});
      return found.exitCode == 0 && !found.out.empty();
    })) << "no visible X window named OrvalisView: "
        << found.err;
    const std::string id = found.out.substr(0, found.out.find('\n'));
    const ToolResult geometry = server_->Client("xdotool", {"getwindowgeometry", "--shell", id});
    ASSERT_EQ(geometry.exitCode, 0) << geometry.err;
    std::smatch m;
    const std::regex shell("X=(-?[0-9]+)\nY=(-?[0-9]+)\nWIDTH=([0-9]+)\nHEIGHT=([0-9]+)");
    ASSERT_TRUE(std::regex_search(geometry.out, m, shell)) << geometry.out;
    EXPECT_EQ(std::stoi(m[3]), kWidth);
    EXPECT_EQ(std::stoi(m[4]), kHeight);
    *left = std::stoi(m[1]);
    *top = std::stoi(m[2]);
  }
};

TEST_F(X11DisplayE2E, RealPointerInputAndTheWindowsPixels) {
  EveryPointerStep();
}

}  // namespace
}  // namespace e2e
