// The outside sources of the GUI thread's message loop (descriptors, hooks with
// deadlines, the display) and the one wait that serves them all.
#pragma once
#include <cstdint>

#include "platform/window/thread_queue.h"

namespace plat {

// Milliseconds from `now` until `deadline` on the wrapping tick count; 0 when the deadline
// has come (within half the tick range behind), kInfinite for kInfinite.
std::uint32_t TicksUntil(std::uint32_t now, std::uint32_t deadline);

// One turn of the loop for `queue`: on the GUI thread the display is pumped and the
// hooks run; then the thread waits (when `mayWait` and nothing is waiting) on its wake
// descriptor and, on the GUI thread, on every loop descriptor, and calls the handlers of
// those that became readable.
void RunLoopTurn(ThreadQueue& queue, bool mayWait);

}  // namespace plat
