// Choosing and opening the display backends, and the SDL backend's input (with SDL's
// dummy video driver, so no real display is needed).
#include <SDL.h>
#include <stdlib.h>

#include "platform/base/metrics.h"
#include "platform/window/backend/sdl/video_driver_choice.h"
#include "platform/window/frame_metrics.h"
#include "window_fixture.h"

namespace window_test {
namespace {

using plat::PointerPhase;

TEST(VideoDriverChoiceTest, PicksDriversFromTheEnvironmentAndNeverLeavesItToSdl) {
  struct Case {
    const char *sdl, *x11, *wayland;
    bool kmsdrm;
    std::vector<std::string> expected;
    bool available;  // a display for choosing the backend
  };
  // Drivers are tried in the order x11, wayland, kmsdrm, as far as each has its variable or
  // device. A name given for SDL replaces the whole list, even where other displays exist. It has
  // no part in the second answer: "dummy" gives a driver to try, yet no display counts as
  // available.
  const Case cases[] = {
      {nullptr, ":0", nullptr, false, {"x11"}, true},
      {nullptr, nullptr, "wayland-0", false, {"wayland"}, true},
      {nullptr, ":0", "wayland-0", true, {"x11", "wayland", "kmsdrm"}, true},
      {nullptr, nullptr, nullptr, true, {"kmsdrm"}, true},
      {"", "", "", false, {}, false},                        // empty values count as unset
      {"dummy", nullptr, nullptr, false, {"dummy"}, false},  // explicit: tried alone
      {"x11", ":0", "wayland-0", true, {"x11"}, true},
  };
  for (const Case& c : cases) {
    const plat::VideoDriverList list = plat::ChooseVideoDrivers(c.sdl, c.x11, c.wayland, c.kmsdrm);
    // Copied into strings because comparing the list's own pointers would compare addresses, not
    // names.
    const std::vector<std::string> names(list.names, list.names + list.count);
    EXPECT_EQ(names, c.expected);
    EXPECT_EQ(plat::DisplayAvailable(c.x11, c.wayland, c.kmsdrm), c.available);
  }
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied, since a later setenv may invalidate the pointer from getenv. Just
    // the pointer to the name is kept, so it must outlive this object, as the literals used here
    // do.
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    // A variable that was unset is removed again, not set to an empty value; the optional keeps
    // the two apart.
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class OpenDisplayTest : public ::testing::Test {
 protected:
  // The open display belongs to the process, and a second open is refused, so one left open would
  // fail the next test.
  void TearDown() override { plat::CloseDisplay(); }
  testing_support::TestDirs dirs_;
};

TEST_F(OpenDisplayTest, WithoutADisplayTheChoiceFailsAndSaysWhatToUse) {
  if (plat::KmsdrmDeviceExists()) GTEST_SKIP() << "this machine has a KMSDRM device";
  // With both variables unset and no KMSDRM device, there is nothing left to choose from. Both are
  // restored when the test ends.
  ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
  std::string error;
  EXPECT_FALSE(plat::OpenDisplay({"", 0, 0}, &error));
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
  EXPECT_NE(error.find("--display headless"), std::string::npos) << error;
  EXPECT_STREQ(plat::DisplayBackendName(), "");
}

TEST_F(OpenDisplayTest, BadNamesAndSizesAreRefusedByName) {
  std::string error;
  EXPECT_FALSE(plat::OpenDisplay({"vnc", 0, 0}, &error));
  EXPECT_NE(error.find("\"vnc\""), std::string::npos) << error;
  EXPECT_FALSE(plat::OpenDisplay({"headless", 20000, 100}, &error));
  EXPECT_NE(error.find("20000x100"), std::string::npos) << error;
}

// A size of 0 by 0 asks for the backend's own, 800 by 480. The display has to be closed before
// another size can be opened, as the refused second open shows.
TEST_F(OpenDisplayTest, HeadlessGivesItsDefaultOrTheAskedSize) {
  std::string error;
  ASSERT_TRUE(plat::OpenDisplay({"headless", 0, 0}, &error)) << error;
  EXPECT_STREQ(plat::DisplayBackendName(), "headless");
  EXPECT_EQ(plat::GetSystemMetric(plat::kMetricScreenWidth), 800);
  EXPECT_EQ(plat::GetSystemMetric(plat::kMetricScreenHeight), 480);
  EXPECT_FALSE(plat::OpenDisplay({"headless", 0, 0}, &error));  // already open
  EXPECT_NE(error.find("already open"), std::string::npos);
  plat::CloseDisplay();
  ASSERT_TRUE(plat::OpenDisplay({"headless", 1024, 600}, &error)) << error;
  cairo_surface_t* screen = plat::ComposeScreen();
  EXPECT_EQ(cairo_image_surface_get_width(screen), 1024);
  EXPECT_EQ(cairo_image_surface_get_height(screen), 600);
}

// The sink is a plain function, so what it records is kept outside the fixture. SetUp empties it,
// and a test with two rounds does so in between.
std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t, PointerPhase>> contacts;
void RecordContact(std::int32_t id, std::int32_t x, std::int32_t y, PointerPhase phase,
                   std::uint32_t, void*) {
  contacts.emplace_back(id, x, y, phase);
}

// The SDL backend on SDL's dummy video driver.
class SdlDisplayTest : public WindowTest {
 protected:
  static constexpr int kWidth = 400, kHeight = 300;
  // The display comes first, as the window needs a screen to stand on. The main window starts at
  // 0, 0 and covers the screen, so window and screen positions are the same in these tests.
  void SetUp() override {
    contacts.clear();
    std::string error;
    ASSERT_TRUE(plat::OpenDisplay({"sdl", kWidth, kHeight}, &error)) << error;
    plat::WindowClass windowClass{};
    windowClass.windowProc = RecordingProc;
    windowClass.className = kClass;
    ASSERT_TRUE(plat::RegisterClass(&windowClass));
    plat::SetContactSink(&RecordContact, nullptr);
    main_ = TopLevel(kMainStyle, 0, 0, kWidth, kHeight, u"main", kMainExStyle);
  }
  void TearDown() override {
    plat::SetContactSink(nullptr, nullptr);
    // The Ctrl test leaves its key held down in SDL's state, which would mirror the mouse in a
    // later test.
    SDL_SetModState(KMOD_NONE);
    plat::CloseDisplay();
  }
  // Puts the event into SDL's queue and no further; the backend sees it at the next PumpDisplay.
  // Mouse 0 is an ordinary mouse, not the id SDL gives to mouse events made from touches.
  static void Button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }

  // A member, so that the variable is set before SetUp opens the display and put back after
  // TearDown has closed it.
  ScopedEnv driver_{"SDL_VIDEODRIVER", "dummy"};
  plat::Hwnd main_ = plat::kNoHandle;
};

TEST_F(SdlDisplayTest, OpensAtTheAskedSize) {
  EXPECT_STREQ(plat::DisplayBackendName(), "sdl");
  EXPECT_EQ(plat::GetSystemMetric(plat::kMetricScreenWidth), kWidth);
  // The loop has to wait between polls, or it would spin, but not so long that input lags.
  EXPECT_GT(plat::DisplayPollIntervalMs(), 0u);
  EXPECT_LT(plat::DisplayPollIntervalMs(), 100u);
}

TEST_F(SdlDisplayTest, TheMouseIsFingerZeroAndWithCtrlASecondMirroredFinger) {
  Button(SDL_MOUSEBUTTONDOWN, 100, 120);
  Motion(110, 130);
  Button(SDL_MOUSEBUTTONUP, 110, 130);
  plat::PumpDisplay();
  using C = std::tuple<std::int32_t, std::int32_t, std::int32_t, PointerPhase>;
  EXPECT_EQ(contacts, (std::vector<C>{{0, 100, 120, PointerPhase::kDown},
                                      {0, 110, 130, PointerPhase::kMove},
                                      {0, 110, 130, PointerPhase::kUp}}));
  contacts.clear();
  // The key is set as state, not sent as an event, and stays down for the press and the release.
  // The second finger mirrors the first through the centre: (100, 120) on 400 by 300 gives (300,
  // 180). It must be lifted too, or a contact would stay down.
  SDL_SetModState(KMOD_LCTRL);
  Button(SDL_MOUSEBUTTONDOWN, 100, 120);
  Button(SDL_MOUSEBUTTONUP, 100, 120);
  plat::PumpDisplay();
  EXPECT_EQ(contacts, (std::vector<C>{{0, 100, 120, PointerPhase::kDown},
                                      {1, kWidth - 100, kHeight - 120, PointerPhase::kDown},
                                      {0, 100, 120, PointerPhase::kUp},
                                      {1, kWidth - 100, kHeight - 120, PointerPhase::kUp}}));
}

TEST_F(SdlDisplayTest, FingersBecomeContactsInScreenPixels) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 987654321;
  // SDL gives finger positions as fractions of the window: 0.25 of 400 is 100 and 0.5 of 300 is
  // 150. As the sides differ, swapped axes would show.
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.5f;
  SDL_PushEvent(&e);
  // The push copied the event, so it can be reused; the finger's id and place stay the same.
  e.type = SDL_FINGERUP;
  SDL_PushEvent(&e);
  plat::PumpDisplay();
  ASSERT_EQ(contacts.size(), 2u);
  const auto [id, x, y, phase] = contacts[0];
  EXPECT_EQ(x, kWidth / 4);
  EXPECT_EQ(y, kHeight / 2);
  EXPECT_EQ(phase, PointerPhase::kDown);
  // The contact's number is left open; what counts is that down and up carry the same one, so the
  // pair can be matched.
  EXPECT_EQ(std::get<0>(contacts[1]), id);
  EXPECT_EQ(std::get<3>(contacts[1]), PointerPhase::kUp);
}

TEST_F(SdlDisplayTest, ClosingTheSdlWindowOrClickingTheCloseBoxClosesTheWindows) {
  // The close box is computed from the same styles and size as the window, and its middle is
  // clicked.
  const plat::FrameMetrics f = plat::ComputeFrameMetrics(kMainStyle, kMainExStyle, kWidth, kHeight);
  const int bx = (f.closeBoxRect.left + f.closeBoxRect.right) / 2;
  const int by = (f.closeBoxRect.top + f.closeBoxRect.bottom) / 2;
  Button(SDL_MOUSEBUTTONDOWN, bx, by);
  Button(SDL_MOUSEBUTTONUP, bx, by);
  // Two steps are needed: this turns SDL's events into window input, and Pump then lets the
  // windows handle it.
  plat::PumpDisplay();  // what the loop does at each turn
  Pump();
  EXPECT_FALSE(plat::IsWindow(main_));
  // A click on the frame is for the window alone and must not reach the application as a touch.
  EXPECT_TRUE(contacts.empty());

  // A window of another size and style, to show that SDL's quit request closes windows by itself,
  // with no click on a close box.
  const plat::Hwnd other = TopLevel(plat::kWsVisible, 0, 0, 50, 50);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  plat::PumpDisplay();
  Pump();
  EXPECT_FALSE(plat::IsWindow(other));
}

}  // namespace
}  // namespace window_test
