// The SDL display: a window of the screen's size on X11 or Wayland, full screen on
// KMSDRM, drawn with the software renderer from a streaming texture. Mouse and finger
// input become pointer input in screen pixels; closing the window is the close request.
#include <SDL.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/base/debug.h"
#include "platform/draw/sdl_calls.h"
#include "platform/kernel/kernel.h"
#include "platform/window/backend/sdl/sdl_alert.h"
#include "platform/window/backend/sdl/video_driver_choice.h"
#include "platform/window/display_backend.h"
#include "platform/window/window_system.h"

namespace plat {
namespace {

// PumpDisplay therefore has to run at this interval even when the program is idle, and input can
// wait up to about 8 ms for it.
constexpr std::uint32_t kSdlPollMs = 8;  // SDL's events cannot be waited for on a descriptor
constexpr std::int32_t kDefaultWidth = 800;
constexpr std::int32_t kDefaultHeight = 480;
// Contact ids must not overlap: the mouse holds 0, its mirror image 1, and the finger slots 2 to
// 17.
constexpr std::int32_t kMouseId = 0;
constexpr std::int32_t kMirrorId = 1;  // Ctrl + mouse: the second finger
constexpr std::int32_t kFirstFingerId = 2;
constexpr int kMaxFingers = 16;

// Everything the open display owns or remembers between pumps. The default values are also the
// closed state, which Teardown restores.
struct SdlDisplay {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::int32_t width = 0, height = 0;
  // The ScreenGeneration value last shown; Present compares against it to skip unchanged screens.
  std::uint64_t presented = 0;
  std::uint32_t refreshUs = 0;  // 0: the display mode gave no rate
  // Forces a present even when the generation is unchanged, for the first pump and after the
  // window was exposed or resized.
  bool redraw = true;
  bool mouseDown = false;
  // Whether the current mouse press also drives the mirrored contact; fixed at the press and
  // cleared at the release.
  bool mirror = false;
  // Slot i stands for contact id 2 + i; fingers[i] means something only while fingerUsed[i] is
  // true.
  bool fingerUsed[kMaxFingers] = {};
  SDL_FingerID fingers[kMaxFingers] = {};
};

SdlDisplay sdl;

// Serves both as the backend's close and as the cleanup of a half-finished OpenSdl, so each handle
// is tested first. Objects go in reverse order of creation: the texture belongs to the renderer,
// and the renderer draws into the window.
void Teardown() {
  CloseSdlAlert();
  if (sdl.texture) SDL_DestroyTexture(sdl.texture);
  if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
  if (sdl.window) SDL_DestroyWindow(sdl.window);
  // Balances the one successful SDL_InitSubSystem in OpenSdl; SDL counts these calls, so each
  // needs its partner.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  sdl = SdlDisplay{};
}

// Only for failures after the video subsystem has started, since it ends in Teardown. The message
// is built first because the SDL calls in Teardown may replace the text of SDL_GetError.
bool Fail(std::string* error, const char* what) {
  *error = std::string(what) + ": " + SDL_GetError();
  Teardown();
  return false;
}

bool SdlAvailable() {
  return DisplayAvailable(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                          KmsdrmDeviceExists());
}

// SDL's own log lines are the library's, not the program's: to the debug output.
void LogToDebug(void*, int, SDL_LogPriority, const char* message) {
  DebugOutputUtf8(std::string("SDL: ") + (message ? message : ""));
}

bool OpenSdl(std::int32_t* width, std::int32_t* height, std::string* error) {
  if (!LoadSdl(error)) return false;
  SDL_LogSetOutputFunction(&LogToDebug, nullptr);
  const VideoDriverList drivers =
      ChooseVideoDrivers(std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"),
                         std::getenv("WAYLAND_DISPLAY"), KmsdrmDeviceExists());
  if (drivers.count == 0) {
    *error = kNoDisplayMessage;
    return false;
  }
  // Touches stay touches and clicks stay clicks: no synthesized duplicates.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  const char* driver = nullptr;
  std::string failures;
  for (int i = 0; i < drivers.count; ++i) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.names[i], SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      driver = drivers.names[i];
      break;
    }
    failures += std::string(failures.empty() ? "" : "; ") +
                DriverFailure(drivers.names[i], std::getenv("DISPLAY"),
                              std::getenv("WAYLAND_DISPLAY"), SDL_GetError());
  }
  if (!driver) {
    *error = failures + "; --display headless runs without one";
    return false;
  }
  if (*width <= 0 || *height <= 0) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      *width = mode.w;
      *height = mode.h;
    } else {
      *width = kDefaultWidth;
      *height = kDefaultHeight;
    }
  }
  // Full screen where the window is the whole screen anyway (KMSDRM) and on Wayland,
  // where only the compositor's full-screen state keeps its panel off the window.
  const bool fullScreen = std::strcmp(driver, "kmsdrm") == 0 || std::strcmp(driver, "wayland") == 0;
  sdl.window = SDL_CreateWindow("OrvalisView", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                *width, *height, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!sdl.window) return Fail(error, "cannot open the SDL window");
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl.renderer) return Fail(error, "cannot start the SDL software renderer");
  SDL_RenderSetLogicalSize(sdl.renderer, *width, *height);
  // A full-screen window larger than the screen shows it whole-pixel, centred: what is
  // visible is the snapshot's pixels.
  SDL_RenderSetIntegerScale(sdl.renderer, SDL_TRUE);
  sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  *width, *height);
  if (!sdl.texture) return Fail(error, "cannot make the SDL screen texture");
  sdl.width = *width;
  sdl.height = *height;
  sdl.redraw = true;
  SDL_DisplayMode shown{};
  if (SDL_GetWindowDisplayMode(sdl.window, &shown) == 0 && shown.refresh_rate > 0)
    sdl.refreshUs = static_cast<std::uint32_t>(1000000 / shown.refresh_rate);
  OpenSdlAlert();  // the audio device opens with the first alert
  return true;
}

void Present() {
  // Read before composing, so a change that arrives during the composition differs from the stored
  // value and is shown by the next pump.
  const std::uint64_t generation = ScreenGeneration();
  if (generation == sdl.presented && !sdl.redraw) return;
  cairo_surface_t* screen = ComposeScreen();
  // presented and redraw keep their values here, so the next pump tries again.
  if (!screen) return;
  // Cairo may still hold pending drawing; the pixels may be read directly only after a flush.
  cairo_surface_flush(screen);
  SDL_UpdateTexture(sdl.texture, nullptr, cairo_image_surface_get_data(screen),
                    cairo_image_surface_get_stride(screen));
  SDL_RenderClear(sdl.renderer);
  SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
  SDL_RenderPresent(sdl.renderer);
  sdl.presented = generation;
  sdl.redraw = false;
}

// Maps SDL's arbitrary finger ids to small stable slots. Only a finger-down claims a slot; a
// motion or up of an unknown finger gets -1 and is dropped. With all 16 slots taken a further
// finger also gets -1, so its whole touch is ignored.
int FingerSlot(SDL_FingerID finger, bool claim) {
  // Known fingers are looked up first, so a repeated down for the same finger reuses its slot
  // instead of taking a second one.
  for (int i = 0; i < kMaxFingers; ++i) {
    if (sdl.fingerUsed[i] && sdl.fingers[i] == finger) return i;
  }
  if (!claim) return -1;
  for (int i = 0; i < kMaxFingers; ++i) {
    if (!sdl.fingerUsed[i]) {
      sdl.fingerUsed[i] = true;
      sdl.fingers[i] = finger;
      return i;
    }
  }
  return -1;
}

// A finger's normalised coordinate (0..1 across the window) in screen pixels.
std::int32_t ToPixels(float normalised, std::int32_t size) {
  if (!(normalised > 0.0f)) return 0;  // also NaN
  if (normalised >= 1.0f) return size - 1;
  return static_cast<std::int32_t>(std::lround(normalised * static_cast<float>(size)));
}

// A mouse contact, and with Ctrl its mirror image around the window's centre.
void MouseContact(std::int32_t x, std::int32_t y, PointerPhase phase, std::uint32_t now) {
  PointerInput(kMouseId, x, y, phase, now);
  // In an 800x480 window a contact at (300, 100) is mirrored to (500, 380), so dragging outwards
  // spreads the two contacts like a pinch.
  if (sdl.mirror) PointerInput(kMirrorId, sdl.width - x, sdl.height - y, phase, now);
}

// Handles one event; true when it was pointer input.
bool HandleEvent(const SDL_Event& e) {
  const std::uint32_t now = GetTickCount();
  switch (e.type) {
    case SDL_QUIT:
      RequestCloseAll();
      return false;
    case SDL_WINDOWEVENT:
      // Closing the only window can also bring SDL_QUIT, so one click may request the close twice.
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) RequestCloseAll();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        sdl.redraw = true;
      }
      return false;
    case SDL_MOUSEBUTTONDOWN:
      // Mouse events that SDL derives from touches are skipped, as the finger events already
      // report them.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      if (sdl.mouseDown) return false;
      sdl.mouseDown = true;
      // Ctrl is sampled once per press. Were it read at each move, letting go of the key during a
      // drag would leave the second contact without its up.
      sdl.mirror = (SDL_GetModState() & KMOD_CTRL) != 0;
      MouseContact(e.button.x, e.button.y, PointerPhase::kDown, now);
      return true;
    case SDL_MOUSEMOTION:
      // Movement without the button held is no contact, so hovering produces no pointer input.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !sdl.mouseDown) return false;
      MouseContact(e.motion.x, e.motion.y, PointerPhase::kMove, now);
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      if (!sdl.mouseDown) return false;
      // Sent while mirror is still set, so that the second contact is released together with the
      // first.
      MouseContact(e.button.x, e.button.y, PointerPhase::kUp, now);
      sdl.mouseDown = false;
      sdl.mirror = false;
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (slot < 0) return false;
      const std::int32_t x = ToPixels(e.tfinger.x, sdl.width);
      const std::int32_t y = ToPixels(e.tfinger.y, sdl.height);
      const PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::kDown
                                 : e.type == SDL_FINGERUP ? PointerPhase::kUp
                                                          : PointerPhase::kMove;
      PointerInput(kFirstFingerId + slot, x, y, phase, now);
      // Freed only after the up has gone out under this slot's id; from then on another finger may
      // take the slot.
      if (phase == PointerPhase::kUp) sdl.fingerUsed[slot] = false;
      return true;
    }
    default:
      return false;
  }
}

// One turn of the message loop: show what has changed, then empty SDL's queue. Whatever the input
// changes on the screen is shown by a later pump.
void PumpSdl() {
  Present();
  // In the loop below HandleEvent stands left of the ||; the other way round, the first pointer
  // event would short-circuit the handling of all later ones.
  bool pointer = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) pointer = HandleEvent(e) || pointer;
  // Closes the frame once for the whole batch, so contacts that moved in the same pump belong to
  // one frame.
  if (pointer) PointerFrameEnd();
}

std::uint32_t SdlRefreshUs() {
  return sdl.refreshUs;
}

}  // namespace

const DisplayBackend kSdlBackend{"sdl",    &SdlAvailable, &OpenSdl,     &Teardown,
                                 &PumpSdl, kSdlPollMs,    &SdlRefreshUs};

}  // namespace plat
