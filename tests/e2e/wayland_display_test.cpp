// orvalisview --display sdl on a Wayland compositor (SDL's wayland driver), driven by real
// input. weston runs nested in Xvfb rather than on its headless backend: that backend
// offers no seat (no wl_seat global), and SDL 2.26 ends with SIGSEGV in its Wayland video
// set-up when there is none. Nested, the compositor has a seat fed by X input, and the X
// screen shows the compositor's output.
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>

#include "e2e/pointer_session_support.h"
#include "e2e/wayland_support.h"

namespace e2e {
namespace {

class WaylandDisplayE2E : public PointerSession {
 protected:
  static constexpr int kScreenWidth = 1024, kScreenHeight = 768;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartXServer(kScreenWidth, kScreenHeight));
    weston_ = std::make_unique<Weston>(*server_, kScreenWidth, kScreenHeight, dir_);
    ASSERT_TRUE(weston_->Started()) << weston_->error();
    EnvChanges env = weston_->ClientEnv();
    env.push_back("SDL_VIDEODRIVER=wayland");
    ASSERT_NO_FATAL_FAILURE(StartViewer(env));
    int left = 0, top = 0;
    ASSERT_NO_FATAL_FAILURE(FindWindow(&left, &top));
    PlaceScreenAt(left, top);
    left_ = left;
    top_ = top;
  }

  void TearDown() override {
    viewer_.reset();  // the client before its compositor
    weston_.reset();
  }

  // The shell places a window where it likes and a client cannot ask where: the window is
  // where the program's snapshot lies on the X screen. The compositor draws its pointer
  // into that picture, so it waits in one corner of the screen, then in the opposite one
  // (the window cannot cover both).
  void FindWindow(int* left, int* top) {
    Picture snapshot, screen;
    std::string error;
    int attempt = 0;
    ASSERT_TRUE(WaitUntil([&] {
      const bool nearCorner = attempt++ % 2 == 0;
      if (!XInput(*server_, 0, 0)
               .ParkOnScreen(nearCorner ? 0 : kScreenWidth - 1, nearCorner ? 0 : kScreenHeight - 1))
        return false;
      snapshot = Snapshot("snapshot.png");
      return server_->Capture(&screen, &error) && Locate(snapshot, screen, left, top);
    })) << "the program's snapshot ("
        << snapshot.width << "x" << snapshot.height << ") is nowhere on the X screen " << error;
  }

  std::unique_ptr<Weston> weston_;
  int left_ = 0, top_ = 0;
};

TEST_F(WaylandDisplayE2E, RealPointerInputAndTheWindowsPixels) {
  EveryPointerStep();
}

// Full screen in the compositor's sense: the screen is centred on the output, with the
// window's black all around it and no panel over its top; and no library line (libdecor's
// plugin search, SDL's own) reaches the user's terminal.
TEST_F(WaylandDisplayE2E, TheWindowIsFullScreenAndTheTerminalQuiet) {
  EXPECT_EQ(left_, (kScreenWidth - kWidth) / 2);
  EXPECT_EQ(top_, (kScreenHeight - kHeight) / 2);
  Picture screen;
  std::string error;
  ASSERT_TRUE(server_->Capture(&screen, &error)) << error;
  for (int x = kScreenWidth / 4; x < kScreenWidth * 3 / 4; x += 16) {
    EXPECT_EQ(screen.At(x, 4) & 0xFFFFFFu, 0u) << "x " << x << ": not the window's black";
  }
  viewer_->Signal(SIGTERM);
  EXPECT_EQ(viewer_->Wait(), 128 + SIGTERM);
  EXPECT_EQ(viewer_->Stderr(), "");
}

}  // namespace
}  // namespace e2e
