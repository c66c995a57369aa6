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

HandleTable<GestureRecord>& Records() {
  static HandleTable<GestureRecord>* table = new HandleTable<GestureRecord>(kTagGesture);
  return *table;
}

std::atomic<std::uint32_t> liveHandles{0};

}  // namespace

std::uint32_t AddGestureRecord(const GestureRecord& record) {
  auto copy = std::make_shared<GestureRecord>(record);
  copy->size = sizeof(GestureRecord);
  Handle handle = Records().Add(std::move(copy));
  if (handle != kNoHandle) liveHandles.fetch_add(1, std::memory_order_relaxed);
  return handle;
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
  std::shared_ptr<GestureRecord> stored = Records().Get(gestureHandle);
  if (!stored) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  *record = *stored;
  return 1;
}

bool CloseGestureInfoHandle(std::uint32_t gestureHandle) {
  if (!Records().Remove(gestureHandle)) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  liveHandles.fetch_sub(1, std::memory_order_relaxed);
  return true;
}

std::uint32_t LiveGestureHandles() {
  return liveHandles.load(std::memory_order_relaxed);
}

}  // namespace plat
