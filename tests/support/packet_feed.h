// Raw-touch packets for tests and benchmarks, queued on a PacketQueue as the TouchReader
// queues them.
#pragma once
#include <cstdint>
#include <vector>

#include "touch/packet_queue.h"

namespace testing_support {

// Queues a packet holding `points` (at most kMaxTouchPoints of them) under the queue's
// lock; `readUs` is its read time, `sequence` the number of its message.
inline void QueuePoints(PacketQueue& queue, const std::vector<TouchPoint>& points,
                        std::uint64_t readUs = 0, std::uint32_t sequence = 0) {
  const PacketQueue::Guard guard(queue.Lock());
  queue.Append(points.data(), static_cast<std::uint32_t>(points.size()), readUs, sequence);
}

}  // namespace testing_support
