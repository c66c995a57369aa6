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

void OnGesture(std::uint32_t gestureHandle);
void OnStatistics();
