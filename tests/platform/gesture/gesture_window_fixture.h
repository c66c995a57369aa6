// A headless display (once per program) and a top-level test window whose procedure
// records the gesture messages it receives. Every test gets fresh windows. Every gesture message is
// passed on to default processing unless a test asks to keep its handle.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/fault.h"
#include "platform/gesture/gesture.h"
#include "platform/window/display.h"
#include "platform/window/window.h"
#include "support/gesture_builder.h"
#include "support/headless_display.h"
#include "support/test_env.h"

namespace gesture_test {

constexpr const char16_t* kClass = u"GestureFamilyTestClass";
constexpr std::uint32_t kSentinel = plat::kWmApp + 0x3FF;

struct Received {
  plat::Hwnd window;
  plat::WParam wParam;
  std::uint32_t handle;
  int fetched;                 // GetGestureInfo's result inside the procedure
  plat::GestureRecord record;  // what the fetch gave
};

inline std::vector<Received> received;
inline bool passToDefault = true;
inline bool sentinelSeen = false;

inline plat::LResult Proc(plat::Hwnd window, std::uint32_t message, plat::WParam w,
                          plat::LParam l) {
  if (message == plat::kWmGesture) {
    Received r{window, w, static_cast<std::uint32_t>(l), 0, {}};
    r.record.size = sizeof(r.record);
    r.fetched = plat::GetGestureInfo(r.handle, &r.record);
    received.push_back(r);
    if (!passToDefault) return 0;
  }
  if (message == kSentinel) {
    sentinelSeen = true;
    return 0;
  }
  return plat::DefWindowProc(window, message, w, l);
}

inline ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new testing_support::HeadlessDisplayEnvironment(Proc, kClass, 800, 480));

using testing_support::Gesture;

class GestureWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    received.clear();
    passToDefault = true;
    window_ = NewWindow();
    ASSERT_NE(window_, plat::kNoHandle);
  }
  void TearDown() override {
    plat::FaultReset();
    passToDefault = true;
    Pump();
    // The windows stay: a destroyed window's handle goes to the next window made.
  }

  plat::Hwnd NewWindow() {
    plat::Hwnd w = plat::CreateWindow(0, kClass, u"gesture test", plat::kWsCaption, 0, 0, 400, 300,
                                      plat::kNoHandle, 0, 0, nullptr);
    if (w != plat::kNoHandle) windows_.push_back(w);
    return w;
  }

  // Handles every message posted so far (and what those post in turn).
  void Pump() {
    sentinelSeen = false;
    if (!plat::PostMessage(plat::kNoHandle, kSentinel, 0, 0)) return;
    plat::Msg msg{};
    // The sentinel goes to the thread, not to a window: it must arrive even after the
    // test's windows are gone.
    while (!sentinelSeen && plat::GetMessage(&msg, plat::kNoHandle, 0, 0) > 0) {
      if (msg.window == plat::kNoHandle && msg.message == kSentinel) break;
      plat::DispatchMessage(&msg);
    }
  }

  plat::Hwnd window_ = plat::kNoHandle;
  std::vector<plat::Hwnd> windows_;
};

}  // namespace gesture_test
