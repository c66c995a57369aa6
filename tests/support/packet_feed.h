// Raw-touch packets for tests and benchmarks, queued on the PacketQueue as the
// TouchReader queues them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/base/memory.h"
#include "platform/kernel/kernel.h"
#include "touch/packet_queue.h"

namespace testing_support {

// Hands `packet` (from LocalAlloc) to the queue under its lock; `readUs` is its read time.
inline void QueuePacket(TouchPacket* packet, std::uint64_t readUs = 0) {
  plat::EnterCriticalSection(&PacketQueue.lock);
  PushBackPacket(packet, readUs);
  plat::LeaveCriticalSection(&PacketQueue.lock);
}

// Queues a packet holding `points` (at most kMaxTouchPoints of them).
inline void QueuePoints(const std::vector<TouchPoint>& points, std::uint64_t readUs = 0) {
  auto* packet =
      static_cast<TouchPacket*>(plat::LocalAlloc(plat::kMemZeroInit, sizeof(TouchPacket)));
  packet->count = static_cast<std::uint32_t>(points.size());
  std::copy(points.begin(), points.end(), packet->records);
  QueuePacket(packet, readUs);
}

}  // namespace testing_support
