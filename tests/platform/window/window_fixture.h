// A fresh headless window system per test, a test class whose procedure records what it
// receives, and helpers to run the queue until it is idle and to read screen pixels.
#pragma once
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/fault.h"
#include "platform/draw/draw.h"
#include "platform/window/display.h"
#include "platform/window/painting.h"
#include "platform/window/thread_queue.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"
#include "support/test_env.h"

namespace window_test {

constexpr const char16_t* kClass = u"WindowTestClass";
constexpr std::uint32_t kSentinel = plat::kWmApp + 0x3FF;
constexpr plat::ColorRef kClassColor = plat::Rgb(255, 0, 0);  // the class brush
constexpr std::int32_t kScreenWidth = 320;
constexpr std::int32_t kScreenHeight = 240;
// The main window's styles.
constexpr std::uint32_t kMainStyle = 0x10C90000;
constexpr std::uint32_t kMainExStyle = 0x40020100;

struct Received {
  plat::Hwnd window;
  std::uint32_t message;
  plat::WParam wParam;
  plat::LParam lParam;
};

// Every message the test class receives, and an optional per-test answer: a handler that
// returns a value answers the message, one that returns nothing leaves it to default
// processing.
inline std::vector<Received> received;
inline std::function<std::optional<plat::LResult>(plat::Hwnd, std::uint32_t, plat::WParam,
                                                  plat::LParam)>
    handler;

inline plat::LResult RecordingProc(plat::Hwnd window, std::uint32_t message, plat::WParam w,
                                   plat::LParam l) {
  received.push_back(Received{window, message, w, l});
  if (handler) {
    if (std::optional<plat::LResult> answer = handler(window, message, w, l)) return *answer;
  }
  return plat::DefWindowProc(window, message, w, l);
}

inline std::vector<std::uint32_t> MessagesFor(plat::Hwnd window) {
  std::vector<std::uint32_t> out;
  for (const Received& r : received) {
    if (r.window == window) out.push_back(r.message);
  }
  return out;
}

// 0x00RRGGBB of a composed-screen pixel.
inline std::uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const unsigned char* row =
      cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}
inline std::uint32_t ScreenPixel(int x, int y) {
  return PixelAt(plat::ComposeScreen(), x, y);
}
constexpr std::uint32_t Pixel(plat::ColorRef c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    received.clear();
    handler = nullptr;
    std::string error;
    ASSERT_TRUE(plat::OpenDisplay({"headless", kScreenWidth, kScreenHeight}, &error)) << error;
    brush_ = plat::CreateSolidBrush(kClassColor);
    plat::WindowClass windowClass{};
    windowClass.windowProc = RecordingProc;
    windowClass.background = brush_;
    windowClass.className = kClass;
    ASSERT_TRUE(plat::RegisterClass(&windowClass));
  }
  void TearDown() override {
    plat::FaultReset();
    handler = nullptr;
    plat::CloseDisplay();
    plat::DeleteObject(brush_);
  }

  plat::Hwnd TopLevel(std::uint32_t style = plat::kWsVisible, std::int32_t x = 0,
                      std::int32_t y = 0, std::int32_t width = 200, std::int32_t height = 100,
                      const char16_t* title = u"test", std::uint32_t exStyle = 0) {
    return plat::CreateWindow(exStyle, kClass, title, style, x, y, width, height, plat::kNoHandle,
                              0, 0, nullptr);
  }
  plat::Hwnd Child(plat::Hwnd parent, const char16_t* className, std::uint32_t style,
                   std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                   std::uint32_t id = 0, const char16_t* text = u"") {
    return plat::CreateWindow(0, className, text, style | plat::kWsChild, x, y, width, height,
                              parent, id, 0, nullptr);
  }

  // Handles everything posted so far, what that posts in turn, and every paint due.
  void Pump() {
    for (;;) {
      plat::PostMessage(plat::kNoHandle, kSentinel, 0, 0);
      int handled = 0;
      plat::Msg msg{};
      while (plat::GetMessage(&msg, plat::kNoHandle, 0, 0) > 0) {
        if (msg.window == plat::kNoHandle && msg.message == kSentinel) break;
        plat::DispatchMessage(&msg);
        ++handled;
      }
      if (handled > 0) continue;  // they may have posted more
      if (!plat::HasPaintMessage(plat::CurrentQueue())) return;
      if (plat::GetMessage(&msg, plat::kNoHandle, 0, 0) > 0) plat::DispatchMessage(&msg);
    }
  }

  testing_support::TestDirs dirs_;
  plat::Hgdiobj brush_ = plat::kNoHandle;
};

}  // namespace window_test
