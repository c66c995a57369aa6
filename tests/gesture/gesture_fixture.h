// The shared set-up of the gesture pipeline tests: the headless display (once per
// program) with a main window whose procedure routes messages the way the program's
// main window procedure does, and per test a fresh viewer: the DataReadout child, the
// settings loaded from an empty registry, the DrawingKit and Canvas, and a tick count the
// test sets.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gesture/data_readout.h"
#include "gesture/gesture_handler.h"
#include "platform/base/debug.h"
#include "platform/base/fault.h"
#include "platform/base/memory.h"
#include "platform/base/sound.h"
#include "platform/base/text.h"
#include "platform/draw/draw.h"
#include "platform/gesture/gesture.h"
#include "platform/kernel/kernel.h"
#include "platform/window/display.h"
#include "platform/window/window.h"
#include "render/drawing_kit.h"
#include "render/wallpaper.h"
#include "settings/settings.h"
#include "support/gesture_builder.h"
#include "support/headless_display.h"
#include "support/test_env.h"
#include "support/test_viewer.h"
#include "touch/packet_queue.h"
#include "touch/raw_touch.h"

namespace gesture_pipeline_test {

constexpr std::int32_t kScreenWidth = 800;
constexpr std::int32_t kScreenHeight = 480;
constexpr const char16_t* kClass = u"GesturePipelineTestClass";
constexpr std::uint32_t kWmAppStatistics = 0x8001;
constexpr std::uint32_t kSentinel = plat::kWmApp + 0x3FF;
constexpr int kDataReadoutId = 102;

inline std::uint32_t FakeTicks = 0;
inline std::uint32_t ReadFakeTicks() {
  return FakeTicks;
}
inline bool SentinelSeen = false;
inline int Dispatched = 0;
// The viewer of the running test, which the window procedure works on.
inline Viewer* Current = nullptr;

// Routes like the main window procedure: gestures to OnGesture, the statistics message
// to OnStatistics when ShowStatistics is on, paint from the Canvas.
inline plat::LResult Proc(plat::Hwnd window, std::uint32_t message, plat::WParam w,
                          plat::LParam l) {
  if (message == kSentinel) {
    SentinelSeen = true;
    return 0;
  }
  ++Dispatched;
  if (!Current) return plat::DefWindowProc(window, message, w, l);
  switch (message) {
    case plat::kWmPaint:
      return PaintFromCanvas(Current->render, window);
    case plat::kWmGesture:
      OnGesture(Current->gestures, static_cast<std::uint32_t>(l));
      break;
    case kWmAppStatistics:
      if (Current->settings.ShowStatistics) OnStatistics(Current->gestures);
      break;
    default:
      break;
  }
  return plat::DefWindowProc(window, message, w, l);
}

inline ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new testing_support::HeadlessDisplayEnvironment(Proc, kClass, kScreenWidth, kScreenHeight));

using testing_support::Gesture;

// One gesture message and the tick count while it is handled.
struct Step {
  std::uint32_t id;
  std::uint32_t ticks;
};

class PipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadSettings(settings, viewer.screen, false);
    LoadSelectedWallpaper(settings, render.wallpaper);
    settings.DisplayMode = 2;
    settings.ShowData = 1;
    settings.ShowStatistics = 1;
    settings.ShowIDWarning = 1;
    FakeTicks = 0;
    plat::SetTickSource(ReadFakeTicks);
    ASSERT_TRUE(CreateDrawingKit(render));
    CreateCanvas(render);
    Current = &viewer;
    viewer.windows.main =
        plat::CreateWindow(0, kClass, u"gesture pipeline test", plat::kWsCaption, 0, 0,
                           kScreenWidth, kScreenHeight, plat::kNoHandle, 0, 0, nullptr);
    ASSERT_NE(viewer.windows.main, plat::kNoHandle);
    // Direct manipulation is off by default; these tests send every kind.
    ASSERT_TRUE(plat::EnableGestures(viewer.windows.main,
                                     std::uint64_t{1} << plat::kGidDirectManipulation,
                                     plat::kGestureScopeWindow));
    viewer.windows.readout =
        plat::CreateWindow(0, u"static", u"", plat::kWsChild | plat::kWsVisible, 0, 0, kScreenWidth,
                           100, viewer.windows.main, kDataReadoutId, 0, nullptr);
    ASSERT_NE(viewer.windows.readout, plat::kNoHandle);
    plat::DebugCaptureBegin();
  }

  void TearDown() override {
    plat::DebugCaptureEnd();
    plat::FaultReset();
    Pump();
    plat::DestroyWindow(viewer.windows.main);
    viewer.windows = ViewerWindows{};
    Current = nullptr;
    plat::SetTickSource(nullptr);
  }

  // Handles every posted message, and what those post in turn, until the queue is quiet.
  void Pump() {
    for (;;) {
      SentinelSeen = false;
      Dispatched = 0;
      if (!plat::PostMessage(viewer.windows.main, kSentinel, 0, 0)) return;
      plat::Msg msg{};
      while (!SentinelSeen && plat::GetMessage(&msg, plat::kNoHandle, 0, 0) > 0)
        plat::DispatchMessage(&msg);
      if (Dispatched == 0) return;
    }
  }

  // Delivers one gesture and handles it at the given tick count.
  void Send(const plat::GestureRecord& record, std::uint32_t ticks = FakeTicks) {
    FakeTicks = ticks;
    ASSERT_TRUE(plat::DeliverGesture(viewer.windows.main, record));
    Pump();
  }
  void Play(const std::vector<Step>& steps) {
    for (const Step& s : steps) Send(Gesture(s.id), s.ticks);
  }

  std::string ReadoutText() {
    char16_t text[4096];
    plat::GetWindowText(viewer.windows.readout, text, 4096);
    return plat::ToUtf8(text);
  }
  void SetReadoutText(const char16_t* text) { plat::SetWindowText(viewer.windows.readout, text); }

  // Queues a raw packet of three contacts, two of them with the same identifier.
  void QueueDuplicateIds() {
    TouchPoint points[3]{};
    points[0].dwID = 5;
    points[1].dwID = 7;
    points[2].dwID = 5;
    const PacketQueue::Guard guard(viewer.packets.Lock());
    viewer.packets.Append(points, 3, 0);
  }

  testing_support::TestViewer fresh_;
  Viewer& viewer = *fresh_;
  ViewerSettings& settings = viewer.settings;
  RenderState& render = viewer.render;
};

}  // namespace gesture_pipeline_test
