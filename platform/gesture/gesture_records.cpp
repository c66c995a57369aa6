// Gesture information records behind handles: made by delivery, read by the fetch,
// released by default processing of the gesture message.
#include "platform/gesture/gesture_records.h"

#include <atomic>
#include <memory>

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/base/handle_table.h"

namespace plat {

namespace {

// A record and the port request that waits for its handling.
struct StoredGesture {
  GestureRecord record;
  PortTicket ticket;
};

HandleTable<StoredGesture>& Records() {
  static HandleTable<StoredGesture>* table = new HandleTable<StoredGesture>(kTagGesture);
  return *table;
}

std::atomic<std::uint32_t> liveHandles{0};

}  // namespace

std::uint32_t AddGestureRecord(const GestureRecord& record, PortTicket ticket) {
  auto copy = std::make_shared<StoredGesture>(StoredGesture{record, ticket});
  copy->record.size = sizeof(GestureRecord);
  Handle handle = Records().Add(std::move(copy));
  if (handle != kNoHandle) liveHandles.fetch_add(1, std::memory_order_relaxed);
  return handle;
}

void DiscardGestureRecord(std::uint32_t gestureHandle) {
  if (Records().Remove(gestureHandle)) liveHandles.fetch_sub(1, std::memory_order_relaxed);
}

int GetGestureInfo(std::uint32_t gestureHandle, GestureRecord* record) {
  if (FaultHit(FaultOp::kGestureFetch)) {
    SetLastError(kErrorGeneric);
    return 0;
  }
  if (!record || record->size != sizeof(GestureRecord)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::shared_ptr<StoredGesture> stored = Records().Get(gestureHandle);
  if (!stored) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  *record = stored->record;
  return 1;
}

bool CloseGestureInfoHandle(std::uint32_t gestureHandle) {
  std::shared_ptr<StoredGesture> stored = Records().Remove(gestureHandle);
  if (!stored) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  liveHandles.fetch_sub(1, std::memory_order_relaxed);
  // Released: the window procedure is done with it, and its sender learns so now.
  PortCompleteReply(stored->ticket, 0, {});
  return true;
}

std::uint32_t LiveGestureHandles() {
  return liveHandles.load(std::memory_order_relaxed);
}

}  // namespace plat
