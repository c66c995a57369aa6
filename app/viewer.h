// The viewer's whole state, made by the entry and reached by the main window procedure:
// each layer's code gets the parts it uses, the TouchReader thread its own context.
#pragma once
#include <cstdint>

#include "app/live_view.h"
#include "core/lift_seen.h"
#include "core/viewer_windows.h"
#include "gesture/data_readout.h"
#include "gesture/gesture_handler.h"
#include "platform/base/types.h"
#include "render/render_state.h"
#include "settings/settings.h"
#include "touch/live_contacts.h"
#include "touch/live_wake.h"
#include "touch/packet_drain.h"
#include "touch/packet_queue.h"
#include "touch/paint_latency.h"

// A companion tool announces itself by creating "OrvalisAutoData" before OrvalisView
// starts; the handle stays open while the viewer runs.
struct Companion {
  bool on = false;
  plat::Handle event = plat::kNoHandle;  // open only when on
};

struct Viewer {
  Viewer() = default;
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // What the TouchReader thread works with.
  TouchReaderContext ReaderContext() { return {touchQueue, stopEvent, &packets, &liftSeen, &wake}; }
  // What a drain of raw packets reaches.
  DrainScope Drain() { return {packets, settings, windows, wake, debugLines}; }

  ViewerWindows windows;
  Companion companion;
  ViewerSettings settings;
  Screen screen;
  LiftSeen liftSeen;
  plat::Handle touchQueue = plat::kNoHandle;  // "TouchInput", read side
  plat::Handle stopEvent = plat::kNoHandle;   // tells the TouchReader to end
  PacketQueue packets;
  LiveWake wake;
  DebugLines debugLines;
  LiveContactsRecord live{};
  PaintLatencyRecord latency{};
  RenderState render{settings, screen, windows, liftSeen};
  Readout readout{settings, windows};
  GestureState gestures{settings, windows, liftSeen, packets, wake, debugLines, render, readout};
  LiveView liveView;
  std::uint32_t gestureKind = 0;       // gestures enabled: 0 pan/scroll, 1 direct manipulation
  TouchReaderContext readerContext{};  // the reader thread's, while it runs
};
