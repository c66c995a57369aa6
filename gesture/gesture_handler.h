// Gesture messages: counting, drawing by DisplayMode, the readout and session statistics.
#pragma once
#include <cstdint>

struct GestureCountersRecord {
  std::uint32_t total;
  std::uint32_t perId[13];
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
  std::uint32_t perId[13];
};
// Sessions whose statistics message is still on its way, oldest first: `ended` counts
// every END, `shown` every statistics message handled for one of them.
constexpr std::uint32_t kEndedSessionsKept = 64;
struct EndedSessionsRecord {
  EndedSessionRecord sessions[kEndedSessionsKept];
  std::uint32_t ended;
  std::uint32_t shown;
};

extern GestureCountersRecord GestureCounters;
extern SessionStatsRecord SessionStats;
extern EndedSessionsRecord EndedSessions;

// Handles one gesture message: fetches the record of `gestureHandle` (nothing happens when
// that fails), counts it, draws it by DisplayMode, writes the DataReadout, opens the
// session at BEGIN, closes it at END (posting WM_APP_STATISTICS) and otherwise highlights
// the label and tracks the pinch; then raises a pending duplicate-identifier warning.
void OnGesture(std::uint32_t gestureHandle);
// With ShowIDWarning on and the duplicate-identifier flag set: the warning (debug output,
// beep, DataReadout), and the flag cleared.
void ReportDuplicateIdWarning();
// Handles WM_APP_STATISTICS with ShowStatistics on: writes the statistics line of the
// oldest ended session not shown yet (the current figures when none is waiting) to the
// debug output and, with ShowData, to the DataReadout; then discards the queued raw
// packets.
void OnStatistics();
