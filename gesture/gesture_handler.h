// Gesture messages: counting, drawing by DisplayMode, the readout and session statistics.
#pragma once
#include <cstdint>

#include "core/lift_seen.h"
#include "core/viewer_windows.h"
#include "gesture/data_readout.h"
#include "render/render_state.h"
#include "settings/gesture_kinds.h"
#include "settings/settings.h"
#include "touch/debug_lines.h"
#include "touch/live_wake.h"
#include "touch/packet_queue.h"

struct GestureCountersRecord {
  std::uint32_t total;
  std::uint32_t perId[kGestureIdCount];
};
struct SessionStatsRecord {
  std::uint32_t totalAtBegin;
  std::uint32_t ticksAtBegin;
  std::uint32_t gestureCount;
  std::uint32_t durationMs;
  std::uint32_t gesturesPerSecond;
};

// The figures of one session as they were when it ended: its statistics line shows
// them even when the next session has ended before the line is written.
struct EndedSessionRecord {
  std::uint32_t gesturesPerSecond;
  std::uint32_t gestureCount;
  std::uint32_t durationMs;
  std::uint32_t perId[kGestureIdCount];
};
// Sessions whose statistics message is still on its way, oldest first: `ended` counts
// every END, `shown` every statistics message handled for one of them.
constexpr std::uint32_t kEndedSessionsKept = 64;
struct EndedSessionsRecord {
  EndedSessionRecord sessions[kEndedSessionsKept];
  std::uint32_t ended;
  std::uint32_t shown;
};

// What the gesture messages reach (the settings, the windows, the lift-seen flag, the raw
// packets, the drawings and the readout) and what they count.
struct GestureState {
  const SettingsRecord& settings;
  const ViewerWindows& windows;
  LiftSeen& liftSeen;
  PacketQueue& packets;
  const LiveWake& wake;
  DebugLines& debugLines;
  RenderState& render;
  Readout& readout;
  GestureCountersRecord counters{};
  SessionStatsRecord session{};
  EndedSessionsRecord ended{};
  // The program ended the open session (its sender fell silent): until the next BEGIN,
  // an END closes nothing and shows no statistics.
  bool sessionAbandoned = false;
};

// Handles one gesture message: fetches the record of `gestureHandle` (nothing happens when
// that fails), counts it, draws it by DisplayMode, writes the DataReadout, opens the
// session at BEGIN, closes it at END (posting WM_APP_STATISTICS) and otherwise highlights
// the label and tracks the pinch; then warns when the raw packets it drew held a
// duplicate identifier.
void OnGesture(GestureState& state, std::uint32_t gestureHandle);
// The session open was ended by the program, not by its END: it gets no statistics line,
// nor does a later END without a BEGIN.
void OnSessionAbandoned(GestureState& state);
// With ShowIDWarning on and `found` (a drain found a duplicate identifier): the warning
// (debug output, beep, DataReadout).
void ReportDuplicateIdWarning(const Readout& readout, bool found);
// Handles WM_APP_STATISTICS with ShowStatistics on: writes the statistics line of the
// oldest ended session not shown yet (the current figures when none is waiting) to the
// debug output and, with ShowData, to the DataReadout; then discards the queued raw
// packets.
void OnStatistics(GestureState& state);
