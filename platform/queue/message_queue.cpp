/*
 * Checks the arguments of the handle-based queue calls and hands the work to the QueueObject
 * behind the handle. Creation registers that object as a waitable; later calls look it up again
 * and check its direction before reading or writing. Failures return false, 0 or kNoHandle, with
 * the reason in the last error.
 */
#include "platform/queue/message_queue.h"

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/queue/queue_object.h"

namespace plat {

namespace {
constexpr std::uint32_t kOptionsSize = sizeof(QueueOptions);

// A live handle of another kind fails the cast and is refused like an unknown one. The returned
// reference keeps the queue mapped throughout a blocking call.
std::shared_ptr<QueueObject> FindQueue(Handle queue) {
  std::shared_ptr<QueueObject> q = std::dynamic_pointer_cast<QueueObject>(GetWaitable(queue));
  if (!q) SetLastError(kErrorInvalidHandle);
  return q;
}
}  // namespace

Handle CreateMsgQueue(const char16_t* name, const QueueOptions* options) {
  if (FaultHit(FaultOp::kQueueCreate)) {
    SetLastError(kErrorNotEnoughMemory);
    return kNoHandle;
  }
  if (!options || options->size != kOptionsSize || options->maxMessages == 0 ||
      options->maxMessage == 0) {
    SetLastError(kErrorInvalidParameter);
    return kNoHandle;
  }
  bool existed = false;
  std::shared_ptr<QueueObject> q = QueueObject::Make(name, *options, &existed);
  if (!q) return kNoHandle;
  Handle h = AddWaitable(q);
  if (h == kNoHandle) return kNoHandle;
  // Set on success too: this is how the caller tells opening from creating.
  SetLastError(existed ? kErrorAlreadyExists : kErrorSuccess);
  return h;
}

bool ReadMsgQueue(Handle queue, void* buffer, std::uint32_t size, std::uint32_t* bytesRead,
                  std::uint32_t timeoutMs, std::uint32_t* flags) {
  // Cleared before any check, so early failures leave zeros.
  if (flags) *flags = 0;
  if (bytesRead) *bytesRead = 0;
  std::shared_ptr<QueueObject> q = FindQueue(queue);
  if (!q) return false;
  if (!q->reader()) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  if (!bytesRead || (!buffer && size > 0)) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  return q->Read(buffer, size, bytesRead, timeoutMs);
}

bool WriteMsgQueue(Handle queue, const void* data, std::uint32_t size, std::uint32_t timeoutMs,
                   std::uint32_t /*flags*/) {
  std::shared_ptr<QueueObject> q = FindQueue(queue);
  if (!q) return false;
  if (q->reader()) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  if (!data && size > 0) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  // Checked before any waiting, so an oversized message fails at once even on a full queue: with a
  // maximum of 64, 65 bytes are refused.
  if (size > q->MaxMessage()) {
    SetLastError(kErrorInsufficientBuffer);
    return false;
  }
  return q->Write(data, size, timeoutMs);
}

std::uint32_t MsgQueueCount(Handle queue) {
  std::shared_ptr<QueueObject> q = FindQueue(queue);
  return q ? q->Count() : 0;
}

std::uint32_t MsgQueueReadCount(Handle queue) {
  std::shared_ptr<QueueObject> q = FindQueue(queue);
  return q ? q->ReadCount() : 0;
}

// Unsigned subtraction survives wrapping: 2 written minus 4294967295 read gives 3 waiting.
std::uint32_t MsgQueueWriteCount(Handle queue) {
  std::shared_ptr<QueueObject> q = FindQueue(queue);
  return q ? q->WriteCount() : 0;
}

}  // namespace plat
