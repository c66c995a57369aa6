// Test seams of the queue family: a routine called at each step of a write while the
// queue's lock is held, and one called inside a read, so that a test can end a writer or
// reader process, or let another reader overtake, at exactly that point.
#pragma once

namespace plat {

enum class QueueWriteStep {
  kCopied,     // the data and stamp are in the slot, nothing published
  kBellRung,   // the doorbell holds its byte (when the queue was empty), tail unchanged
  kPublished,  // tail moved, lock still held
};
using QueueWriteHook = void (*)(QueueWriteStep step);
void SetQueueWriteHook(QueueWriteHook hook);  // null: none

}  // namespace plat

namespace plat {

enum class QueueReadStep {
  kCopied,  // the message is in the caller's buffer, head not yet moved
};
using QueueReadHook = void (*)(QueueReadStep step);
void SetQueueReadHook(QueueReadHook hook);  // null: none

}  // namespace plat
