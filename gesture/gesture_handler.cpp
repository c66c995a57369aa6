// Placeholder until the gesture pipeline lands.
#include "gesture/gesture_handler.h"

GestureCountersRecord GestureCounters{};
SessionStatsRecord SessionStats{};

void OnGesture(std::uint32_t) {}
void OnStatistics() {}
