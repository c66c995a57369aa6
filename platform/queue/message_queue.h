// Named point-to-point message queues with an exact capacity and maximum message size,
// message boundaries kept. The handle is waitable (kernel.h) and signalled while
// messages wait. Lifetime like named events: the queue lives while any process holds it.
#pragma once
#include <cstdint>

#include "platform/base/types.h"

namespace plat {

// The five-field options record.
struct QueueOptions {
  std::uint32_t size;         // 20
  std::uint32_t flags;        // 0
  std::uint32_t maxMessages;  // capacity, >= 1
  std::uint32_t maxMessage;   // bytes, >= 1
  std::uint32_t readAccess;   // 1: this side reads; 0: this side writes
};
static_assert(sizeof(QueueOptions) == 20);

// Creates or opens the queue `name` (last error 183 when it existed). An opener must ask
// for the same capacity and size, else it fails with kErrorInvalidParameter.
// kNoHandle on failure (FaultOp::kQueueCreate).
Handle CreateMsgQueue(const char16_t* name, const QueueOptions* options);

// Reads one message into `buffer`. Waits up to `timeoutMs` (0 never blocks) for one to
// arrive. False with kErrorTimeout when none came, kErrorInsufficientBuffer when the
// message does not fit (it is then dropped), kErrorInvalidData when the message was
// damaged (dropped too) or the queue's file no longer has its size (then every later call
// on the handle fails so). *bytesRead is the message's length (0 is a valid length);
// *flags receives 0.
bool ReadMsgQueue(Handle queue, void* buffer, std::uint32_t size, std::uint32_t* bytesRead,
                  std::uint32_t timeoutMs, std::uint32_t* flags);

// Writes one message. A message longer than the maximum is refused
// (kErrorInsufficientBuffer). When the queue is full the writer waits up to `timeoutMs`,
// then fails with kErrorTimeout: nothing is lost silently. A zero-length message is
// allowed.
bool WriteMsgQueue(Handle queue, const void* data, std::uint32_t size, std::uint32_t timeoutMs,
                   std::uint32_t flags);

// Messages waiting now (tests, tools).
std::uint32_t MsgQueueCount(Handle queue);
// The queue's counts of messages read and written since it was made (32 bits, wrapping):
// right after a write, the writer's count is the number of the message it wrote (when no
// other writer came between); right after a read, the reader's is the number of the
// message it read. 0 for a handle that is no queue or whose file is no longer whole.
std::uint32_t MsgQueueReadCount(Handle queue);
std::uint32_t MsgQueueWriteCount(Handle queue);

}  // namespace plat
