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

extern GestureCountersRecord GestureCounters;
extern SessionStatsRecord SessionStats;

void OnGesture(std::uint32_t gestureHandle);
void OnStatistics();
